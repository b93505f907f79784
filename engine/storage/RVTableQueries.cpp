// The operations of TRVDBISAMDataInterface that read whole tables for the
// engine's requests: which products a main table lists and how they are
// spread over the tables (the merge), what changed since a check-out (the
// briefcase), and the standard fields and one product's row (the engine's
// queries).  Every statement quotes its identifiers and binds its values.
#include "engine/storage/RVDataInterfaceDBISAM.h"

#include "core/base/TextTrim.h"
#include "core/data/RVConstants.h"
#include "engine/storage/RVDBUtils.h"

#include <map>
#include <unordered_map>

namespace rv {

namespace {

// ListProductRevisions leaves out rows of this status. A row without any status is still listed.
constexpr std::int64_t kDeletedStatusCode = 4;

// The text a table's key compares by: ignoring case.
std::string StoredKey(const std::string& model, const std::string& dash) {
  // The separator keeps different pairs apart: without it, model "AB" with dash "C" and model "A"
  // with dash "BC" would both give "ABC".
  return UpperCase(model) + '\x1F' + UpperCase(dash);
}

std::string StandardFieldList() {
  // The order of RVStdFieldNames becomes the column order of the result, behind the tblName column
  // that LoadStandardFields puts first.
  std::string list;
  for (const TRVStdField& field : RVStdFieldNames) list += (list.empty() ? "" : ", ") + std::string(field.Name);
  return list;
}

// The condition of the products first .. first + count - 1, every value a
// parameter.
std::string ProductsCondition(const TRVModelDashList& products, int first, int count, std::vector<db::Value>& params) {
  // Needs a count of at least 1, since with 0 the text would end at WHERE. The values are appended
  // behind those already in params, so a caller must first put in the values of placeholders
  // standing earlier in its statement.
  std::string where = " WHERE ";
  for (int i = first; i < first + count; ++i) {
    if (i > first) where += "\r\n OR ";
    where += "((ModelNumber = ?) AND (DashCode = ?))";
    // Model number first, then dash code, in the order of the two placeholders just written. Two
    // products therefore add four values: model, dash, model, dash.
    params.push_back(db::Value::Text(products.GetItem(i).ModelNumber));
    params.push_back(db::Value::Text(products.GetItem(i).DashCode));
  }
  return where;
}

}  // namespace

bool TRVDBISAMDataInterface::HasTable(const std::string& table) { return database_.TableExists(table); }

// IS NOT treats NULL as an ordinary value, so a row whose status is missing is listed. With <> the
// comparison would give NULL and the row would be lost.
std::vector<TRVProductRevision> TRVDBISAMDataInterface::ListProductRevisions() {
  const db::QueryResult result =
      database_.Query("SELECT \"ModelNumber\", \"DashCode\", \"stdLastRevised\" FROM " +
                          db::QuoteIdentifier(MainTable) + " WHERE \"stdDBStatusCode\" IS NOT ?",
                      {db::Value::Integer(kDeletedStatusCode)});
  std::vector<TRVProductRevision> products;
  products.reserve(result.rows.size());
  for (const auto& row : result.rows) products.push_back({row[0].Str(), row[1].Str(), row[2].AsFloat()});
  return products;
}

// Works in two passes: the first gives every stored product a string with one mark per table, the
// second gathers the requested products whose strings are equal. With three tables, a product held
// by the first and the third has "+-+". Within a group the products keep the order in which they
// were passed.
std::vector<TRVProductKeys> TRVDBISAMDataInterface::GroupByTables(const TRVProductKeys& products) {
  std::unordered_map<std::string, std::string> held;  // per product, a mark for each table holding it
  for (int t = 0; t < tables_.Count(); ++t) {
    db::Table& table = tables_.Get(t);
    OpenTable(table);
    // Fields 0 and 1 are taken for the model number and the dash code, so every table has to begin
    // with these two. DISTINCT yields one row for a product that has several rows in the table.
    const std::string sql = "SELECT DISTINCT " + db::QuoteIdentifier(table.Field(0).name) + ", " +
                            db::QuoteIdentifier(table.Field(1).name) + " FROM " +
                            db::QuoteIdentifier(table.TableName());
    for (const auto& row : database_.Query(sql).rows) {
      std::string& marks = held[StoredKey(row[0].Str(), row[1].Str())];
      // A product met for the first time has an empty string, which grows to all '-'. Later the
      // length already fits and the marks of earlier tables stay.
      marks.resize(static_cast<std::size_t>(tables_.Count()), '-');
      marks[static_cast<std::size_t>(t)] = '+';
    }
  }
  // The map sorts by marks, so the order of the groups doesn't depend on the hash order of held.
  // '+' sorts before '-', which puts products of the first table ahead of those missing from it.
  std::map<std::string, TRVProductKeys> groups;
  // A requested product that no table holds gets an empty string here, so such products form a
  // group of their own, sorted first.
  for (const auto& product : products) groups[held[StoredKey(product.first, product.second)]].push_back(product);
  std::vector<TRVProductKeys> grouped;
  for (auto& [marks, group] : groups) grouped.push_back(std::move(group));
  return grouped;
}

std::int64_t TRVDBISAMDataInterface::TableChangeStamp(const std::string& table) {
  return database_.ChangeStamp(table);
}

bool TRVDBISAMDataInterface::HasEditVersions(const std::string& table) {
  // HasRowsChangedSince and ChangedProducts name this column in their SQL, so they can only be
  // used on a table that has it.
  return database_.Describe(table).IndexOfField("stdEditVersion") >= 0;
}

// Rows of any status count here, while ChangedProducts filters by status. The answer can thus be
// true although ChangedProducts finds nothing, for instance when the only newer row has status 2.
bool TRVDBISAMDataInterface::HasRowsChangedSince(const std::string& table, std::int64_t base) {
  const db::QueryResult result =
      database_.Query("SELECT EXISTS (SELECT 1 FROM " + db::QuoteIdentifier(table) +
                          " WHERE (stdEditVersion > ?) OR (stdEditVersion IS NULL))",
                      {db::Value::Integer(base)});
  return !result.rows.empty() && result.rows[0][0].AsInteger() != 0;
}

// Takes one parameter, the base edit version. ChangedProducts reads the columns by position, so
// their order must change in both places together.
std::string ChangedProductsQuery(const std::string& table) {
  // A missing edit version or status is "IS NULL": "= NULL" is never true.
  return "SELECT ModelNumber,DashCode,stdProductName,stdLastAuthor,stdLastRevised,stdRVStatus,stdEditVersion FROM " +
         db::QuoteIdentifier(table) +
         " WHERE ((stdEditVersion > ?) OR (stdEditVersion IS NULL))"
         " AND ((stdDBStatusCode = 1) OR (stdDBStatusCode IS NULL))";
}

std::vector<TRVProduct> TRVDBISAMDataInterface::ChangedProducts(const std::string& table, std::int64_t base) {
  const db::QueryResult result = database_.Query(ChangedProductsQuery(table), {db::Value::Integer(base)});
  std::vector<TRVProduct> products;
  products.reserve(result.rows.size());
  for (const auto& row : result.rows) {
    TRVProduct product(Trim(row[0].Str()), Trim(row[1].Str()), Trim(row[2].Str()));
    product.LastAuthor = row[3].Str();
    product.LastRevised = row[4].AsFloat();
    // Only the low 16 bits are kept: a stored 65538 (0x10002) becomes 2, while 258 stays 258.
    product.Status = static_cast<std::int32_t>(row[5].AsInteger() & 0xFFFF);
    products.push_back(std::move(product));
  }
  return products;
}

void TRVDBISAMDataInterface::LoadStandardFields(const std::string& table, const std::string& caption,
                                                const TRVModelDashList& products, int first, int count,
                                                TRVDataGrid& grid) {
  // The caption belongs to the first placeholder, ahead of the WHERE clause, so it must be in the
  // list before ProductsCondition appends the product values.
  std::vector<db::Value> params{db::Value::Text(caption)};
  const std::string sql = "SELECT ? AS tblName, " + StandardFieldList() + " FROM " +
                          db::QuoteIdentifier(table) + ProductsCondition(products, first, count, params);
  RunQuery(sql, grid, params);
}

std::map<std::string, std::string, TextLess> TRVDBISAMDataInterface::ProductFieldTexts(const std::string& table,
                                                                                      const std::string& model,
                                                                                      const std::string& dash) {
  const db::QueryResult result =
      database_.Query("SELECT * FROM " + db::QuoteIdentifier(table) +
                          " WHERE ModelNumber = ? AND DashCode = ?",
                      {db::Value::Text(model), db::Value::Text(dash)});
  std::map<std::string, std::string, TextLess> fields;
  // An unknown product gives an empty map. Without this return, rows[0] below would be read from
  // an empty result.
  if (result.rows.empty()) return fields;
  // Only the first row is used. If TextLess holds two column names to be equal, emplace keeps the
  // value of the earlier column.
  for (std::size_t c = 0; c < result.columns.size(); ++c) fields.emplace(result.columns[c].name, result.rows[0][c].Str());
  return fields;
}

}  // namespace rv
