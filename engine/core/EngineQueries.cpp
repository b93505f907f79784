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
#include <filesystem>

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/data/PictureInfo.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "engine/core/Engine.h"
#include "engine/protocol/DatabaseBodies.h"
#include "engine/protocol/ProductBodies.h"
#include "engine/storage/RVPictureInterface.h"
#include "platform/db/FieldTypes.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

// Products per statement of the standard-field query.
constexpr int kStandardFieldsChunk = 100;

std::string StandardFieldList() {
  std::string list;
  for (const TRVStdField& field : RVStdFieldNames) list += (list.empty() ? "" : ", ") + std::string(field.Name);
  return list;
}

// The WHERE clause of one chunk, every value a parameter.
std::string ChunkCondition(const TRVModelDashList& products, int first, int count, std::vector<db::Value>& params) {
  std::string where = " WHERE ";
  for (int i = first; i < first + count; ++i) {
    if (i > first) where += "\r\n OR ";
    where += "((ModelNumber = ?) AND (DashCode = ?))";
    params.push_back(db::Value::Text(products.GetItem(i).ModelNumber));
    params.push_back(db::Value::Text(products.GetItem(i).DashCode));
  }
  return where;
}

// Appends the rows of part to grid, which takes part's columns when it has none.
void AppendResult(TRVDataGrid& grid, const TRVDataGrid& part) {
  if (grid.ColumnCount() == 0) grid.AssignColumns(part);
  for (int row = 0; row < part.RowCount(); ++row) grid.AppendRowFrom(part, row);
}

std::string CaptionColumn(int n) { return "PictureCaption_" + std::string(n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

int TRVEngine::RunQuery(const TRVUserID& id, const std::string& databaseName, const std::string& sql,
                        TRVDataGrid& grid) {
  TRVUserPtr caller;
  if (const int result = GetUser(id, caller); result != RESULT_OK) return result;
  const std::string name = Trim(databaseName);
  if (!ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
  if (const int access = CheckNamedDatabase(id, name); access != RESULT_OK) return access;
  TRVInternalSessionScope session(*this, id, name);
  if (session.Result() != RESULT_OK) return session.Result();
  TWriteLock lock(session.Database()->Lock);
  session.Database()->Global.RunQuery(sql, grid);
  return RESULT_OK;
}

int TRVEngine::GetStandardFields(const TRVUserID& id, const TRVModelDashList& products, TRVDataGrid& grid) {
  TRVUserPtr user;
  std::shared_ptr<TRVDatabase> database;
  if (const int result = GetUserDatabase(id, user, database); result != RESULT_OK) return result;
  grid.Clear();
  if (products.Count() == 0) return RESULT_OK;
  const int master = OpenForms.SheetList.IndexOfFileName(RVVersionInfo().MasterSheetName);
  const std::string masterTable =
      master >= 0 ? OpenForms.SheetList.GetItem(master).MainTable : std::string(kMasterGeneralTable);
  struct TSheetTable {
    std::string table, caption;
  };
  std::vector<TSheetTable> tables;
  for (int i = 0; i < OpenForms.SheetList.Count(); ++i) {
    const TRVQuoteInfo& sheet = OpenForms.SheetList.GetItem(i);
    if (!SameText(sheet.MainTable, masterTable) && !Trim(sheet.MainTable).empty())
      tables.push_back({sheet.MainTable, sheet.GetCaption()});
  }
  const std::string fields = StandardFieldList();
  TWriteLock lock(database->Lock);
  for (int first = 0; first < products.Count(); first += kStandardFieldsChunk) {
    const int count = std::min(kStandardFieldsChunk, products.Count() - first);
    for (const TSheetTable& sheet : tables) {
      if (!database->Global.Database().TableExists(sheet.table)) continue;
      std::vector<db::Value> params{db::Value::Text(sheet.caption)};
      const std::string sql = "SELECT ? AS tblName, " + fields + " FROM " + db::QuoteIdentifier(sheet.table) +
                              ChunkCondition(products, first, count, params);
      TRVDataGrid part;
      try {
        database->Global.RunQuery(sql, part, params);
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
  if (const std::shared_ptr<TRVDatabase> open = Databases.FindDatabase(name)) {
    open->GetTableFileNames(names);
  } else if (db::Database::FileExistsIn(*folder + "/")) {
    db::Database closed(*folder + "/");
    closed.Open();
    names = closed.TableNames();
  }
  for (std::string& table : names) {
    const int sheet = OpenForms.SheetList.IndexOfMainTable(table);
    if (sheet >= 0) table += "=" + OpenForms.SheetList.GetItem(sheet).FileName;
  }
  return RESULT_OK;
}

int TRVEngine::GetMasterPictureCaptions(const TRVUserID& id, const std::string& model, const std::string& dash,
                                        std::vector<std::string>& captions) {
  captions.clear();
  TRVUserPtr user;
  std::shared_ptr<TRVDatabase> database;
  if (const int result = GetUserDatabase(id, user, database); result != RESULT_OK) return result;
  TRVPictureInfoList pictures;
  if (EnumAltMasterPictures(PictureFolder(), database->Name, model, pictures, dash) == 0) return RESULT_OK;
  db::QueryResult row;
  {
    TWriteLock lock(database->Lock);
    row = database->Global.Database().Query("SELECT * FROM " + db::QuoteIdentifier(kMasterGeneralTable) +
                                                " WHERE ModelNumber = ? AND DashCode = ?",
                                            {db::Value::Text(model), db::Value::Text(dash)});
  }
  for (int n = 1; n <= kMaxPictureIndex; ++n) {
    std::string caption;
    if (pictures.GetItem(n - 1).FoundStep != kPictureNotFound && !row.rows.empty()) {
      const auto column = std::find_if(row.columns.begin(), row.columns.end(),
                                       [&](const db::QueryColumn& c) { return SameText(c.name, CaptionColumn(n)); });
      if (column != row.columns.end()) {
        caption = Trim(row.rows[0][static_cast<std::size_t>(column - row.columns.begin())].Str());
        if (caption.empty()) caption = "Alt. Picture # " + std::to_string(n);
      }
    }
    captions.push_back(caption);
  }
  return RESULT_OK;
}

void TRVEngine::RegisterQueryHandlers(TRVSystemManager& manager) {
  using R = TStream;
  manager.SetHandler(REQUEST_RUN_QUERY, [this](const TRVUserID& id, R& request, R& reply) -> int {
    TRunQueryRequest query;
    ReadBody(request, query);
    TRVDataGrid grid;
    const int result = RunQuery(id, query.Database, query.Sql, grid);
    if (result == RESULT_OK) WriteBody(reply, TGridReply{.Grid = grid});
    return result;
  });
  manager.SetHandler(REQUEST_GET_STANDARDFIELDS, [this](const TRVUserID& id, R& request, R& reply) -> int {
    TRVModelDashList products;
    TGetStandardFieldsRequest asked{.Products = products};
    ReadBody(request, asked);
    TRVDataGrid grid;
    const int result = GetStandardFields(id, products, grid);
    if (result == RESULT_OK) WriteBody(reply, TGridReply{.Grid = grid});
    return result;
  });
  manager.SetHandler(REQUEST_GETTABLENAMES, [this](const TRVUserID&, R& request, R& reply) -> int {
    TGetTableNamesRequest asked;
    ReadBody(request, asked);
    TTextsReply answer;
    const int result = GetTableNames(asked.Name, answer.Texts);
    if (result == RESULT_OK) WriteBody(reply, answer);
    return result;
  });
  manager.SetHandler(REQUEST_ENUM_MASTER_PICS, [this](const TRVUserID& id, R& request, R& reply) -> int {
    TEnumMasterPicturesRequest asked;
    ReadBody(request, asked);
    TTextsReply answer;
    const int result = GetMasterPictureCaptions(id, asked.ModelNumber, asked.DashCode, answer.Texts);
    if (result == RESULT_OK) WriteBody(reply, answer);
    return result;
  });
}

}  // namespace rv
