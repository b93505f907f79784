/*
 * Keeps the open tables of one database folder and carries out the work on them: creating and
 * upgrading from definition lists, listing products, running queries and appending grids.
 * OpenTables fills the table list and sets MainTable, on which LoadProductList and SetColumnKinds
 * rely. Record work goes through the listed table objects, while queries and bulk updates go
 * straight to the database object both share. Pending edits are posted before tables are closed,
 * the folder changes or the database is disabled.
 */
#include "engine/storage/RVDataInterfaceDBISAM.h"

#include "core/base/DebugTrace.h"
#include "core/base/LocalTime.h"
#include "core/data/ServerAccount.h"
#include "engine/storage/RVDBUtils.h"
#include "engine/storage/RVFieldText.h"
#include "platform/db/DbError.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateTime.h"
#include "platform/text/FormatText.h"
#include "platform/win/TraceSink.h"

#include <algorithm>

#include <cstdio>

namespace rv {

TRVDBISAMTableList::~TRVDBISAMTableList() {
  try {
    CloseAll();
  } catch (...) {
    // A destructor must not throw; a table that cannot post its last edit
    // has reported it to the caller of that edit already.
    TraceDroppedException("Closing the tables of " + database_.Directory());
  }
}

// The list holds pointers, so a reference to a table stays valid when more are added, until Clear.
// Names are not checked for duplicates; IndexOfTable finds the first.
int TRVDBISAMTableList::AddTable(const std::string& tableName) {
  tables_.push_back(std::make_unique<db::Table>(database_, tableName));
  return Count() - 1;
}

int TRVDBISAMTableList::IndexOfTable(const std::string& name) const {
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    if (SameText(tables_[i]->TableName(), name)) return static_cast<int>(i);
  }
  return -1;
}

// Throws for an unlisted name; a caller that can do without the table asks IndexOfTable first, as
// LoadExchangeRates does.
db::Table& TRVDBISAMTableList::FindTable(const std::string& name) {
  int i = IndexOfTable(name);
  if (i < 0) throw std::runtime_error("Table \"" + name + "\" does not exist.");
  return *tables_[static_cast<std::size_t>(i)];
}

// Posts all tables before closing the first, so a post that fails leaves every table open.
void TRVDBISAMTableList::CloseAll() {
  for (auto& t : tables_) PostTable(*t, true);
  for (auto& t : tables_) CloseTable(*t);
}

// If closing throws, the list keeps its tables. Afterwards, references obtained from it are no
// longer valid.
void TRVDBISAMTableList::Clear() {
  CloseAll();
  tables_.clear();
}

TRVDBISAMDataInterface::TRVDBISAMDataInterface() = default;

TRVDBISAMDataInterface::~TRVDBISAMDataInterface() {
  try {
    tables_.Clear();
  } catch (...) {
    // A destructor must not throw (see the table list's).
    TraceDroppedException("Closing a data interface");
  }
}

namespace {

bool IsMasterName(const std::string& table) { return table.size() >= 7 && SameText(table.substr(0, 7), "Master_"); }

bool HasStdFields(const db::TableDesc& desc) {
  for (const TRVStdField& f : RVStdFieldNames) {
    if (desc.IndexOfField(std::string(f.Name)) < 0) return false;
  }
  return true;
}

// The major number decides and the minor only breaks a tie: stored 1.6 is older than 2.0, but
// stored 2.0 is not older than 1.9. A table newer than its definitions is therefore not rebuilt
// for its version.
bool OlderThan(const db::TableDesc& stored, const TRVFieldDefList& list) {
  if (stored.major != list.VersionDate) return stored.major < list.VersionDate;
  return stored.minor < list.VersionTime;
}

}  // namespace

std::int32_t TRVDBISAMDataInterface::OpenTables(const TRVFieldDefListObjectList* fieldDefLists,
                                                const std::string& mainTable) {
  // Runs before anything is cleared, so a refused definition leaves the present tables and
  // MainTable as they were.
  if (!mainTable.empty() && !SameText(mainTable, "Master_General") && fieldDefLists) {
    for (int l = 0; l < fieldDefLists->GetCount(); ++l) {
      const TRVFieldDefList& list = fieldDefLists->GetList(l);
      for (int i = 0; i < list.GetCount(); ++i) {
        if (IsMasterName(list.GetFieldDef(i).TableName))
          throw std::runtime_error(Format("Found a Master table in %s definition.", {mainTable}));
      }
    }
  }
  MainTable = mainTable;
  tables_.Clear();
  if (!fieldDefLists) return RESULT_NOT_IMPLEMENTED;
  bool restructured = false;
  for (int l = 0; l < fieldDefLists->GetCount(); ++l) {
    const TRVFieldDefList& list = fieldDefLists->GetList(l);
    std::string name = list.TableName();
    if (name.empty()) continue;
    db::Table& table = tables_.Get(tables_.AddTable(name));
    if (database_.TableExists(name)) {
      // Opened to upgrade an older form and to read the stored description, then closed because
      // RestructureTable refuses an active table.
      OpenTable(table);
      db::TableDesc stored = table.Desc();
      CloseTable(table);
      // Only the main table must have the standard fields; lacking one forces a rebuild even when
      // its version is current.
      bool lacksStd = SameText(name, MainTable) && !HasStdFields(stored);
      if (lacksStd || OlderThan(stored, list)) {
        RestructureTable(table, list, GetPrivateDir(), list.Caption, list.VersionTime, list.VersionDate);
        restructured = true;
      }
    } else {
      database_.CreateTable(TableDescFromDefs(list));
    }
    OpenTable(table);
  }
  // One restructured table is enough for this answer; tables that were newly created do not count.
  return restructured ? RESULT_TABLE_RESTRUCTURED : RESULT_OK;
}

void TRVDBISAMDataInterface::Close() { tables_.CloseAll(); }

std::int32_t TRVDBISAMDataInterface::LoadProductList(TRVProductList& productList, const TRVCategoryList* categories) {
  if (MainTable.empty()) return RESULT_NOT_IMPLEMENTED;
  productList.Clear();
  db::Table& main = tables_.FindTable(MainTable);
  OpenTable(main);
  const db::TableDesc desc = main.Desc();
  CloseTable(main);

  // The positions in this array are used as plain numbers below (1 is the category, 5 the last
  // revision), so a new field belongs at the end.
  static const char* const kListFields[] = {"stdProductName", "RVCategory",  "stdLastAuthor",       "stdBatchNumber",
                                            "stdRVStatus",    "stdLastRevised", "stdLastQuoted",   "stdNeedMasterReview",
                                            "stdNeedRatesReview", "HighlightModelDash", "BrandName"};
  std::string sql = "SELECT \"ModelNumber\", \"DashCode\"";
  // Fields the table lacks are left out of the query and keep -1. Columns 0 and 1 are the model
  // number and dash code, so without RVCategory the array begins 2, -1, 3.
  std::vector<int> at(std::size(kListFields), -1);  // result column of each list field
  int next = 2;
  for (std::size_t i = 0; i < std::size(kListFields); ++i) {
    int f = desc.IndexOfField(kListFields[i]);
    if (f < 0) continue;
    sql += ", \"" + desc.fields[static_cast<std::size_t>(f)].name + "\"";
    at[i] = next++;
  }
  // A product without a status code is listed too ("IS NOT" keeps nulls).
  sql += " FROM " + db::QuoteIdentifier(desc.name, "table name") + " WHERE \"stdDBStatusCode\" IS NOT ?";
  db::QueryResult result = database_.Query(sql, {db::Value::Integer(4)});

  // A field the table lacks reads as a null value; that value is static because the lambda returns
  // a reference.
  auto field = [&](const std::vector<db::Value>& row, int i) -> const db::Value& {
    static const db::Value kNull;
    return at[static_cast<std::size_t>(i)] < 0 ? kNull : row[static_cast<std::size_t>(at[static_cast<std::size_t>(i)])];
  };
  auto text = [&](const std::vector<db::Value>& row, int i) { return db::ValueToText(db::FieldType::ftString, field(row, i)); };
  // Taken once, so all rows share the same upper limit for their revision time.
  const double now = Norv_NextChangeStampUTC();
  const double earliest = EncodeDate(1999, 1, 1);
  productList.BeginUpdate();
  try {
    for (const auto& row : result.rows) {
      std::string category;
      if (categories && at[1] >= 0) {
        const db::Value& id = field(row, 1);
        // Only a 16-byte value is read as a category GUID. Anything else, an unknown ID or an
        // inactive category leaves the category text empty.
        if (id.Str().size() == 16) {
          int c = categories->IndexOfID(GuidOfValue(id));
          if (c >= 0) {
            auto entry = categories->GetItem(c);
            if (entry->Active) category = entry->Name;
          }
        }
      }
      std::string author = text(row, 2);
      if (SameText(author, kServerAccountName)) author = kServerAccountShownAs;
      // Keeps the revision time between 1 January 1999 and now: a date in 1995 is shown as the
      // former, one in the future as the latter.
      double revised = std::min(std::max(field(row, 5).AsFloat(), earliest), now);
      TColor colour = SameText(text(row, 9), "Navy") ? kMarkedProductColor : clNone;
      productList.AddProduct(row[0].Str(), row[1].Str(),
                             text(row, 0), category, author, text(row, 3),
                             NormalizeProductStatus(static_cast<std::int32_t>(field(row, 4).AsInteger())), revised,
                             field(row, 6).AsFloat(), field(row, 7).AsInteger() != 0, field(row, 8).AsInteger() != 0,
                             colour, text(row, 10));
    }
  } catch (...) {
    productList.EndUpdate();
    throw;
  }
  productList.EndUpdate();
  return RESULT_OK;
}

// After a failed write the cursors may still stand on records or edits that were rolled back, so
// they are discarded. The exception goes on, and SaveAddresses needs it to restore the grid's IDs.
void TRVDBISAMDataInterface::WriteAtomically(const std::function<void()>& work) {
  try {
    database_.Write(work, true);
  } catch (...) {
    DiscardCursors();
    throw;
  }
}

void TRVDBISAMDataInterface::SetDirectory(const std::string& folder) {
  // Must come first, so that pending edits are posted to the old folder. The table objects stay
  // listed and can be opened again in the new one.
  tables_.CloseAll();
  database_.SetDirectory(folder);
}

void TRVDBISAMDataInterface::SetDatabaseStatus(std::uint8_t status) {
  Status = status;
  if (status == 1) {
    // Closing posts pending edits, which needs the database still enabled.
    tables_.CloseAll();
    database_.SetEnabled(false);
  } else {
    database_.SetEnabled(true);
    database_.Open();
  }
}

// Only lists the table; it is neither opened nor created here.
void TRVDBISAMDataInterface::OpenSingleTable(const std::string& tableName) {
  tables_.Clear();
  tables_.AddTable(tableName);
}

int TRVDBISAMDataInterface::SetColumnKinds(TRVDataGrid& grid) {
  // The field lookup below needs the tables' descriptions, so all of them are opened first.
  for (int i = 0; i < tables_.Count(); ++i) OpenTable(tables_.Get(i));
  for (int c = 0; c < grid.ColumnCount(); ++c) {
    TRVDataColumn& col = grid.GetColumn(c);
    // "*" stands for the main table in product grids.
    std::string table = col.TableName() == "*" ? MainTable : col.TableName();
    int t = table.empty() ? -1 : tables_.IndexOfTable(table);
    // Kind 0 is a column whose table is not listed, 2 one whose table has the field Dyn_Position,
    // 1 any other listed table. With no main table set, "*" gives 0.
    if (t < 0)
      col.TableKind = 0;
    else
      col.TableKind = tables_.Get(t).FieldIndex("Dyn_Position") >= 0 ? 2 : 1;
  }
  return 0;
}

std::int32_t TRVDBISAMDataInterface::ReplaceCategory(const TGUID& oldID, const TGUID& newID) {
  // Master tables made from a master sheet without the category field file
  // no product under a category: there is nothing to replace.
  if (!database_.TableExists("Master_General") || database_.Describe("Master_General").IndexOfField("RVCategory") < 0)
    return RESULT_OK;
  // The parameters follow the question marks: new ID, stamp, old ID. All products moved by one
  // call get the same revision stamp.
  database_.Execute(
      "UPDATE \"Master_General\"\n"
      "SET \"RVCategory\" = ?, \"stdLastRevised\" = ?\n"
      "WHERE \"RVCategory\" = ?",
      {GuidValue(newID), db::Value::Float(Norv_NextChangeStampUTC()), GuidValue(oldID)}, {"Master_General"});
  return RESULT_OK;
}

void TRVDBISAMDataInterface::RunQuery(const std::string& sql, TRVDataGrid& grid, const std::vector<db::Value>& params) {
  db::QueryResult result;
  try {
    // The query runs before the grid is touched. On failure the grid is emptied, so it cannot pass
    // for the answer, and the caller gets the exception.
    result = database_.RunReadOnly(sql, params);
  } catch (const std::exception& e) {
    Norv_DebugStr("ERROR in RunQuery: " + sql + " - " + e.what());
    grid.Clear();
    throw;
  }
  grid.Clear();
  std::vector<db::FieldDesc> fields;
  for (std::size_t i = 0; i < result.columns.size(); ++i) {
    const db::QueryColumn& qc = result.columns[i];
    char table[16];
    // Numbers the columns SQL0000, SQL0001 and so on, so two result columns of the same name still
    // differ by table name.
    std::snprintf(table, sizeof table, "SQL%.4d", static_cast<int>(i));
    grid.AddColumn(table, qc.name, FieldTypeToRVDataType(qc.type));
    fields.push_back({qc.name, qc.type, qc.size, ""});
  }
  grid.BeginUpdate();
  for (const auto& row : result.rows) {
    std::vector<std::string> values;
    values.reserve(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) values.push_back(GridSafeText(ValueText(fields[i], row[i])));
    grid.AddRow(values, true);
  }
  grid.EndUpdate();
}

// Appends to fieldNames, and on failure leaves the outputs as they came in; callers must pass an
// empty list and zero versions.
void TRVDBISAMDataInterface::GetTableInfo(const std::string& tableName, int& major,
                                          std::vector<std::string>& fieldNames, int& minor) {
  try {
    db::TableDesc d;
    try {
      d = database_.Describe(tableName);
    } catch (const db::EDbNeedsUpgrade&) {
      database_.UpgradeTable(tableName);
      d = database_.Describe(tableName);
    }
    major = d.major;
    minor = d.minor;
    for (const db::FieldDesc& f : d.fields) fieldNames.push_back(f.name);
  } catch (const std::exception&) {
    // A table that is missing or unreadable has no fields and version 0:
    // the callers compare the answer with a sheet's and rebuild what differs.
    TraceDroppedException("The description of table " + tableName);
  }
}

void TRVDBISAMDataInterface::AppendGridToTable(TRVDataGrid& grid, const std::string& tableName) {
  // Uses a cursor of its own, so the position and state of a listed table object of the same name
  // are not disturbed.
  db::Table table(database_, tableName);
  OpenTable(table);
  // All columns are matched to fields before the write starts, so an unknown field name stops the
  // call before any record is added.
  std::vector<int> target;
  for (int c = 0; c < grid.ColumnCount(); ++c) {
    int f = table.FieldIndex(grid.GetColumn(c).FieldName());
    if (f < 0)
      throw std::runtime_error("Field \"" + grid.GetColumn(c).FieldName() + "\" not found in table " + tableName);
    target.push_back(f);
  }
  // The whole grid is one write: if a row fails, the rows before it are not kept either.
  database_.Write([&] {
    for (int r = 0; r < grid.RowCount(); ++r) {
      table.Append();
      for (int c = 0; c < grid.ColumnCount(); ++c)
        SetFieldFromText(table, target[static_cast<std::size_t>(c)], grid.GetColumn(c).DataType, grid.GetCell(c, r));
      table.Post();
    }
  }, true);
}

}  // namespace rv
