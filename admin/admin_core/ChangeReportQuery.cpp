/*
 * Builds the SQL of the change report from the preferences. WhereClause sorts the selected
 * databases into those reported whole and those limited to some fields, and FieldCondition writes
 * the condition for each of the latter. Placeholders and parameters are produced side by side in
 * one TChangeQueryText, so their order must stay the same. The column aliases are the names
 * FillChangeTree looks up, so renaming one here breaks the tree.
 */
#include "admin/admin_core/ChangeReportQuery.h"

#include "admin/admin_core/ChangeReportPrefs.h"
#include "platform/text/AsciiCase.h"

namespace rv {

// ChangeSummaryText finds both result columns by name, so TableDatabase and NumChanges have to
// stay.
const char* const kChangeCountsSql =
    "SELECT DISTINCT TableDatabase,  Count(TableDatabase) as NumChanges\r\n"
    "FROM changes_tables \r\n"
    "GROUP BY TableDatabase";
// The join limits the result to users who have at least one row in changes_data.
const char* const kChangeUsersSql =
    "SELECT DISTINCT d.UserID, u.UserName, u.UserFullName, u.UserEmail FROM changes_data d \r\n"
    "JOIN changes_users u ON d.UserID = u.UserID";

// Floats come out with six decimals, 1.5 as "1.500000", because std::to_string formats them so.
std::string ChangeText(const db::Value& v) {
  switch (v.kind()) {
    case db::Value::Kind::kText:
    case db::Value::Kind::kBytes: return v.Str();
    case db::Value::Kind::kInteger: return std::to_string(v.AsInteger());
    case db::Value::Kind::kFloat: return std::to_string(v.AsFloat());
    case db::Value::Kind::kNull: break;
  }
  return {};
}

namespace {

// Three gives "?, ?, ?" and zero gives "", which is not a usable IN list; callers ask only for
// non-empty lists.
std::string Placeholders(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += i ? ", ?" : "?";
  return out;
}

// The condition of one database that reports only some fields: its
// upper-cased fields, address changes for the pseudo-field, or nothing
// at all for an entry that names no field.
std::string FieldCondition(const std::string& database, const std::string& fieldsText, TChangeQueryText& q) {
  std::vector<std::string> fields;
  bool addresses = false;
  for (const std::string& f : SplitNonEmpty(fieldsText, ';')) {
    if (SameText(f, kAddressesField)) addresses = true;
    else fields.push_back(UpperCase(f));
  }
  // The database is bound before the fields because its placeholder comes first in the returned
  // text. For "Price;Addresses;" the condition tests the upper-cased field name against one
  // placeholder or the type 'A', with the database and "PRICE" as parameters.
  q.Params.push_back(db::Value::Text(database));
  std::string parts;
  if (!fields.empty()) {
    parts = "(UPPER(d.ChangeFieldName) in (" + Placeholders(fields.size()) + "))";
    for (std::string& f : fields) q.Params.push_back(db::Value::Text(std::move(f)));
  }
  if (addresses) parts += std::string(parts.empty() ? "" : " OR ") + "(d.ChangeFieldType = 'A')";
  // A constant false keeps the SQL valid and lets no row of this database through.
  if (parts.empty()) parts = "0";
  return "((t.TableDatabase = ?)\r\nAND (" + parts + "))";
}

// Raises the error before a parameter is added. Otherwise the whole databases share one IN list
// and each limited one adds its own condition, joined by OR; parameters are added in that same
// order.
std::string WhereClause(const TChangeReportPrefs& prefs, TDateTime since, TChangeQueryText& q) {
  std::vector<std::string> all, some;
  for (int i = 0; i < static_cast<int>(prefs.Databases.size()); ++i) {
    const std::string name = prefs.DatabaseName(i);
    if (!prefs.IsDatabaseSelected(name)) continue;
    (prefs.HasSelectedFields(name) ? some : all).push_back(name);
  }
  if (all.empty() && some.empty()) throw EChangeReportError(kNoDatabaseSelected);
  std::string conditions;
  if (!all.empty()) {
    conditions = "(t.TableDatabase in (" + Placeholders(all.size()) + "))";
    for (const std::string& name : all) q.Params.push_back(db::Value::Text(name));
  }
  for (const std::string& name : some) {
    if (!conditions.empty()) conditions += "\r\nOR ";
    conditions += FieldCondition(name, prefs.GetSelectedFields(name), q);
  }
  if (since > 0) {
    // The brackets are needed because AND binds tighter than OR: without them the date would
    // restrict only the last database's condition. Its parameter goes last, like its placeholder.
    conditions = "(" + conditions + ") AND (d.QuoteLastRevised > ?)";
    q.Params.push_back(db::Value::Float(since));
  }
  return "WHERE " + conditions;
}

}  // namespace

TChangeQueryText ChangeReportQueryText(const TChangeReportPrefs& prefs, bool sortByUser, TDateTime since) {
  TChangeQueryText q;
  // The only placeholders of the statement are in this clause, so the parameter list is complete
  // once it returns.
  const std::string where = WhereClause(prefs, since, q);
  std::string& s = q.Sql;
  s = "SELECT \r\n";
  if (sortByUser) s += "u.UserName, \r\n";
  s += "t.TableDatabase as Database, t.TableDescription as QuoteSheet, "
       "d.ModelNumber || ' (' || d.DashCode || ') - ' || d.ProductName as Product, \r\n";
  if (!sortByUser) s += "u.UserName, \r\n";
  s += "d.ModelNumber, d.DashCode, d.ProductName, d.MasterLastRevised, d.QuoteLastRevised,\r\n"
       "u.UserFullName, u.UserEmail FROM changes_data d\r\n"
       "JOIN changes_tables t ON d.TableID = t.TableID\r\n"
       "JOIN changes_users u ON d.UserID = u.UserID\r\n";
  s += where + "\r\n";
  // By user, the user is a level of its own: grouping without it would
  // fold two users' changes of one product into one row, and the second
  // user would never see theirs.
  s += std::string("GROUP BY ") + (sortByUser ? "u.UserName, " : "") + "Database, QuoteSheet, Product";
  // FillChangeTree joins only neighbouring rows, so a user's rows must arrive together, and
  // likewise the databases and sheets below.
  if (sortByUser) s += "\r\nORDER BY u.UserName, Database, QuoteSheet, Product";
  return q;
}

}  // namespace rv
