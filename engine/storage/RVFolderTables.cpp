/*
 * Works on the table file of a database folder as a whole: reads names and deleted products,
 * removes orphan rows, drops tables and takes snapshots. Each exported function that needs the
 * tables opens its own connection, which ends with the function. The orphan clean-up creates the
 * key table, fills it and then deletes table by table, all on one connection, because SQLite shows
 * a temporary table only to the connection that made it.
 */
#include "engine/storage/RVFolderTables.h"

#include "core/base/DebugTrace.h"
#include "platform/db/Database.h"
#include "platform/db/Snapshot.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/WinPath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace rv {

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

// "master_rates" passes as well as "Master_Rates"; a name shorter than the prefix fails on its
// length before anything is compared.
bool StartsWithMaster(const std::string& table) {
  const std::string prefix = "Master";
  return table.size() >= prefix.size() && SameText(table.substr(0, prefix.size()), prefix);
}

}  // namespace

// Keys compare as the table layer's keys do: ignoring case.
const char* const kKeepKeysTable =
    "CREATE TEMP TABLE IF NOT EXISTS rv_keep (ModelNumber TEXT COLLATE NOCASE, DashCode TEXT COLLATE NOCASE, "
    "PRIMARY KEY (ModelNumber, DashCode)) WITHOUT ROWID";

// Keys such as "AB1" and "ab1" are equal under NOCASE, so the second would break the primary key;
// OR IGNORE skips it.
const char* const kKeepKeysFill = "INSERT OR IGNORE INTO temp.rv_keep SELECT ModelNumber, DashCode FROM Master_General";

std::string OrphanDelete(const std::string& table) {
  const std::string t = db::QuoteIdentifier(table);
  // The rv_keep columns stand on the left because SQLite compares two columns by the left one's
  // collation, so NOCASE holds whatever the table's own columns declare.
  return "DELETE FROM " + t + " WHERE NOT EXISTS (SELECT 1 FROM temp.rv_keep k WHERE k.ModelNumber = " + t +
         ".ModelNumber AND k.DashCode = " + t + ".DashCode)";
}

std::vector<std::string> TableNamesIn(const std::string& folder) {
  // Checked before opening, so a folder without a table file yields an empty list and no
  // connection is made.
  if (!db::Database::FileExistsIn(folder)) return {};
  db::Database closed(folder);
  closed.Open();
  return closed.TableNames();
}

TRVProductKeys MarkedDeletedProducts(const std::string& folder) {
  db::Database direct(folder);
  direct.Open();
  const db::QueryResult marked = direct.Query(
      "SELECT ModelNumber, DashCode FROM Master_General WHERE stdDBStatusCode = 4 ORDER BY ModelNumber, DashCode");
  TRVProductKeys products;
  for (const auto& row : marked.rows) products.emplace_back(row[0].Str(), row[1].Str());
  return products;
}

void DeleteOrphanRows(const std::string& folder, const std::vector<std::string>& keep,
                      std::vector<std::string>& errors) {
  db::Database direct(folder);
  direct.Open();
  // With an empty key table each row elsewhere would count as an orphan, so the clean-up stops
  // before touching anything.
  if (direct.Query("SELECT 1 FROM Master_General LIMIT 1").rows.empty()) return;
  // The products to keep as a temporary key table (of this connection), so
  // that each table's delete is one indexed anti-join.
  direct.Write([&] {
    direct.Execute(kKeepKeysTable, {}, {});
    direct.Execute(kKeepKeysFill, {}, {});
  });
  for (const std::string& table : direct.TableNames()) {
    if (Contains(keep, table)) continue;
    Norv_DebugStr(table);
    try {
      // Each table has its own write, so a failure loses only that table's deletes and the loop
      // goes on to the next.
      direct.Write([&] { direct.Execute(OrphanDelete(table), {}, {table}); });
    } catch (const std::exception& e) {
      Norv_DebugStr("SQL Error optimizing " + table + ".  " + e.what());
      errors.push_back(table + ": " + e.what());
    }
  }
}

void DropTablesExcept(const std::string& folder, const std::vector<std::string>& keep) {
  db::Database direct(folder);
  direct.Open();
  // The names are fetched once before the loop, so dropping a table does not disturb the
  // iteration.
  for (const std::string& table : direct.TableNames())
    if (!Contains(keep, table)) direct.DropTable(table);
}

void SnapshotTableFile(const std::string& sourceFolder, const std::string& targetFolder, bool masterOnly) {
  std::error_code error;
  std::filesystem::create_directories(targetFolder, error);
  db::SnapshotFile(JoinPath(sourceFolder, db::Database::kFileName), JoinPath(targetFolder, db::Database::kFileName));
  if (!masterOnly) return;
  // The trimming works on the snapshot alone; the source file keeps its tables.
  db::Database copy(targetFolder);
  copy.Open();
  for (const std::string& table : copy.TableNames())
    if (!StartsWithMaster(table)) copy.DropTable(table);
  copy.Optimize();
  copy.Close();
}

}  // namespace rv
