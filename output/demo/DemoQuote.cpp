/*
 * Makes the demo quote PDF from a sheet file and a product file, inside a temporary root that
 * lives as long as the input object. WriteDemoQuote checks the output path, builds a
 * TDemoQuoteInput, hands its sheet and grid to a TRVPDFJob and gathers the title and page count
 * through the job's callbacks. Failures travel up as exceptions until RunDemoQuote turns them into
 * one line and an exit status. While an input lives, RAVLEN_REGISTRY is changed for the whole
 * process.
 */
#include "output/demo/DemoQuote.h"

#include <stdlib.h>
#include <unistd.h>

#include <QPainter>
#include <QPainterPath>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXmlImport.h"
#include "core/pictures/Pictures.h"
#include "output/pdf/PdfClasses.h"
#include "output/pdf/RVPDFJob.h"
#include "platform/stream/Stream.h"
#include "platform/stream/SystemError.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/form/RVForm.h"

namespace rv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDemoSheet = "Demo Retailer.rvx";
constexpr const char* kDemoProducts = "Demo Products.xml";

// A temporary root for one run, its registry inside; the environment and
// the folder are put back as they were when it goes.
class TDemoRoot {
public:
  TDemoRoot() {
    // mkdtemp replaces the X's in place, so it needs a writable string, and path_ can be taken
    // only after the call.
    std::string pattern = (fs::temp_directory_path() / "rvdemoXXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw EDemoQuoteError("cannot make a temporary folder in " + fs::temp_directory_path().string());
    path_ = pattern;
    // The old value is copied into a string at once, because the setenv below may invalidate the
    // pointer getenv returned.
    if (const char* old = ::getenv("RAVLEN_REGISTRY")) oldRegistry_ = old, hadRegistry_ = true;
    ::setenv("RAVLEN_REGISTRY", (path_ / "registry.ini").c_str(), 1);
    fs::create_directories(path_ / "Pictures");
  }
  // Each root restores the value it found, so roots that overlap must go in reverse order of their
  // making; otherwise the variable would end up naming a removed folder.
  ~TDemoRoot() {
    if (hadRegistry_)
      ::setenv("RAVLEN_REGISTRY", oldRegistry_.c_str(), 1);
    else
      ::unsetenv("RAVLEN_REGISTRY");
    // With an error code, a failed removal is ignored instead of throwing out of the destructor,
    // which would end the process.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would remove the same folder and restore the environment a second time.
  TDemoRoot(const TDemoRoot&) = delete;
  TDemoRoot& operator=(const TDemoRoot&) = delete;
  std::string Pictures() const { return (path_ / "Pictures").string(); }

private:
  fs::path path_;
  std::string oldRegistry_;
  // Tells a variable that was not set from one set to an empty string; the first must be unset
  // again, not emptied.
  bool hadRegistry_ = false;
};

// Refuses an output that cannot be written before anything is made.
void CheckOutput(const std::string& outFile) {
  const fs::path out(outFile);
  // A bare name such as "quote.pdf" has an empty parent path; it is checked against the current
  // folder.
  const fs::path folder = out.has_parent_path() ? out.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw EDemoQuoteError("cannot write " + outFile + ": the folder " + folder.string() + " does not exist");
  if (fs::is_directory(out, ec)) throw EDemoQuoteError("cannot write " + outFile + ": it is a folder");
  if (::access(folder.c_str(), W_OK) != 0)
    throw EDemoQuoteError("cannot write " + outFile + ": the folder " + folder.string() + " is not writable");
  // access also fails for a missing file, so existence is asked first: a new file needs only a
  // writable folder.
  if (fs::exists(out, ec) && ::access(out.c_str(), W_OK) != 0)
    throw EDemoQuoteError("cannot write " + outFile + ": the file is not writable");
}

void LoadDemoProducts(const std::string& file, const std::string& pictureFolder, TRVProductDataGrid& products) {
  TFileStream stream(file, TFileMode::fmOpenRead);
  TRVXmlFeeder feeder;
  TRVXmlFeedSubList addresses, categories;
  feeder.ImportProducts(stream, addresses, categories, products, 0, 1000, pictureFolder);
  // CopyFirstProduct reads row 0 without a check and relies on this one.
  if (products.RowCount() == 0) throw EDemoQuoteError(file + " holds no product");
}

// The first product again, numbered after its model number, until there
// are copies rows.
void CopyFirstProduct(TRVProductDataGrid& products, int copies) {
  const std::string model = products.GetModelNumber(0);
  const std::string dash = products.GetDashCode(0);
  // Holds the key columns too, though they are not copied, so that an index here is the grid's
  // column number.
  std::vector<std::string> values;
  for (int col = 0; col < products.ColumnCount(); ++col) values.push_back(products.GetCell(col, 0));
  products.BeginUpdate();
  // The original counts as the first, so 3 copies of RVD-100 add "RVD-100-2" and "RVD-100-3", and
  // a count of 1 or less adds nothing.
  for (int k = 2; k <= copies; ++k) {
    const int row = products.AddKeyRow(model + "-" + std::to_string(k), dash, false);
    // AddKeyRow has filled the key columns, which come first; copying them as well would put the
    // original model number back.
    for (int col = products.KeyCount(); col < products.ColumnCount(); ++col)
      products.SetCell(col, row, values[static_cast<std::size_t>(col)]);
  }
  products.EndUpdate();
}

// Every product gets the drawn picture as its main picture.
void AddDemoPictures(TRVProductDataGrid& products) {
  // Drawn and encoded once; each row packs the same JPEG bytes with its own model number and dash
  // code.
  const std::string jpeg = EncodeJPEG(DrawDemoPicture());
  const int col = products.AddPictureColumn("MainPicture");
  for (int row = 0; row < products.RowCount(); ++row) {
    TRVPictureInfo info;
    info.TableName = "Master_General";
    info.ModelNumber = products.GetModelNumber(row);
    info.DashCode = products.GetDashCode(row);
    products.SetCell(col, row, PackPicture(info, jpeg));
  }
}

}  // namespace

QImage DrawDemoPicture() {
  QImage image(640, 480, QImage::Format_RGB32);
  // A new QImage has undefined pixels until it is filled.
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 48), 6));
  // Base, body, lid, knob, spout and handle.
  p.setBrush(QColor(60, 60, 70));
  p.drawRoundedRect(QRectF(150, 390, 300, 40), 12, 12);
  p.setBrush(QColor(196, 204, 214));
  QPainterPath body;
  // The body narrows from 220 pixels at y 390 to 170 at y 150. Later shapes cover earlier ones:
  // the lid, from y 125 to 155, hides the body's top edge.
  body.moveTo(190, 390);
  body.lineTo(215, 150);
  body.lineTo(385, 150);
  body.lineTo(410, 390);
  body.closeSubpath();
  p.drawPath(body);
  p.setBrush(QColor(150, 160, 172));
  p.drawRoundedRect(QRectF(205, 125, 190, 30), 10, 10);
  p.drawEllipse(QPointF(300, 112), 18, 14);
  QPainterPath spout;
  spout.moveTo(205, 230);
  spout.lineTo(110, 170);
  spout.lineTo(120, 158);
  spout.lineTo(212, 200);
  spout.closeSubpath();
  p.drawPath(spout);
  // The handle is an open curve; with a brush still set, drawPath would fill the area it encloses.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(40, 40, 48), 22, Qt::SolidLine, Qt::RoundCap));
  QPainterPath handle;
  handle.moveTo(388, 180);
  handle.cubicTo(520, 170, 520, 360, 402, 350);
  p.drawPath(handle);
  // The water window.
  p.setPen(QPen(QColor(40, 40, 48), 3));
  p.setBrush(QColor(120, 180, 230));
  p.drawRoundedRect(QRectF(250, 220, 26, 140), 8, 8);
  // Ends painting before the image is returned, so no painter is active on it by then.
  p.end();
  return image;
}

namespace {

// The sheet looks for pictures in the same folder that the product import is given.
std::shared_ptr<SheetEnvironment> EnvironmentIn(const TDemoRoot& root) {
  auto env = std::make_shared<SheetEnvironment>();
  env->PictureFolder = root.Pictures();
  return env;
}

}  // namespace

// The root is made first and removed last.
struct TDemoQuoteInput::TState {
  TDemoRoot Root;
  TRVForm Sheet;
  TRVProductDataGrid Products;
  // Root is declared before Sheet and so is already built here; the registry variable is set
  // before the sheet is constructed.
  TState() : Sheet(EnvironmentIn(Root)) {}
};

// Both files are checked before the state is made, so a missing one costs no temporary folder.
// Pictures are added before the copying, so each copy takes over the picture cell, which still
// names the first product's model number.
TDemoQuoteInput::TDemoQuoteInput(const std::string& demoFolder, int copies) {
  const std::string sheetFile = (fs::path(demoFolder) / kDemoSheet).string();
  const std::string productFile = (fs::path(demoFolder) / kDemoProducts).string();
  for (const std::string& file : {sheetFile, productFile})
    if (!fs::is_regular_file(file)) throw EDemoQuoteError("cannot read " + file + ": no such file");
  RegisterSheetControlClasses();
  state_ = std::make_unique<TState>();
  state_->Sheet.LoadFromFile(sheetFile);
  LoadDemoProducts(productFile, state_->Root.Pictures(), state_->Products);
  AddDemoPictures(state_->Products);
  CopyFirstProduct(state_->Products, copies);
}

// Defaulted here because unique_ptr needs the complete TState to delete it.
TDemoQuoteInput::~TDemoQuoteInput() = default;

// The references are valid only while this object lives.
TRVForm& TDemoQuoteInput::Sheet() { return state_->Sheet; }
TRVProductDataGrid& TDemoQuoteInput::Products() { return state_->Products; }

TDemoQuoteResult WriteDemoQuote(const std::string& demoFolder, const std::string& outFile) {
  CheckOutput(outFile);
  TDemoQuoteInput input(demoFolder);
  TRVForm& sheet = input.Sheet();
  TRVProductDataGrid& products = input.Products();

  TDemoQuoteResult result;
  result.FileName = outFile;
  TRVPDFJob job;
  job.OnProgress = [&](TRVPDFJob&, const std::string& text, bool&, int) {
    // Only the first text is kept, later progress does not replace it.
    if (result.OutlineTitle.empty()) result.OutlineTitle = text;
  };
  job.OnAfterProduct = [&](TRVPDFJob& j, const std::string&, const std::string&) {
    // Assigned, not added up: the list belongs to the whole document, so the value after the last
    // product stands.
    result.PageCount = static_cast<int>(j.Document->Pages.size());
  };
  try {
    // Execute can fail in two ways, by a returned message or by an exception; both leave here as
    // EDemoQuoteError.
    const std::string message = job.Execute(sheet, products, outFile, pdoPictures | pdoEmbedXML);
    if (!message.empty()) throw EDemoQuoteError(message);
  } catch (const EDemoQuoteError&) {
    // Passed on unchanged; the last handler would also match it and put the path in front a second
    // time.
    throw;
  } catch (const ESystemError& e) {
    // It names the action and the file already.
    throw EDemoQuoteError(e.what());
  } catch (const std::exception& e) {
    throw EDemoQuoteError("cannot write " + outFile + ": " + e.what());
  }
  return result;
}

int RunDemoQuote(int argc, char** argv, const std::string& demoFolder, std::ostream& out, std::ostream& err) {
  // An empty name counts as a wrong command line (2), not as a failed write (1).
  if (argc != 2 || std::string(argv[1]).empty()) {
    err << "usage: RVDemoQuote OUT.pdf\n";
    return 2;
  }
  try {
    const TDemoQuoteResult r = WriteDemoQuote(demoFolder, argv[1]);
    out << r.FileName << "\n"
        << "pages: " << r.PageCount << "\n"
        << "outline: " << r.OutlineTitle << "\n";
    return 0;
  } catch (const std::exception& e) {
    err << "RVDemoQuote: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace rv
