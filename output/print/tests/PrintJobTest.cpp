/*
 * Checks how sheets and product lists become printed pages, from the fit of a page on the paper to
 * the finished document. The fit, paper and device tests work on plain values, while the fixtures
 * print a small test sheet to a PDF file or to a virtual device. Printing tests add pages, call
 * Prepare, then add products and run a job on the fixture's own device, so the shared printer
 * stays out of it. Results are read back as PDF page counts and sizes, as texts recorded while
 * drawing, or as dark pixels in page images.
 */
#include "output/print/RVPrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "output/print/tests/PrintTestSheet.h"
#include "sheets/calc/RVCalculator.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// The scale stays a little under the smaller ratio: 8 / 8.5 = 0.9412 gives 0.9312. The page is
// then centred: (8 - 8.5 * 0.9312) / 2 = 0.0424 inch from the left. Centring a 5 x 4 page would
// put its top at (10.5 - 4) / 2 = 3.25 inches, which is cut to 1. A page 10.4 inches high would
// start at 0.05 and is moved down to the offset of 0.25.
TEST(PrintFit, FitPageToMetrics) {
  struct Case {
    const char* name;
    double pageW, pageH;
    // In pixels, as a printer reports it; the metrics below also need it in inches, so 25 becomes
    // 0.25.
    int offsetY;  // physical top offset, pixels at 100 per inch
    float scale, scaleX, scaleY;
    double offsetX, offsetYInches;
  };
  // A printable area of 8.0 x 10.5 inches at 100 pixels per inch.
  const Case cases[] = {
      {"letter reduced and centred", 8.5, 11, 10, 0.9312f, 0.9412f, 0.9545f, 0.0424, 0.1286},
      {"top never above the physical offset", 8.5, 11, 25, 0.9312f, 0.9412f, 0.9545f, 0.0424, 0.25},
      {"small page unscaled, top at most an inch down", 5, 4, 10, 1, 1.6f, 2.625f, 1.5, 1.0},
      {"small page, top at the physical offset", 5, 10.4, 25, 1, 1.6f, 1.0096f, 1.5, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPrinterMetrics m;
    m.LogPixelsX = m.LogPixelsY = 100;
    m.HorzRes = 800;
    m.VertRes = 1050;
    m.WidthInches = 8;
    m.HeightInches = 10.5;
    m.PhysicalOffsetY = c.offsetY;
    m.OffsetYInches = c.offsetY / 100.0;
    TRVPrintJobInfo info;
    info.FitPageToMetrics(m, {c.pageW, c.pageH});
    EXPECT_NEAR(info.Scale, c.scale, 1e-4);
    EXPECT_NEAR(info.ScaleX, c.scaleX, 1e-4);
    EXPECT_NEAR(info.ScaleY, c.scaleY, 1e-4);
    EXPECT_NEAR(info.OffsetX, c.offsetX, 1e-4);
    EXPECT_NEAR(info.OffsetY, c.offsetYInches, 1e-4);
  }
}

// Different margins on the two axes show that the whole geometry turns with the paper. Upright
// letter paper gives 850 - 2 * 25 = 800 by 1100 - 2 * 50 = 1000 pixels. In landscape the two sizes
// change places, and so do the offsets, to 50 across and 25 down.
TEST(PrintFit, MetricsFollowTheOrientation) {
  TPageSetup setup;
  setup.DpiX = setup.DpiY = 100;
  setup.MarginX = 0.25;
  setup.MarginY = 0.5;
  TVirtualPrintDevice device(setup);
  TPrinterMetrics m = GetPrinterMetrics(device);
  EXPECT_EQ(m.HorzRes, 800);
  EXPECT_EQ(m.VertRes, 1000);
  EXPECT_DOUBLE_EQ(m.OffsetYInches, 0.5);
  TRVPrintJobInfo info;
  info.FitPageToPrinter(device, {11, 8.5}, true);
  EXPECT_EQ(device.Orientation(), TPrinterOrientation::poLandscape);
  m = GetPrinterMetrics(device);
  EXPECT_EQ(m.HorzRes, 1000);
  EXPECT_EQ(m.VertRes, 800);
  EXPECT_EQ(m.PhysicalOffsetX, 50);
  EXPECT_EQ(m.PhysicalOffsetY, 25);
}

// A size must match exactly to get a name: 11.000001 inches is already custom although it prints
// as 11.00, and letter paper on its side is not "Letter".
TEST(PrintPaper, GetPaperSizeName) {
  const struct {
    double w, h;
    const char* name;
  } cases[] = {{8.5, 11, "Letter"},
               {8.5, 14, "Legal"},
               {8.27, 11.69, "A4"},
               {8.5, 11.000001, "Custom... 8.50x11.00"},
               {8.5, 11.5, "Custom... 8.50x11.50"},
               {11, 8.5, "Custom... 11.00x8.50"}};
  for (const auto& c : cases) EXPECT_EQ(GetPaperSizeName(c.w, c.h), c.name) << c.w << " x " << c.h;
}

TEST(PrintDevices, SettingsAreBounded) {
  const struct {
    const char* spec;
    // Otherwise a part of the message that must appear, so a refusal has to quote the value it
    // refuses.
    const char* error;  // "" when accepted
  } cases[] = {{"virtual", ""},           {"virtual:600", ""},
               {"virtual:72", ""},        {"virtual:2400", ""},
               {"virtual:71", "\"71\""},  {"virtual:2401", "\"2401\""},
               {"virtual:6x0", "\"6x0\""}, {"pdf:", "file name"},
               {"pdf:300:/tmp/x.pdf", ""}, {"pdf:9999:/tmp/x.pdf", "\"9999\""},
               {"lpt:1", "\"lpt:1\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    if (!*c.error) {
      EXPECT_NO_THROW(MakePrintDevice(c.spec));
      continue;
    }
    try {
      MakePrintDevice(c.spec);
      ADD_FAILURE() << "accepted";
    } catch (const EPrintDeviceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  TPageSetup big;
  big.PaperHeight = 101;
  // The braces matter: with parentheses the statement would declare a new variable named big,
  // built from default settings, and nothing would be tested.
  EXPECT_THROW(TVirtualPrintDevice{big}, EPrintDeviceError);
  TVirtualPrintDevice device;
  EXPECT_THROW(device.SetCopies(0), EPrintDeviceError);
  // The number between the two colons is the resolution, and the rest is the file name.
  EXPECT_EQ(MakePrintDevice("pdf:300:/tmp/x.pdf")->Setup().DpiX, 300);
}

class PrintJob : public test::PrintSheet {
protected:
  // The base set-up runs first because the PDF path needs its folder. Each test gets a new device,
  // so no title, copies or orientation carry over from another test.
  void SetUp() override {
    test::PrintSheet::SetUp();
    TPageSetup setup;
    setup.DpiX = setup.DpiY = 150;
    pdf = std::make_unique<TPdfPrintDevice>(folder / "out.pdf", setup);
  }
  // The grouped sheet: one page whose multi-line block holds the name.
  TRVPage& GroupedPage(int countX, int countY) {
    TRVPage& page = AddPage("Group", "");
    AddEdit(page, "stdProductName", 96, 96, true);
    page.MultiLineCountX = countX;
    page.MultiLineCountY = countY;
    // Inches from one product to the next. The name sits at 96 units, which is one inch, so the
    // rows of a column print at 1, 4 and 7 inches.
    page.MultiLineOffsetX = 4;
    page.MultiLineOffsetY = 3;
    return page;
  }
  // Added out of order on purpose: printing follows the model numbers, so the sheets begin with
  // Blender, Grill and Kettle.
  void FiveProducts() {
    for (const char* name : {"Kettle", "Toaster", "Mixer", "Blender", "Grill"})
      AddProduct(std::string("RVD-") + name, "", name);
  }
  std::string File() const { return pdf->FileName(); }

  std::unique_ptr<TPdfPrintDevice> pdf;
};

// The global functions come first, then the functions of each page, with pages numbered from 0. A
// page without a multi-line or after-data script gets no such function, but OnGetData is written
// for both pages, with an empty body for the second.
TEST_F(PrintJob, BuildPageScript) {
  AddPage("Front", "stdProductName");
  TRVPage& back = AddPage("Back", "ModelNumber");
  sheet.GlobalPrintFunctions() = "DIM Total";
  sheet.GetPage(0).OnGetDataPrintScript = "szData = \"x\"";
  back.MultiLineScript = "XOffset = 1\r\nYOffset = 2";
  back.OnAfterDataPrintScript = "Total = Total + 1";
  EXPECT_EQ(TRVPrintJob::BuildPageScript(sheet),
            "DIM Total\r\n"
            "\r\n"
            "FUNCTION OnGetData_Page0\r\n"
            "szData = \"x\"\r\n"
            "END FUNCTION\r\n"
            "\r\n"
            "FUNCTION MultiLineOffset_Page1\r\n"
            "XOffset = 1\r\nYOffset = 2\r\n"
            "END FUNCTION\r\n"
            "\r\n"
            "FUNCTION OnGetData_Page1\r\n"
            "\r\n"
            "END FUNCTION\r\n"
            "\r\n"
            "FUNCTION OnAfterData_Page1\r\n"
            "Total = Total + 1\r\n"
            "END FUNCTION\r\n"
            "\r\n");
}

// Five products need two sheets of 1 x 3 places but only one of 2 x 3. With two copies that makes
// 4 and 2 PDF pages, and each name is drawn twice.
TEST_F(PrintJob, GroupedSheetsTimesTheCopies) {
  struct Case {
    int countX, countY;
    int sheets;
  };
  for (const Case c : {Case{1, 3, 2}, Case{2, 3, 1}}) {
    SCOPED_TRACE(std::to_string(c.countX) + " x " + std::to_string(c.countY));
    // Both cases share the fixture, so the pages and rows of the first must go before the second
    // is built.
    sheet.Clear();
    products.ClearRows();
    GroupedPage(c.countX, c.countY);
    Prepare();
    FiveProducts();
    TRVPrintJob job(StoredFormatSettings(), pdf.get());
    job.JobInfo.Copies = 2;
    std::vector<std::string> after;
    job.OnAfterItem = [&](TRVPrintJob&, const std::string& model, const std::string&) { after.push_back(model); };
    TDrawnPages drawn;
    job.PrintProducts(sheet, products, nullptr, rpoGroup, "RVD-Kettle", "");
    EXPECT_EQ(PdfPages(File()), c.sheets * 2);
    EXPECT_EQ(drawn.Count("Printed on "), static_cast<std::size_t>(c.sheets * 2));
    for (const char* name : {"Kettle", "Toaster", "Mixer", "Blender", "Grill"}) EXPECT_EQ(drawn.Count(name), 2u) << name;
    // Blender, Grill and Kettle fill the first column of the first sheet.
    EXPECT_TRUE(drawn.PageHas(0, "Kettle"));
    // Mixer is fourth in model order: with one column it falls on the second sheet, with two it
    // heads the second column of the first.
    EXPECT_EQ(drawn.PageHas(0, "Mixer"), c.countX == 2);
    EXPECT_EQ(after.size(), 5u) << "after the document, every row once";
  }
}

TEST_F(PrintJob, NeedNewPageStartsANewSheet) {
  TRVPage& page = GroupedPage(1, 3);
  page.OnBeforeDataPrintScript = "If Q.stdProductName = \"Mixer\" Then NeedNewPage = True";
  Prepare();
  FiveProducts();  // in model order: Blender, Grill, Kettle, Mixer, Toaster
  TRVPrintJob job(StoredFormatSettings(), pdf.get());
  TDrawnPages drawn;
  job.PrintProducts(sheet, products, nullptr, rpoGroup, "RVD-Kettle", "");
  EXPECT_EQ(PdfPages(File()), 2);
  EXPECT_TRUE(drawn.PageHas(0, "Kettle"));
  EXPECT_FALSE(drawn.PageHas(0, "Mixer"));
  EXPECT_TRUE(drawn.PageHas(1, "Mixer")) << "Mixer starts the second sheet";
  EXPECT_TRUE(drawn.PageHas(1, "Toaster"));
}

TEST_F(PrintJob, OnePageOfASheetForSeveralProducts) {
  AddPage("Front", "stdProductName");
  AddPage("Back", "ModelNumber");
  Prepare();
  AddProduct("RVD-100", "A", "Kettle");
  AddProduct("RVD-200", "", "Toaster");
  AddProduct("RVD-300", "", "Mixer");
  TRVPrintJob job(StoredFormatSettings(), pdf.get());
  job.JobInfo.AllPages = false;
  // Counted from 0, so this picks the second page, "Back". It has effect here because AllPages is
  // off.
  job.JobInfo.PageIndex = 1;
  std::vector<std::string> progress;
  job.OnProgress = [&](TRVPrintJob&, const std::string& text, int percent, bool&) {
    progress.push_back(text + " " + std::to_string(percent));
  };
  TDrawnPages drawn;
  job.PrintProducts(sheet, products, nullptr, 0, "", "");
  EXPECT_EQ(PdfPages(File()), 3);
  ASSERT_EQ(drawn.Pages.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(drawn.PageHas(i, "RVD-" + std::to_string(i + 1) + "00")) << i;
  EXPECT_EQ(drawn.Count("Kettle"), 0u) << "the front page is not printed";
  // The percentage is rounded and counts the current product as done: 1 of 3 gives 33, 2 of 3
  // gives 67. The dash code is added in brackets only when there is one.
  EXPECT_EQ(progress, (std::vector<std::string>{"RVD-100 (A) 33", "RVD-200 67", "RVD-300 100"}));
  EXPECT_EQ(pdf->Title(), "Ravlen: Acme Stores: Spring  Quote") << "control characters reach no spooler";
}

TEST_F(PrintJob, OrientationChangesWithinOneDocument) {
  AddPage("Wide", "stdProductName", 11, 8.5).PrintOrientation = rvLandscape;
  AddPage("Tall", "ModelNumber");
  Prepare();
  AddProduct("RVD-100", "", "Kettle");
  TRVPrintJob job(StoredFormatSettings(), pdf.get());
  job.JobInfo.Copies = 2;
  job.PrintProducts(sheet, products, nullptr, 0, "", "");
  // Sizes are width by height in points, 72 to the inch, so 11 x 8.5 inches reads 792 x 612. The
  // copies come collated: the whole document, then the whole document again.
  EXPECT_EQ(PdfSizes(File()), (std::vector<std::string>{"792 x 612", "612 x 792", "792 x 612", "612 x 792"}))
      << "the device makes the copies of one document";
}

TEST_F(PrintJob, RevisedLineInLocalTime) {
  AddPage("Front", "stdProductName");
  Prepare();
  // 5 March 2009 14:07 UTC is 19:37 in India (no daylight saving there).
  AddProduct("RVD-100", "", "Kettle", 39877 + (14 * 60 + 7.5) / 1440.0);
  // The half minute in the revision time above keeps a rounding error in the day fraction from
  // showing 14:06 instead of 14:07.
  const char* oldTz = std::getenv("TZ");
  // Copied before setenv, which may change or free the text that getenv returned. Afterwards the
  // old pointer only tells whether TZ was set at all.
  const std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "Asia/Kolkata", 1);
  tzset();
  TFormatSettings fs;
  fs.LongTimeFormat = "hh:nn 'h'";
  TRVPrintJob job(fs, pdf.get());
  TDrawnPages drawn;
  job.PrintProducts(sheet, products, nullptr, rpoRevisedLine, "", "");
  // Put back before the checks, because a failing ASSERT_EQ leaves the test at once and later
  // tests would run in Indian time.
  if (oldTz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(PdfPages(File()), 1);
  ASSERT_EQ(drawn.Pages.size(), 1u);
  EXPECT_EQ(drawn.Count("Printed: "), 1u);
  EXPECT_EQ(drawn.Count("   Last Revised: 05-Mar-09 19:37 h"), 1u) << drawn.Pages[0].front();
}

TEST_F(PrintJob, CancelAbortsAndReturns) {
  AddPage("Front", "stdProductName");
  Prepare();
  AddProduct("RVD-100", "", "Kettle");
  AddProduct("RVD-200", "", "Toaster");
  { std::ofstream(File()) << "older"; }
  TRVPrintJob job(StoredFormatSettings(), pdf.get());
  int before = 0;
  job.OnBeforeItem = [&](TRVPrintJob&, const std::string&, const std::string&) { ++before; };
  // Progress is reported before the item event, so stopping at the second product leaves the count
  // of started items at 1.
  job.OnProgress = [&](TRVPrintJob&, const std::string& text, int, bool& cont) { cont = text != "RVD-200"; };
  EXPECT_NO_THROW(job.PrintProducts(sheet, products, nullptr, 0, "", ""));
  EXPECT_TRUE(job.Cancelled());
  EXPECT_EQ(before, 1);
  EXPECT_FALSE(pdf->Printing());
  // An aborted document must not touch its target, so the file written beforehand keeps its
  // content.
  EXPECT_EQ(test::ReadFileBytes(File()), "older");
}

TEST_F(PrintJob, PageScriptErrorAbortsAndReachesTheCaller) {
  // The script runs for each product, so the first one prints without trouble and the division by
  // zero comes only with the second.
  AddPage("Front", "stdProductName").OnBeforeDataPrintScript = "If Q.stdProductName = \"Toaster\" Then x = 1 / 0";
  Prepare();
  AddProduct("RVD-100", "", "Kettle");
  AddProduct("RVD-200", "", "Toaster");
  { std::ofstream(File()) << "older"; }
  TRVPrintJob job(StoredFormatSettings(), pdf.get());
  int after = 0;
  job.OnAfterItem = [&](TRVPrintJob&, const std::string&, const std::string&) { ++after; };
  EXPECT_THROW(job.PrintProducts(sheet, products, nullptr, 0, "", ""), ERVScriptError);
  // Without grouping, the event follows each finished product, so Kettle is reported before the
  // error stops the job.
  EXPECT_EQ(after, 1);
  // The scripter lives only as long as the run, so the pointer has to be cleared on the error path
  // too.
  EXPECT_EQ(job.Scripter, nullptr);
  EXPECT_FALSE(pdf->Printing());
  EXPECT_EQ(test::ReadFileBytes(File()), "older") << "no half file replaces the older one";
}

TEST_F(PrintJob, BlankSheetCopiesAndFailure) {
  AddPage("Front", "stdProductName");
  AddPage("Back", "ModelNumber");
  Prepare();
  // A blank sheet takes no product, so the value is put straight into the sheet's link, where
  // withData finds it.
  sheet.GetLinks().FindLink("stdProductName", 0)->SetData("Kettle");
  TRVPrintJob job(StoredFormatSettings(), pdf.get());
  job.JobInfo.Copies = 2;
  {
    // Each block has its own recorder, so the texts of the first print do not count in the second.
    TDrawnPages drawn;
    job.PrintBlankSheet(sheet, true);
    // Two pages times two copies; the name stands on the front page only and is therefore drawn
    // twice.
    EXPECT_EQ(PdfPages(File()), 4);
    EXPECT_EQ(drawn.Pages.size(), 4u) << "the job draws each copy";
    EXPECT_EQ(drawn.Count("Kettle"), 2u);
  }
  {
    TDrawnPages drawn;
    job.PrintBlankSheet(sheet, false);
    EXPECT_EQ(PdfPages(File()), 4);
    EXPECT_EQ(drawn.Count("Kettle"), 0u) << "the background alone";
  }

  // A target the device cannot write: the error reaches the caller.
  TPdfPrintDevice broken(folder / "missing/folder/out.pdf");
  TRVPrintJob failing(StoredFormatSettings(), &broken);
  EXPECT_THROW(failing.PrintBlankSheet(sheet, false), std::exception);
  EXPECT_FALSE(broken.Printing());
  EXPECT_FALSE(fs::exists(broken.FileName()));
}

// The virtual device at 100 pixels per inch: a printable area of 8.0 x
// 10.5 inches, so a letter page is scaled by 0.9312 and placed 0.0424 inch
// in from the left and 0.25 inch (the physical offset) down.
class VirtualPrint : public test::PrintSheet {
protected:
  void SetUp() override {
    test::PrintSheet::SetUp();
    TPageSetup setup;
    setup.DpiX = setup.DpiY = 100;
    device = std::make_unique<TVirtualPrintDevice>(setup);
  }
  // Turns page inches into image pixels the way the fit does. One inch across gives (0.9312 +
  // 0.0424) * 100 = 97, one inch down (0.9312 + 0.25) * 100 = 118.
  static int Px(double inches, double offset) { return static_cast<int>(std::lround((inches * 0.9312 + offset) * 100)); }
  // Dark pixels in the rectangle of page inches; margin is where the
  // printable area starts in the image.
  static int Ink(const QImage& image, double left, double top, double right, double bottom, double margin = 0) {
    int n = 0;
    // The right and bottom edges are left out, so rectangles that touch share no pixels.
    for (int y = Px(top, 0.25 + margin); y < Px(bottom, 0.25 + margin); ++y)
      for (int x = Px(left, 0.0424 + margin); x < Px(right, 0.0424 + margin); ++x)
        if (qGray(image.pixel(x, y)) < 128) ++n;
    return n;
  }
  std::unique_ptr<TVirtualPrintDevice> device;
};

TEST_F(VirtualPrint, FramesAndTextWhereTheSheetPlacesThem) {
  AddPage("Front", "stdProductName");
  Prepare();
  AddProduct("RVD-100", "", "Kettle");
  TRVPrintJob job(StoredFormatSettings(), device.get());
  job.PrintProducts(sheet, products, nullptr, 0, "", "");
  ASSERT_EQ(device->Pages().size(), 1u);
  const QImage image = device->Pages()[0]->ToImage();
  EXPECT_EQ(image.size(), QSize(800, 1050));
  // The strip covers only pixel columns 50 and 51, so a box side shifted by a few pixels would be
  // missed and the test would fail.
  EXPECT_GT(Ink(image, 0.49, 3, 0.51, 4), 0) << "the left side of the background box";
  EXPECT_EQ(Ink(image, 0.3, 3, 0.45, 4), 0);
  EXPECT_GT(Ink(image, 1, 1, 4, 1.25), 20) << "the product's name";
  EXPECT_EQ(Ink(image, 1, 2, 4, 2.25), 0);
  device->SavePagePNG(0, folder / "page.png");
  EXPECT_EQ(QImage(QString::fromStdString(folder / "page.png")).size(), QSize(800, 1050));

  // The PDF device places the same page in the same place of the paper.
  TPageSetup setup;
  setup.DpiX = setup.DpiY = 100;
  TPdfPrintDevice pdf(folder / "page.pdf", setup);
  TRVPrintJob pdfJob(StoredFormatSettings(), &pdf);
  pdfJob.PrintProducts(sheet, products, nullptr, 0, "", "");
  // The resolution must match the 100 pixels per inch used by Px. With -singlefile the output is
  // named paper.png, without a page number.
  Run("pdftoppm -r 100 -png -singlefile", pdf.FileName(), test::ShellQuote(folder / "paper"));
  const QImage paper(QString::fromStdString(folder / "paper.png"));
  ASSERT_EQ(paper.size(), QSize(850, 1100));
  // This image shows the whole paper, not just the printable area, so all positions move by the
  // margin of 0.25 inch, or 25 pixels.
  EXPECT_GT(Ink(paper, 0.49, 3, 0.51, 4, 0.25), 0);
  EXPECT_EQ(Ink(paper, 0.3, 3, 0.45, 4, 0.25), 0);
  EXPECT_GT(Ink(paper, 1, 1, 4, 1.25, 0.25), 20);
}

TEST_F(VirtualPrint, CountBelowOneKeepsProductsOnThePage) {
  TRVPage& page = AddPage("Group", "");
  AddEdit(page, "stdProductName", 96, 96, true);
  // A count of 0 works as one column, so a page holds 1 x 3 products and five of them fill one
  // page and part of another.
  page.MultiLineCountX = 0;
  page.MultiLineCountY = 3;
  page.MultiLineOffsetY = 3;
  Prepare();
  for (const char* name : {"Kettle", "Toaster", "Mixer", "Blender", "Grill"})
    AddProduct(std::string("RVD-") + name, "", name);
  TRVPrintJob job(StoredFormatSettings(), device.get());
  job.PrintProducts(sheet, products, nullptr, rpoGroup, "RVD-Kettle", "");
  ASSERT_EQ(device->Pages().size(), 2u) << "three products, then two";
  const QImage first = device->Pages()[0]->ToImage();
  const QImage second = device->Pages()[1]->ToImage();
  for (double top : {1.0, 4.0, 7.0}) EXPECT_GT(Ink(first, 1, top, 4, top + 0.25), 20) << top;
  for (double top : {1.0, 4.0}) EXPECT_GT(Ink(second, 1, top, 4, top + 0.25), 20) << top;
  // The second page holds only Blender's successors Mixer and Toaster, so its third place, at 7
  // inches, stays empty.
  EXPECT_EQ(Ink(second, 1, 7, 4, 7.25), 0);
}

}  // namespace
}  // namespace rv
