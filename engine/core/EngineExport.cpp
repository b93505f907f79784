// The database XML export.  The document is written line by line into a
// file that replaces its target only once it is complete; each product is
// loaded, written and dropped before the next, so memory holds one
// product's lines at a time.
#include "engine/core/EngineExport.h"
#include "engine/core/EngineHandlers.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "core/base/Guid.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/Addresses.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXml.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "core/xml/XmlEntities.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineFiles.h"
#include "engine/protocol/DatabaseBodies.h"
#include "engine/storage/RVPictureInterface.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"

namespace fs = std::filesystem;

namespace rv {
namespace {

// Appends lines (1252 text) to the document as UTF-8, each ended by CR LF.
void WriteLines(TStream& out, std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += Win1252ToUtf8(line) + "\r\n";
  out.WriteBytes(text);
  lines.clear();
}

std::string LocalStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y_%m_%d_%H_%M_%S", &parts);
  return text;
}

std::string Attribute(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + XMLEscape(value) + "\"";
}

// One company's element with its active contacts; the lines are added
// only once the element is complete.
void AddCompany(const TRVDatabase& database, int index, bool includeEmpty, std::vector<std::string>& lines) {
  const std::shared_ptr<TRVAddressInfo> company = database.Companies.GetItem(index);
  std::vector<std::string> element;
  // The type's name without its "ct" prefix.
  const std::string type = CompanyTypeToStr(company->GetCompanyType() + 1);
  element.push_back("<Address" + Attribute("CompanyType", type.size() > 2 ? type.substr(2) : type) +
                    Attribute("CompanyID", GUIDToString(company->ID)) +
                    Attribute("CompanyName", company->GetName()) + ">");
  database.Companies.AddressToXML(element, index, includeEmpty);
  for (int c = 0; c < database.Contacts.Count(); ++c) {
    const std::shared_ptr<TRVAddressInfo> contact = database.Contacts.GetItem(c);
    if (!contact->Active || contact->TypeOrCompanyID != company->ID) continue;
    element.push_back("<Contact" + Attribute("ContactID", GUIDToString(contact->ID)) +
                      Attribute("ContactName", contact->GetName()) + ">");
    database.Contacts.AddressToXML(element, c, includeEmpty);
    element.push_back("</Contact>");
  }
  element.push_back("</Address>");
  lines.insert(lines.end(), element.begin(), element.end());
}

// The names (in upper case) of the files in the picture folders the
// export's pictures are found in, read once for the whole export, so that
// a picture none of whose names is there is never looked for file by file
// (each miss would read the whole folder to match the name ignoring case).
class TPictureFolderNames {
public:
  TPictureFolderNames(const std::string& pictureRoot, const std::string& database) {
    Read(pictureRoot, database);
    if (RVVersionInfo().CommonPicturesSearch) Read(pictureRoot, kCommonPicturesFolder);
  }

  // False only when neither folder holds a file of the product's picture,
  // with or without its dash code.
  bool MayHold(const std::string& model, const std::string& dash, const std::string& field) const {
    if (unknown_) return true;
    return names_.contains(UpperCase(MakePictureFileName(kMasterGeneralTable, model, dash, field))) ||
           names_.contains(UpperCase(MakePictureFileName(kMasterGeneralTable, model, "", field)));
  }

private:
  void Read(const std::string& pictureRoot, const std::string& folder) {
    std::string path;
    try {
      path = ResolveInside(ExcludeTrailingSeparators(pictureRoot), Trim(folder) + kPictureFolderExt,
                           TNameCase::IgnoreCase);
    } catch (const EPathRefused&) {
      return;  // no picture is found there either
    }
    std::error_code error;
    if (!fs::exists(path, error)) return;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
      names_.insert(UpperCase(it->path().filename().string()));
    // A folder that cannot be listed may still be searched: every picture
    // is then looked for.
    if (error) unknown_ = true;
  }

  std::unordered_set<std::string> names_;
  bool unknown_ = false;
};

// Products are loaded a batch at a time (one query per table for the
// batch), then written one by one.
constexpr int kExportBatch = 256;

// A row per product: the keys and, with pictures, per picture field that
// the folders may hold a reference to the picture, which the load turns
// into the picture.  Without pictures nothing is looked up on disk.
void PrepareProductGrid(TRVProductDataGrid& grid, const TRVModelDashList& products, int first, int count,
                        const TPictureFolderNames* pictures) {
  grid.Clear();
  std::vector<int> pictureColumns;
  if (pictures)
    for (int n = 0; n <= kMaxPictureIndex; ++n) pictureColumns.push_back(grid.AddPictureColumn(PictureFieldName(n)));
  grid.BeginUpdate();
  for (int i = first; i < first + count; ++i) {
    const TRVModelDash& product = products.GetItem(i);
    const int row = grid.AddKeyRow(product.ModelNumber, product.DashCode, false);
    for (int n = 0; n < static_cast<int>(pictureColumns.size()); ++n) {
      if (!pictures->MayHold(product.ModelNumber, product.DashCode, PictureFieldName(n))) continue;
      TRVPictureInfo info;
      info.TableName = kMasterGeneralTable;
      info.ModelNumber = product.ModelNumber;
      info.DashCode = product.DashCode;
      info.FieldName = PictureFieldName(n);
      info.FoundStep = 99;
      grid.SetCell(pictureColumns[static_cast<std::size_t>(n)], row, info.SaveToString());
    }
  }
  grid.EndUpdate();
}

// The target file: a fresh one in Temp for the reply, else the requested
// one inside the root (administrators only).
int TargetFile(TRVEngine& engine, const TRVUserID& id, std::uint8_t options, const std::string& name,
               const std::string& fileName, std::string& target) {
  if (options & kExportToReply) {
    const std::string prefix = IsOnePathComponent(name) ? name : std::string("Export");
    target = engine.TempFolder() + prefix + "_Master_" + LocalStamp() + "_" + GUIDToHexDigits(CreateGUID()) + ".xml";
    return RESULT_OK;
  }
  if (!TRVEngine::IsServerAccount(id) && engine.UserDefs().CheckAdministrator(Trim(id.UserName)) != RESULT_OK)
    return ERROR_NOADMINRIGHTS;
  if (ResolveRootPath(engine, fileName, target) != RESULT_OK || fs::is_directory(target))
    return ERROR_INVALIDFILENAME;
  return RESULT_OK;
}

}  // namespace

int ExportDatabaseXML(TRVEngine& engine, const TRVUserID& id, const std::string& databaseName,
                      std::string& documentFile, TRVModelDashList products, std::uint8_t options,
                      std::string dbName, const std::string& fileName) {
  documentFile.clear();
  if (!engine.Users().FindUser(id, id.Origin()) && !TRVEngine::IsServerAccount(id)) return ERROR_USER_NOTLOGGEDON;
  TRVInternalSessionScope scope(engine, id, databaseName);
  if (scope.Result() != RESULT_OK) return scope.Result();
  const TRVUserPtr& session = scope.User();
  const std::shared_ptr<TRVDatabase>& database = scope.Database();
  if (!database) throw std::runtime_error("The database " + databaseName + " is not open.");

  dbName = Trim(dbName);
  if (dbName.empty()) dbName = database->Name;
  std::string target;
  if (const int result = TargetFile(engine, id, options, dbName, fileName, target); result != RESULT_OK) return result;
  fs::create_directories(fs::path(target).parent_path());
  TAtomicFile file(target);
  TStream& out = file.Stream();

  std::vector<std::string> lines{
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>",
      "<RVDatabase" + Attribute("DBName", dbName) + Attribute("xmlns", "NorvaneRavlen") +
          Attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance") +
          Attribute("xsi:schemaLocation", "NorvaneRavlen MasterProduct.xsd") + ">"};
  WriteLines(out, lines);

  if (products.Count() == 0) {
    // The master sheet's cached product list; a database opened on its own
    // for this export reads it from its tables.
    std::shared_ptr<TRVQuoteData> master = database->QuoteDataList.FindQuoteData(RVVersionInfo().MasterSheetName);
    TRVProductList loaded;
    if (!master) session->MasterData->LoadProductList(loaded, &database->Categories);
    for (const auto& product : (master ? master->Products : loaded).Snapshot())
      products.Add(product->ModelNumber, product->DashCode);
  }
  products.Sort();

  const bool includeEmpty = (options & kExportIncludeEmpty) != 0;
  for (int i = 0; i < database->Companies.Count(); ++i) {
    if (!database->Companies.GetItem(i)->Active) continue;
    try {
      AddCompany(*database, i, includeEmpty, lines);
    } catch (const std::exception&) {
      // A company that cannot be written is left out; the others follow.
    }
  }
  WriteLines(out, lines);

  TRVXMLExporter exporter;
  TRVProductDataGrid grid;
  const bool withPictures = (options & kExportIncludePictures) != 0;
  std::optional<TPictureFolderNames> pictures;
  if (withPictures) pictures.emplace(engine.PictureFolder(), session->GetDatabaseName());
  const int mainPicture = 2;  // the first picture column, after the keys
  for (int first = 0; first < products.Count(); first += kExportBatch) {
    const int count = std::min(kExportBatch, products.Count() - first);
    PrepareProductGrid(grid, products, first, count, pictures ? &*pictures : nullptr);
    const std::int32_t loaded = session->LoadProducts(
        true, grid, false, withPictures, [&engine](TRVProductDataGrid& g, const std::string& db) {
          ResolvePicturePackets(engine.PictureFolder(), db, g);
        });
    if (loaded != RESULT_OK)
      throw std::runtime_error("Loading the products from " + products.GetItem(first).ModelNumber + " failed (" +
                               std::to_string(loaded) + ").");
    // The load keeps the rows in the order given.
    for (int row = 0; row < grid.RowCount(); ++row) {
      if (withPictures) {
        const std::string main = grid.GetCell(mainPicture, row);
        if (main.empty() || main.back() == 'L') grid.SetCell(mainPicture, row, "");
      }
      exporter.ExportProduct(grid, &database->Categories, row, lines, includeEmpty, withPictures);
      WriteLines(out, lines);
    }
  }
  lines.push_back("</RVDatabase>");
  WriteLines(out, lines);
  file.Commit();
  documentFile = target;
  return RESULT_OK;
}

void RegisterExportHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  manager.SetHandler(REQUEST_EXPORT_MASTER, [&engine](const TRVUserID& id, TStream& request, TStream& reply) -> int {
    TRVModelDashList products;
    TExportMasterRequest exported{.Products = products};
    ReadBody(request, exported);
    const std::string name = Trim(exported.Name);
    if (!engine.ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
    if (const int access = engine.CheckNamedDatabase(id, name); access != RESULT_OK) return access;
    std::string document;
    const int result = ExportDatabaseXML(engine, id, name, document, products, exported.Options, exported.DbName,
                                         exported.Target);
    if (result == RESULT_OK && (exported.Options & kExportToReply)) {
      TBytesReply answer;
      try {
        answer.Bytes = ReadLimitedFile(document);
      } catch (...) {
        fs::remove(document);
        throw;
      }
      fs::remove(document);
      reply.SetSize(0);
      WriteBody(reply, answer);
    }
    return result;
  });
}

}  // namespace rv
