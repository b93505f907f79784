// The operations of TRVDBISAMDataInterface on the global tables other than
// the addresses: rates, categories, the quoted history, the edit-version
// counter and the briefcase check-outs.
#include "core/base/Guid.h"
#include "engine/storage/RVDataInterfaceDBISAM.h"

#include "core/base/DebugTrace.h"
#include "core/base/LocalTime.h"
#include "core/base/TextTrim.h"
#include "core/codec/QuickCompress.h"
#include "engine/storage/RVGlobalTableNames.h"
#include "engine/storage/RVDBUtils.h"
#include "engine/storage/RVFieldText.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

#include <cstdio>
#include <set>
#include <stdexcept>

namespace rv {

namespace {

// Throws for a missing field, so callers never pass -1 on to Get or Set, and the message tells
// which table lacks it.
int FieldOf(db::Table& t, const char* name) {
  int f = t.FieldIndex(name);
  if (f < 0) throw std::runtime_error(std::string("Field \"") + name + "\" not found in table " + t.TableName());
  return f;
}

// Deletes every record of the current range.
void DeleteRange(db::Table& t) {
  // Delete leaves the cursor on the following record, so the loop has no Next; adding one would
  // skip records.
  t.First();
  while (!t.Eof()) t.Delete();
}

}  // namespace

// ---- Rates ------------------------------------------------------------------

std::int32_t TRVDBISAMDataInterface::LoadRates(TRVRateDataGrid& grid) {
  std::vector<std::string> names;
  // The names are taken before ClearRows, so clearing the rows cannot affect which sheets are
  // loaded.
  grid.GetRateTables(names);
  grid.ClearRows();
  db::Table& t = tables_.FindTable(grid.GetColumn(0).TableName());
  OpenTable(t);
  const int sheet = FieldOf(t, "RateSheetName"), field = FieldOf(t, "RateFieldName"),
            friendly = FieldOf(t, "RateFriendlyName"), value = FieldOf(t, "RateValue"), date = FieldOf(t, "RateDate");
  // Reads whatever range is set at the time of the call, so the caller sets or cancels the range
  // first; both the full load and the load by sheet use it.
  auto readRange = [&] {
    for (t.First(); !t.Eof(); t.Next())
      grid.AddRate(t.Text(sheet), t.Text(field), t.Text(friendly), t.Get(value).AsFloat(), t.Get(date).AsFloat(), 0);
  };
  // No names means all rates: the range is lifted, the whole table is read once, and the loop
  // below has nothing to do.
  if (names.empty()) {
    t.CancelRange();
    readRange();
  }
  for (const std::string& name : names) {
    t.SetRange({db::Value::Text(name)});
    readRange();
  }
  // The table object comes from tables_ and outlives this call, so a range left on it would hide
  // records from its next user.
  t.CancelRange();
  return RESULT_OK;
}

// Deletes only the sheets the grid names. With no names it deletes nothing, whereas LoadRates then
// reads everything.
std::int32_t TRVDBISAMDataInterface::DeleteRates(TRVRateDataGrid& grid) {
  std::vector<std::string> names;
  grid.GetRateTables(names);
  db::Table& t = tables_.FindTable(kRatesTable);
  database_.Write([&] {
    OpenTable(t);
    for (const std::string& name : names) {
      // The range is given by sheet name alone, so it spans all the rates of that sheet.
      t.SetRange({db::Value::Text(name)});
      DeleteRange(t);
    }
    t.CancelRange();
  }, true);
  return RESULT_OK;
}

std::int32_t TRVDBISAMDataInterface::SaveRates(TRVRateDataGrid& grid) {
  db::Table& t = tables_.FindTable(kRatesTable);
  // Taken once before the loop, so all rows of one save carry the same RateDate.
  const double now = Norv_NextChangeStampUTC();
  WriteAtomically([&] {
    // The old rates are replaced, not merged: a rate missing from the grid is gone afterwards.
    // Deleting and appending share one atomic write, so a failing append also brings the deleted
    // rates back.
    DeleteRates(grid);
    OpenTable(t);
    const int sheet = FieldOf(t, "RateSheetName"), field = FieldOf(t, "RateFieldName"),
              friendly = FieldOf(t, "RateFriendlyName"), value = FieldOf(t, "RateValue"),
              date = FieldOf(t, "RateDate"), status = FieldOf(t, "stdDBStatusCode");
    for (int r = 0; r < grid.RowCount(); ++r) {
      t.Append();
      // Cells 0 to 3 follow the order in which LoadRates passes the values to AddRate: sheet,
      // field, friendly name, value.
      t.SetText(sheet, grid.GetCell(0, r));
      t.SetText(field, grid.GetCell(1, r));
      t.SetText(friendly, grid.GetCell(2, r));
      t.SetText(value, Trim(grid.GetCell(3, r)));
      t.Set(date, db::Value::Float(now));
      t.Set(status, db::Value::Integer(kStatusActive));
      t.Post(true);
    }
  });
  return RESULT_OK;
}

// ---- Categories -------------------------------------------------------------

std::int32_t TRVDBISAMDataInterface::UpdateCategories(TRVCategoryDataGrid& grid, TCategoryChangeList* changes) {
  std::int32_t result = ERROR_GENERICERROR;
  db::Table& t = tables_.FindTable(kCategoriesTable);
  OpenTable(t);
  const int id = FieldOf(t, "ID"), name = FieldOf(t, "CategoryName"), status = FieldOf(t, "stdDBStatusCode");
  // Several categories may share a name; ordering by rowid with a limit of 1 settles on the same
  // one each time.
  const std::string byName = "SELECT \"ID\" FROM " + db::QuoteIdentifier(t.TableName(), "table name") +
                             " WHERE \"CategoryName\" = ? ORDER BY rowid LIMIT 1";
  for (int r = 0; r < grid.RowCount(); ++r) {
    TGUID rowID = grid.GetCategoryID(r);
    const std::string rowName = grid.GetCategoryName(r);
    const std::int32_t rowStatus = grid.GetStatusCode(r);
    // A row without an ID is first looked up by name, so entering an existing category again
    // updates its record and does not add a second one.
    if (rowID.IsNull()) {
      // The name travels as a bound value, never inside the statement.
      db::QueryResult match = database_.Query(byName, {db::Value::Text(rowName)});
      if (!match.rows.empty()) {
        rowID = GuidOfValue(match.rows[0][0]);
        grid.SetCategoryID(r, rowID);
      }
    }
    t.SetRange({GuidValue(rowID)});
    // An ID that matches no record is treated like a missing one: the row gets a new GUID, which
    // is also written back to the grid so that grid and table agree.
    if (rowID.IsNull() || t.Eof()) {
      rowID = CreateGUID();
      grid.SetCategoryID(r, rowID);
      t.Append();
      t.Set(id, GuidValue(rowID));
      t.SetText(name, rowName);
      t.Set(status, db::Value::Integer(rowStatus));
      t.Post(true);
      result = RESULT_DATA_UPDATED;
    } else {
      // Read before the edit, because the change list needs the old name after the record has been
      // overwritten.
      const std::string stored = t.Text(name);
      // A blank name never overwrites the stored one; the status is still updated.
      const bool hasName = !Trim(rowName).empty();
      t.Edit();
      if (changes) {
        // Deletion goes before renaming, so a row that is both renamed and deleted is reported
        // only as a deletion. A change from "Toys" to "TOYS" is stored but not reported, because
        // the names compare equal.
        if (rowStatus == kStatusDeleted)
          changes->AddChange(ccDelete, stored, "");
        else if (hasName && !SameText(rowName, stored))
          changes->AddChange(ccRename, stored, rowName);
      }
      if (hasName) t.SetText(name, rowName);
      t.Set(status, db::Value::Integer(rowStatus));
      t.Post(true);
      result = RESULT_OK;
    }
  }
  t.CancelRange();
  if (changes && changes->Count() > 0) result = RESULT_DATA_UPDATED;
  return result;
}

// ---- Quoted history ---------------------------------------------------------

namespace {

constexpr std::uint8_t kQuoted = 2;

// The row's product XML behind its declaration line, quick-compressed with
// the body always deflated.
std::string HistoryBlob(TRVProductDataGrid& grid, int row) {
  std::vector<std::string> lines;
  grid.WriteRowXML(lines, row, false);
  std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";
  for (const std::string& line : lines) xml += line + "\r\n";
  TMemoryStream source(std::move(xml)), target;
  QuickCompressStream(source, target, true, 0);
  return target.Bytes();
}

// The number in the cell, or fallback when there is no column or no number.
double NumberCell(TRVDataGrid& grid, int col, int row, double fallback) {
  double v = 0;
  // A column index of -1, as for a column the grid lacks, short-circuits to the fallback before
  // any cell is read.
  return col >= 0 && TryStrToFloatTolerant(Trim(grid.GetCell(col, row)), v) ? v : fallback;
}

}  // namespace

namespace {

// Integers and floats count alike, because the same time may come back as either kind.
bool IsNumber(const db::Value& value) {
  return value.kind() == db::Value::Kind::kInteger || value.kind() == db::Value::Kind::kFloat;
}

// A number as a key compares it: in full precision.
std::string NumberKeyText(const db::Value& value) {
  char text[40];
  // 17 significant digits tell any two different doubles apart, and an integer 45000 and a float
  // 45000.0 both give "45000", so the storage kind does not affect the key.
  std::snprintf(text, sizeof text, "%.17g", value.AsFloat());
  return text;
}

// A quoted product as the history records it: "model|dash|time", keys
// trimmed and compared as they are.
std::string QuoteKey(const std::vector<db::Value>& row) {
  const std::string time = IsNumber(row[2]) ? NumberKeyText(row[2]) : row[2].Str();
  return Trim(row[0].Str()) + "|" + Trim(row[1].Str()) + "|" + time;
}

// The current record's sheet, model, dash code and quote time, each value
// followed by #31 and the whole by #30, ignoring case as the table's key does.
std::string HistoryRowKey(db::Table& table, const std::vector<int>& keyFields) {
  std::string key;
  for (const int f : keyFields) {
    const db::Value value = table.Get(f);
    // The separator after each value keeps neighbours apart: "AB" with "C" and "A" with "BC" would
    // otherwise give the same key.
    key += (IsNumber(value) ? NumberKeyText(value) : UpperCase(value.Str())) + '\x1F';
  }
  return key + '\x1E';
}

// The indexes are looked up in each table by name but returned in a fixed order, so keys from two
// tables compare correctly even when their columns are arranged differently.
std::vector<int> HistoryKeyFields(db::Table& table) {
  std::vector<int> fields;
  for (const char* name : {"SheetName", "ModelNumber", "DashCode", "QuoteTime"}) {
    const int f = table.FieldIndex(name);
    if (f < 0) throw std::runtime_error(std::string("The field ") + name + " is missing in " + kHistoryTable);
    fields.push_back(f);
  }
  return fields;
}

}  // namespace

void TRVDBISAMDataInterface::AppendMissingHistory(TRVDataInterface& source) {
  auto* tables = dynamic_cast<TRVDBISAMDataInterface*>(&source);
  // The copy reads the other database's tables directly, so a source of any other interface type
  // is refused.
  if (!tables) throw std::logic_error("The quoted history is copied between databases on the table layer only.");
  db::Table from(tables->Database(), kHistoryTable);
  OpenTable(from);
  from.First();
  // An empty source ends the call before the target table is opened.
  if (from.Eof()) return;
  db::Table to(database_, kHistoryTable);
  OpenTable(to);
  // A multiset, because equal keys may occur more than once and have to be matched one for one.
  std::multiset<std::string> present;
  const std::vector<int> toKey = HistoryKeyFields(to), fromKey = HistoryKeyFields(from);
  for (to.First(); !to.Eof(); to.Next()) present.insert(HistoryRowKey(to, toKey));
  // Values move as they are stored (the row's product data is a blob).
  std::vector<int> target;
  // Fields are paired by name, not position. One the target lacks gets -1 and is left out when the
  // row is written.
  for (int f = 0; f < from.FieldCount(); ++f) target.push_back(to.FieldIndex(from.Field(f).name));
  std::vector<std::vector<db::Value>> rows;
  for (from.First(); !from.Eof(); from.Next()) {
    const auto known = present.find(HistoryRowKey(from, fromKey));
    if (known != present.end()) {
      // Each match uses up one target record: with three equal records in the source and two in
      // the target, two are skipped and the third is copied.
      present.erase(known);
      continue;
    }
    std::vector<db::Value> row;
    for (int f = 0; f < from.FieldCount(); ++f) row.push_back(from.Get(f));
    // Missing rows are gathered in memory first, so the source has been read to its end before the
    // write begins.
    rows.push_back(std::move(row));
  }
  database_.Write([&] {
    for (const auto& row : rows) {
      to.Append();
      for (std::size_t f = 0; f < row.size(); ++f)
        if (target[f] >= 0) to.Set(target[f], row[f]);
      to.Post();
    }
  }, true);
}

std::int32_t TRVDBISAMDataInterface::LoadUnrecordedQuotes(const std::string& table, TRVProductDataGrid& grid) {
  db::QueryResult quoted, recorded;
  try {
    // Status 2 is the value that kQuoted names for AddQuoteHistory.
    quoted = database_.RunReadOnly("SELECT ModelNumber, DashCode, stdLastRevised FROM " +
                                   db::QuoteIdentifier(table) + " WHERE stdRVStatus = 2");
    recorded = database_.RunReadOnly("SELECT ModelNumber, DashCode, QuoteTime FROM " +
                                         db::QuoteIdentifier(kHistoryTable) + " WHERE SheetName = ?",
                                     {db::Value::Text(table)});
  } catch (const std::exception& e) {
    // Either query failing, for instance because a table or column is absent, ends here; the grid
    // has not been changed yet.
    Norv_DebugStr(std::string("***EXCEPTION on RVEngine.UpdateSheetHistory: ") + e.what());
    return RESULT_NOT_IMPLEMENTED;
  }
  std::set<std::string> known;
  for (const auto& row : recorded.rows) known.insert(QuoteKey(row));
  for (const auto& row : quoted.rows)
    if (!known.count(QuoteKey(row))) grid.AddKeyRow(Trim(row[0].Str()), Trim(row[1].Str()), true);
  if (grid.RowCount() == 0) return RESULT_OK;
  OpenSingleTable(table);
  // The grid received only keys above; the products are loaded once the sheet's table is open.
  return LoadProducts(grid, false);
}

std::int32_t TRVDBISAMDataInterface::AddQuoteHistory(TRVProductDataGrid& grid, const std::string& sheetTitle) {
  if (grid.RowCount() == 0) return RESULT_OK;
  const int revisedCol = grid.IndexOfColumn("*", "stdLastRevised"), authorCol = grid.IndexOfColumn("*", "stdLastAuthor"),
            nameCol = grid.IndexOfColumn("*", "stdProductName");
  const int costCols[3] = {grid.IndexOfColumn("*", "Cost_FOB"), grid.IndexOfColumn("*", "Cost_Domestic"),
                           grid.IndexOfColumn("*", "Cost_ELC")};
  // The sheet's name is taken from the table behind the stdLastRevised column. Without that column
  // it is empty, and each quote time falls back to the stamp taken below.
  const std::string sheetName = revisedCol >= 0 ? grid.GetColumn(revisedCol).TableName() : "";
  const double now = Norv_NextChangeStampUTC();
  db::Table& t = tables_.FindTable(kHistoryTable);
  OpenTable(t);
  const int costFields[3] = {FieldOf(t, "Cost_FOB"), FieldOf(t, "Cost_Domestic"), FieldOf(t, "Cost_ELC")};
  for (int r = 0; r < grid.RowCount(); ++r) {
    // Rows of any other status are passed over, so the caller can hand in a whole mixed grid.
    if (grid.GetStatusCode(r) != kQuoted) continue;
    try {
      t.Append();
      t.SetText(FieldOf(t, "SheetName"), sheetName);
      t.SetText(FieldOf(t, "ModelNumber"), grid.GetModelNumber(r));
      t.SetText(FieldOf(t, "DashCode"), grid.GetDashCode(r));
      t.Set(FieldOf(t, "QuoteTime"), db::Value::Float(NumberCell(grid, revisedCol, r, now)));
      t.SetText(FieldOf(t, "SheetTitle"), sheetTitle);
      t.SetText(FieldOf(t, "stdProductName"), nameCol >= 0 ? grid.GetCell(nameCol, r) : "");
      t.SetText(FieldOf(t, "stdLastAuthor"), authorCol >= 0 ? grid.GetCell(authorCol, r) : "");
      for (int k = 0; k < 3; ++k) {
        // The cell's own decimal text is stored, so the cost keeps its digits.
        double cost = NumberCell(grid, costCols[k], r, -1);
        // -1 marks a cost that is absent or unreadable: "n/a" is stored as -1, while "12.50" goes
        // in as its own text.
        if (cost == -1)
          t.Set(costFields[k], db::Value::Float(-1));
        else
          t.SetText(costFields[k], Trim(grid.GetCell(costCols[k], r)));
      }
      t.Set(FieldOf(t, "data"), db::Value::Bytes(HistoryBlob(grid, r)));
      t.Post(true);
    } catch (const std::exception& e) {
      Norv_DebugStr(std::string("ERROR ***: Updating History ") + e.what());
      // Leaves the half-filled record, so the next row can append afresh. A failed row is only
      // traced; the others follow and the result stays RESULT_OK.
      t.Cancel();
    }
  }
  return RESULT_OK;
}

// ---- Edit versions and check-outs --------------------------------------------

namespace {

// Key of the single record in the versions table that holds the edit counter; the methods below
// must all use it to share one count.
constexpr std::int64_t kEditVersionType = 1;

}  // namespace

std::int64_t TRVDBISAMDataInterface::GetNextEditVersion(std::int32_t countInc) {
  // A negative step would lower the counter and hand out numbers a second time.
  if (countInc < 0)
    throw std::runtime_error("GetNextEditVersion:  CountInc must be >= 0 : " + std::to_string(countInc));
  db::Table& t = tables_.FindTable(kVersionsTable);
  std::int64_t answer = 0;
  // Read and raised in one transaction, so two connections cannot hand out
  // the same numbers.
  WriteAtomically([&] {
    OpenTable(t);
    const int last = FieldOf(t, "LastEditNum");
    if (t.FindKey({db::Value::Integer(kEditVersionType)})) {
      // The counter holds the next free number. With 41 stored and countInc 3, the caller gets 41
      // and owns 41 to 43, and 44 is stored for the next call.
      answer = t.Get(last).AsInteger();
      // Leaves only the lambda: the number read is still returned, and nothing is written.
      if (countInc == 0) return;
      t.Edit();
      t.Set(last, db::Value::Integer(answer + countInc));
    } else {
      // The first call ever returns 0 and stores countInc, so the caller owns 0 to countInc - 1. A
      // countInc of 0 also creates the record here.
      t.Append();
      t.Set(FieldOf(t, "VersionType"), db::Value::Integer(kEditVersionType));
      t.Set(last, db::Value::Integer(countInc));
    }
    t.Post(true);
  });
  return answer;
}

std::int64_t TRVDBISAMDataInterface::CurrentEditVersion() {
  const db::QueryResult result =
      database_.Query("SELECT \"LastEditNum\" FROM " + db::QuoteIdentifier(kVersionsTable) + " WHERE \"VersionType\" = ?",
                      {db::Value::Integer(kEditVersionType)});
  // Without a counter record the answer is 0 and none is created, unlike GetNextEditVersion(0),
  // which adds it.
  return result.rows.empty() ? 0 : result.rows[0][0].AsInteger();
}

void TRVDBISAMDataInterface::RaiseEditVersion(std::int64_t value) {
  db::Table& t = tables_.FindTable(kVersionsTable);
  WriteAtomically([&] {
    OpenTable(t);
    const int last = FieldOf(t, "LastEditNum");
    if (t.FindKey({db::Value::Integer(kEditVersionType)})) {
      // The counter only moves up: with 50 stored, a value of 40 changes nothing and 60 replaces
      // it. Lowering it would let numbers already used be given out again.
      if (t.Get(last).AsInteger() >= value) return;
      t.Edit();
    } else {
      t.Append();
      t.Set(FieldOf(t, "VersionType"), db::Value::Integer(kEditVersionType));
    }
    t.Set(last, db::Value::Integer(value));
    t.Post(true);
  });
}

void TRVDBISAMDataInterface::AddCheckout(const TGUID& checkoutID) {
  db::Table& t = tables_.FindTable(kCheckoutsTable);
  WriteAtomically([&] {
    // The counter is the next free number, so one less is the last handed out: 44 gives 43.
    // Reading it inside the same atomic write keeps another connection from drawing numbers before
    // the check-out is recorded.
    const std::int64_t last = GetNextEditVersion(0) - 1;
    OpenTable(t);
    t.Append();
    t.Set(FieldOf(t, "CheckoutID"), GuidValue(checkoutID));
    t.Set(FieldOf(t, "LastVersion"), db::Value::Integer(last));
    t.Post(true);
  });
}

std::vector<TRVCheckout> TRVDBISAMDataInterface::ReadCheckouts() {
  std::vector<TRVCheckout> rows;
  // A database without this table has no check-outs, so the result is an empty list and not a
  // failed query.
  if (!database_.TableExists(kCheckoutsTable)) return rows;
  const db::QueryResult result =
      database_.Query("SELECT CheckoutID, LastVersion FROM " + db::QuoteIdentifier(kCheckoutsTable) + " ORDER BY LastVersion");
  for (const auto& row : result.rows) {
    TRVCheckout checkout;
    checkout.LastVersion = row[1].AsInteger();
    // A record without an ID keeps the default CheckoutID, and its stored version is replaced by
    // -1 so that callers can tell it apart.
    if (row[0].IsNull()) {
      checkout.LastVersion = -1;  // never shared
    } else {
      checkout.CheckoutID = GuidOfValue(row[0]);
    }
    rows.push_back(checkout);
  }
  return rows;
}

}  // namespace rv
