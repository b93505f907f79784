// Queries on a product database: free SQL from sheet and report authors,
// the standard fields of products across every sheet table, the table
// names, and the captions of a product's alternate pictures.
//
// Free SQL is SQLite's dialect.  It runs on the database's read-only
// connection: one statement that only reads (no ATTACH, no pragma that
// changes anything, no write), SQLite's core functions only, bounded in
// time and size.  Table names are the product database's own tables
// (Master_General, the sheet tables); text compares as stored.
#include <algorithm>
#include <map>
#include <filesystem>

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/data/PictureInfo.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "engine/core/Engine.h"
#include "engine/protocol/DatabaseBodies.h"
#include "engine/protocol/ProductBodies.h"
#include "engine/core/EngineHandlers.h"
#include "engine/storage/RVFolderTables.h"
#include "engine/storage/RVPictureInterface.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

// Products per statement of the standard-field query.
constexpr int kStandardFieldsChunk = 100;

// Appends the rows of part to grid, which takes part's columns when it has none.
void AppendResult(TRVDataGrid& grid, const TRVDataGrid& part) {
  // A part without rows still hands over its columns, so a search that finds nothing can answer a
  // grid with headings. Later parts only add rows; the columns stay those of the first part.
  if (grid.ColumnCount() == 0) grid.AssignColumns(part);
  for (int row = 0; row < part.RowCount(); ++row) grid.AppendRowFrom(part, row);
}

// Two digits, padded with a zero: 3 gives PictureCaption_03 and 12 gives PictureCaption_12.
// GetMasterPictureCaptions looks the product row up by exactly these names.
std::string CaptionColumn(int n) { return "PictureCaption_" + std::string(n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

// The query runs on the named database, whichever one the caller has open. The checks go from
// caller to name to access, and the first that fails gives the answer before any session is
// opened. An exception from the query itself is not caught here and passes to the caller.
int TRVEngine::RunQuery(const TRVUserID& id, const std::string& databaseName, const std::string& sql,
                        TRVDataGrid& grid) {
  TRVUserPtr caller;
  if (const int result = GetUser(id, caller); result != RESULT_OK) return result;
  // The trimmed name serves the lookup, the access check and the session alike, so the database
  // checked is the one opened.
  const std::string name = Trim(databaseName);
  if (!ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
  if (const int access = CheckNamedDatabase(id, name); access != RESULT_OK) return access;
  // Declared before the lock, so on return the lock is released first and the session ends after
  // it. The result has to be tested before Database() is used.
  TRVInternalSessionScope session(*this, id, name);
  if (session.Result() != RESULT_OK) return session.Result();
  TWriteLock lock(session.Database()->Lock);
  session.Database()->Global.RunQuery(sql, grid);
  return RESULT_OK;
}

// Rows come out chunk by chunk, and within a chunk in the order of the sheet list, so one
// product's rows from several sheets need not be adjacent. An empty product list answers an empty
// grid.
int TRVEngine::GetStandardFields(const TRVUserID& id, const TRVModelDashList& products, TRVDataGrid& grid) {
  TRVUserPtr user;
  std::shared_ptr<TRVDatabase> database;
  if (const int result = GetUserDatabase(id, user, database); result != RESULT_OK) return result;
  grid.Clear();
  if (products.Count() == 0) return RESULT_OK;
  // The master table's name comes from the master sheet's entry; the constant stands in when the
  // list has no such entry.
  const int master = openForms_.SheetList.IndexOfFileName(RVVersionInfo().MasterSheetName);
  const std::string masterTable =
      master >= 0 ? openForms_.SheetList.GetItem(master).MainTable : std::string(kMasterGeneralTable);
  struct TSheetTable {
    std::string table, caption;
  };
  std::vector<TSheetTable> tables;
  for (int i = 0; i < openForms_.SheetList.Count(); ++i) {
    const TRVQuoteInfo& sheet = openForms_.SheetList.GetItem(i);
    // The master table and sheets without a main table are left out. Sheets that share a main
    // table are each kept, so that table is read once per sheet, under each caption.
    if (!SameText(sheet.MainTable, masterTable) && !Trim(sheet.MainTable).empty())
      tables.push_back({sheet.MainTable, sheet.GetCaption()});
  }
  // Held over all chunks, so no other holder of this lock can change the tables between two parts
  // of one answer.
  TWriteLock lock(database->Lock);
  for (int first = 0; first < products.Count(); first += kStandardFieldsChunk) {
    // With 250 products the chunks start at 0, 100 and 200 and take 100, 100 and 50.
    const int count = std::min(kStandardFieldsChunk, products.Count() - first);
    for (const TSheetTable& sheet : tables) {
      if (!database->Global.HasTable(sheet.table)) continue;
      TRVDataGrid part;
      try {
        // A failing table costs only its own rows for this chunk: part is new in each pass and is
        // dropped, the error is traced, and the request still answers RESULT_OK.
        database->Global.LoadStandardFields(sheet.table, sheet.caption, products, first, count, part);
      } catch (const std::exception& e) {
        Norv_DebugStr(sheet.table + "ERROR: " + e.what());
        continue;
      }
      AppendResult(grid, part);
    }
  }
  return RESULT_OK;
}

int TRVEngine::GetTableNames(const std::string& databaseName, std::vector<std::string>& names) {
  names.clear();
  const std::string name = Trim(databaseName);
  const auto folder = ResolveDatabaseName(name);
  if (!folder) return ERROR_INVALID_DATABASENAME;
  // An open database is asked for its tables itself; otherwise the names are read from its folder,
  // without opening it.
  if (const std::shared_ptr<TRVDatabase> open = databases_.FindDatabase(name)) {
    open->GetTableFileNames(names);
  } else {
    names = TableNamesIn(*folder + "/");
  }
  for (std::string& table : names) {
    const int sheet = openForms_.SheetList.IndexOfMainTable(table);
    // A table T that is the main table of sheet file F becomes "T=F"; other names stay plain. The
    // lookup comes first because it needs the bare name.
    if (sheet >= 0) table += "=" + openForms_.SheetList.GetItem(sheet).FileName;
  }
  return RESULT_OK;
}

// The answer is either empty, when there are no alternate pictures, or holds kMaxPictureIndex
// entries in which the position gives the picture number.
int TRVEngine::GetMasterPictureCaptions(const TRVUserID& id, const std::string& model, const std::string& dash,
                                        std::vector<std::string>& captions) {
  captions.clear();
  TRVUserPtr user;
  std::shared_ptr<TRVDatabase> database;
  if (const int result = GetUserDatabase(id, user, database); result != RESULT_OK) return result;
  TRVPictureInfoList pictures;
  if (EnumAltMasterPictures(PictureFolder(), database->Name, model, pictures, dash) == 0) return RESULT_OK;
  std::map<std::string, std::string, TextLess> row;
  {
    // The lock covers only the reading of the row; the picture search before it and the caption
    // loop after it work on local data.
    TWriteLock lock(database->Lock);
    row = database->Global.ProductFieldTexts(kMasterGeneralTable, model, dash);
  }
  for (int n = 1; n <= kMaxPictureIndex; ++n) {
    std::string caption;
    // Picture numbers start at 1 and list items at 0, so picture 1 is item 0. A missing picture
    // keeps an empty caption, which holds its place in the list.
    if (pictures.GetItem(n - 1).FoundStep != kPictureNotFound) {
      const auto column = row.find(CaptionColumn(n));
      if (column != row.end()) {
        caption = Trim(column->second);
        // A found picture with a blank caption gets a default, such as "Alt. Picture # 3"; if the
        // row lacks the column altogether, the caption stays empty.
        if (caption.empty()) caption = "Alt. Picture # " + std::to_string(n);
      }
    }
    captions.push_back(caption);
  }
  return RESULT_OK;
}

// The handlers keep a plain pointer to the engine, so it must outlive them. Each writes a body
// only on RESULT_OK; otherwise the result code goes back alone.
void RegisterQueryHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  TRVEngine* e = &engine;
  using R = TStream;
  manager.SetHandler(REQUEST_RUN_QUERY, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TRunQueryRequest query;
    ReadBody(request, query);
    TRVDataGrid grid;
    const int result = e->RunQuery(id, query.Database, query.Sql, grid);
    if (result == RESULT_OK) WriteBody(reply, TGridReply{.Grid = grid});
    return result;
  });
  manager.SetHandler(REQUEST_GET_STANDARDFIELDS, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TRVModelDashList products;
    // The request body is tied to products, so reading it fills the list passed on below.
    TGetStandardFieldsRequest asked{.Products = products};
    ReadBody(request, asked);
    TRVDataGrid grid;
    const int result = e->GetStandardFields(id, products, grid);
    if (result == RESULT_OK) WriteBody(reply, TGridReply{.Grid = grid});
    return result;
  });
  manager.SetHandler(REQUEST_GETTABLENAMES, [e](const TRVUserID&, R& request, R& reply) -> int {
    TGetTableNamesRequest asked;
    ReadBody(request, asked);
    TTextsReply answer;
    const int result = e->GetTableNames(asked.Name, answer.Texts);
    if (result == RESULT_OK) WriteBody(reply, answer);
    return result;
  });
  manager.SetHandler(REQUEST_ENUM_MASTER_PICS, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TEnumMasterPicturesRequest asked;
    ReadBody(request, asked);
    TTextsReply answer;
    const int result = e->GetMasterPictureCaptions(id, asked.ModelNumber, asked.DashCode, answer.Texts);
    if (result == RESULT_OK) WriteBody(reply, answer);
    return result;
  });
}

}  // namespace rv
