/*
 * Keeps tables in one SQLite file per folder, next to a metadata table with their descriptions,
 * versions, key fields and change stamps. The connection opens on first use, and changes run
 * through Write, which joins a running transaction or starts its own. Names of changed tables
 * gather in dirty_ and get new stamps just before COMMIT, so stamps and data become visible
 * together. Prepared statements are cached by their SQL text and shared, so a reader resets them
 * when done, and changes of the schema drop the cache. Free queries use a second, read-only
 * connection with limits.
 */
#include "platform/db/Database.h"

#include "platform/db/DbError.h"
#include "platform/db/FreeQuery.h"
#include "platform/db/KeyEncoding.h"
#include "platform/text/CodePage.h"
#include "platform/text/NumberText.h"
#include "platform/win/TraceSink.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace rv::db {

namespace fs = std::filesystem;

namespace {

// Waits for a busy file up to timeoutMs, trying again every millisecond.
// SQLite's own time-out sleeps ever longer between tries (up to 100 ms), so
// writers that commit back to back can keep a waiting connection out for
// the whole time-out; a try every millisecond gets its turn between them.
int TryAgainEveryMillisecond(void* timeoutMs, int tries) {
  // The number of tries serves as the clock: at about a millisecond each, a limit of 500 gives up
  // after 500 tries, and a limit of 0 at once. Returning 0 makes SQLite report the file as busy.
  if (tries >= static_cast<int>(reinterpret_cast<std::intptr_t>(timeoutMs))) return 0;
  sqlite3_sleep(1);
  return 1;
}

void WaitWhenBusy(sqlite3* db, int timeoutMs) {
  // The limit itself travels in the pointer argument, so there is no object that would have to
  // outlive the connection.
  sqlite3_busy_handler(db, TryAgainEveryMillisecond, reinterpret_cast<void*>(static_cast<std::intptr_t>(timeoutMs)));
}

constexpr const char* kMeta = "_rvtables";

// The result is already quoted and goes into SQL as it is. Index names share one namespace within
// the file, so the table's name is part of it, and renaming a table means making its index anew.
std::string KeyIndexName(const std::string& table) { return QuoteIdentifier(kKeyColumn + ("_" + table)); }

// The unique index on a keyed table's packed key.
std::string CreateKeyIndexSql(const std::string& table) {
  return "CREATE UNIQUE INDEX " + KeyIndexName(table) + " ON " + QuoteIdentifier(table, "table name") + " (" +
         QuoteIdentifier(kKeyColumn) + ")";
}

// The table's fields, quoted and separated by ", ", each after prefix.
std::string FieldList(const std::vector<FieldDesc>& fields, const std::string& prefix = "") {
  std::string list;
  for (const FieldDesc& f : fields) list += (list.empty() ? "" : ", ") + prefix + QuoteIdentifier(f.name, "field name");
  return list;
}

std::string JoinKeys(const std::vector<std::string>& keys) {
  std::string r;
  for (const std::string& k : keys) r += (r.empty() ? "" : ";") + k;
  return r;
}

// Undoes JoinKeys and skips empty pieces: "A;;B;" gives A and B, and an empty text gives no keys
// at all.
std::vector<std::string> SplitKeys(const std::string& text) {
  std::vector<std::string> r;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) r.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return r;
}

// A default value as an SQL literal: numbers checked and written as numbers,
// texts quoted with their quotes doubled.
std::string DefaultLiteral(const FieldDesc& f) {
  // An empty result tells CreateTableIn to leave out the DEFAULT clause.
  if (f.defaultValue.empty()) return "";
  Value v = ValueFromText(f, f.defaultValue);
  if (v.IsNull()) return "";
  switch (v.kind()) {
    case Value::Kind::kInteger:
      return std::to_string(v.AsInteger());
    case Value::Kind::kFloat:
      return FloatToStr(v.AsFloat());
    default: {
      std::string utf8 = Win1252ToUtf8(v.Str()), q = "'";
      for (char c : utf8) q += c == '\'' ? std::string("''") : std::string(1, c);
      return q + "'";
    }
  }
}

// Takes off the outer quotes and halves the doubled ones, so 'it''s' becomes it's. A literal
// without outer quotes, such as a number, comes back unchanged.
std::string DefaultFromLiteral(const std::string& literal) {
  if (literal.size() >= 2 && literal.front() == '\'' && literal.back() == '\'') {
    std::string r;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
      r += literal[i];
      if (literal[i] == '\'' && i + 2 < literal.size() && literal[i + 1] == '\'') ++i;
    }
    return Utf8ToWin1252(r);
  }
  return literal;
}

QueryColumn ColumnOf(const Statement& st, int i) {
  QueryColumn c;
  c.name = st.ColumnName(i);
  c.type = ParseDeclaredType(st.ColumnDeclType(i), c.size);
  return c;
}

QueryResult RunQueryOn(Statement& st, TFreeQueryGuard* guard = nullptr) {
  QueryResult r;
  int n = st.ColumnCount();
  for (int i = 0; i < n; ++i) r.columns.push_back(ColumnOf(st, i));
  while (st.Step()) {
    std::vector<Value> row;
    row.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const QueryColumn& c = r.columns[static_cast<std::size_t>(i)];
      // A column with a declared type is read as that type; an expression is read as whatever
      // SQLite holds for the row.
      row.push_back(c.type == FieldType::ftUnknown ? st.Column(i) : st.ColumnAs(i, c.type));
    }
    // Counting has to come before the move below, which takes the values out of row.
    if (guard) guard->CountRow(row);
    r.rows.push_back(std::move(row));
  }
  // Expressions have no declared type: take it from the first value.
  for (int i = 0; i < n; ++i) {
    QueryColumn& c = r.columns[static_cast<std::size_t>(i)];
    if (c.type != FieldType::ftUnknown) continue;
    for (const auto& row : r.rows) {
      const Value& v = row[static_cast<std::size_t>(i)];
      // NULL says nothing about the type, so the search goes on: NULL followed by 5 makes the
      // column ftLargeInt. With no rows, or only NULLs, it stays ftUnknown.
      if (v.IsNull()) continue;
      c.type = v.kind() == Value::Kind::kInteger ? FieldType::ftLargeInt
               : v.kind() == Value::Kind::kFloat ? FieldType::ftFloat
               : v.kind() == Value::Kind::kText  ? FieldType::ftMemo
                                                 : FieldType::ftBlob;
      break;
    }
  }
  return r;
}

}  // namespace

Database::Database(std::string folder, SessionSettings settings)
    : folder_(std::move(folder)), settings_(settings) {}

Database::~Database() {
  try {
    Close();
  } catch (...) {
    // A destructor must not throw; what a failed close leaves, SQLite's
    // journal rolls back when the file is next opened.
    TraceDroppedException("Closing the database " + folder_);
  }
}

// Closes first because the connections belong to the old folder; an active transaction is rolled
// back. The new folder is not looked at until the next opening.
void Database::SetDirectory(const std::string& folder) {
  Close();
  folder_ = folder;
}

std::string Database::FilePath() const { return (fs::path(folder_) / kFileName).string(); }

// The error_code overload makes a missing or unreadable folder answer false instead of throwing.
bool Database::FileExistsIn(const std::string& folder) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(folder) / kFileName, ec);
}

bool Database::TableExistsIn(const std::string& folder, const std::string& name) {
  // Looks into a folder over a short-lived read-only connection of its own, so no Database object
  // is needed and no file is created.
  if (!FileExistsIn(folder) || !IsValidIdentifier(name)) return false;
  sqlite3* db = nullptr;
  std::string path = (fs::path(folder) / kFileName).string();
  bool found = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
    HardenConnection(db);
    // There is no session here to take settings from, so the default retry count and wait apply.
    WaitWhenBusy(db, SessionSettings{}.lockRetryCount * SessionSettings{}.lockWaitTimeMs);
    try {
      Statement st(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE");
      st.Bind(1, Value::Text(name));
      found = st.Step();
    } catch (const EDbError&) {
      // An error while reading, such as a damaged or locked file, counts as "not found".
      found = false;
    }
  }
  // Runs after a failed open too, since SQLite may hand out a handle even then; closing a null
  // handle does nothing.
  sqlite3_close_v2(db);
  return found;
}

// Disabling closes the file at once and makes Open throw until it is enabled again. Enabling does
// not open anything; the next use does.
void Database::SetEnabled(bool enabled) {
  if (!enabled) Close();
  enabled_ = enabled;
}

void Database::Open() {
  // Callers may open repeatedly; an open connection is kept as it is.
  if (db_) return;
  if (!enabled_) throw EDbError("Database \"" + folder_ + "\" is locked for maintenance");
  std::error_code ec;
  if (folder_.empty() || !fs::is_directory(folder_, ec))
    throw EDbError("Database folder \"" + folder_ + "\" does not exist");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(FilePath().c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // The handle is null when SQLite had no memory for it; the message then comes from the result
    // code alone.
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw EDbError("Cannot open database \"" + FilePath() + "\": " + msg, rc);
  }
  // Stored before the set-up is finished because Exec works on db_. If a later step throws, the
  // handler below closes it again, so the object ends up either fully set up or closed.
  db_ = db;
  HardenConnection(db_);
  // Extended codes keep the primary code in their low byte, which is why checks elsewhere mask
  // with 0xFF: SQLITE_CORRUPT_INDEX is 779, and 779 & 0xFF is 11, SQLITE_CORRUPT.
  sqlite3_extended_result_codes(db_, 1);
  // The busy time-out stands for the original lock retry count and wait.
  WaitWhenBusy(db_, settings_.lockRetryCount * settings_.lockWaitTimeMs);
  // The busy handler has to be in place by now: switching the journal mode and creating the
  // metadata table need locks that another connection may hold.
  try {
    Exec("PRAGMA journal_mode=WAL");
    // Every commit is synced: the Parts flush after nearly every post, and a
    // safety level cannot change inside a transaction, so a per-commit
    // choice is not possible.  In WAL mode this is one sync per commit.
    Exec("PRAGMA synchronous=FULL");
    EnsureMetadata();
  } catch (...) {
    Close();
    throw;
  }
  // Rises on opening as well as in InvalidateCache, so a number noted before a reopening no longer
  // matches.
  ++generation_;
}

// May be called on a closed database. Open work ends first, then the cached statements go, and
// only then the connections, because the statements were prepared on them. Uncommitted changes are
// lost.
void Database::Close() {
  EndRead();
  if (inTransaction_ && db_) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
    dirty_.clear();
  }
  InvalidateCache();
  if (ro_) sqlite3_close_v2(ro_);
  ro_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Database::InvalidateCache() {
  cache_.clear();
  ++generation_;
}

void Database::CheckOpen() {
  if (!db_) Open();
}

sqlite3* Database::Handle() {
  CheckOpen();
  return db_;
}

// Does not open the database, so db_ must be set already. The text goes to SQLite unchanged and
// therefore has to be UTF-8; only the error report gets it back in Windows-1252.
void Database::Exec(const std::string& sql) {
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) ThrowSqlite(db_, rc, Utf8ToWin1252(sql));
}

// Runs at each opening and does nothing once the table is there. NOCASE on the primary key makes
// name lookups ignore ASCII letter case and refuses two names that differ only in it.
void Database::EnsureMetadata() {
  Exec(std::string("CREATE TABLE IF NOT EXISTS ") + kMeta +
       " (name TEXT PRIMARY KEY COLLATE NOCASE, description TEXT NOT NULL DEFAULT '',"
       " major INTEGER NOT NULL DEFAULT 0, minor INTEGER NOT NULL DEFAULT 0,"
       " keyfields TEXT NOT NULL DEFAULT '', stamp INTEGER NOT NULL DEFAULT 0)");
}

// Returns one shared statement per SQL text. Asking for the same text again resets it, so a caller
// must not be stepping through it while calling something that uses the same text. The reference
// is good until InvalidateCache, which Close calls too.
Statement& Database::Cached(const std::string& sqlUtf8) {
  CheckOpen();
  auto it = cache_.find(sqlUtf8);
  if (it != cache_.end()) {
    it->second->Reset();
    return *it->second;
  }
  auto st = std::make_unique<Statement>(db_, sqlUtf8);
  Statement& ref = *st;
  cache_.emplace(sqlUtf8, std::move(st));
  return ref;
}

std::vector<std::string> Database::TableNames() {
  CheckOpen();
  // The file's own list, so that tables of an older form (no metadata yet)
  // are listed too; names the layer could not open are left out.
  Statement& st = Cached(std::string("SELECT name FROM sqlite_schema WHERE type = 'table' AND name <> '") + kMeta +
                         "' ORDER BY name COLLATE NOCASE");
  std::vector<std::string> names;
  while (st.Step()) {
    std::string n = st.ColumnText(0);
    // SQLite's own tables (statistics and the like) are no tables of ours.
    if (IsValidIdentifier(n) && !SameText(n.substr(0, 7), "sqlite_")) names.push_back(n);
  }
  st.Reset();
  return names;
}

bool Database::TableExists(const std::string& name) {
  if (!IsValidIdentifier(name)) return false;
  CheckOpen();
  Statement& st = Cached("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE");
  st.Bind(1, Value::Text(name));
  bool found = st.Step();
  // Step stopped at the first row, so without the reset the cursor would stay open and hold its
  // read transaction.
  st.Reset();
  return found;
}

// Gives a table of the older form what this layer needs: the packed key column and a metadata row.
// A table that has its row already is left alone. The new row takes the column defaults, meaning
// no description, version 0.0 and no key fields.
void Database::UpgradeTable(const std::string& name) {
  CheckIdentifier(name, "table name");
  CheckOpen();
  QueryResult r = Query("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE",
                        {Value::Text(name)});
  if (r.rows.empty()) throw EDbError("Table \"" + name + "\" does not exist.");
  // The spelling stored in the file, which may differ in case from the caller's, goes into the
  // metadata.
  std::string real = r.rows[0][0].Str();
  QueryResult meta = Query(std::string("SELECT 1 FROM ") + kMeta + " WHERE name = ?", {Value::Text(real)});
  if (!meta.rows.empty()) return;
  QueryResult cols = Query("SELECT 1 FROM pragma_table_info(?) WHERE name = ?",
                           {Value::Text(real), Value::Text(kKeyColumn)});
  Write([&] {
    if (cols.rows.empty())
      Exec("ALTER TABLE " + QuoteIdentifier(real, "table name") + " ADD COLUMN " + QuoteIdentifier(kKeyColumn) + " BLOB");
    // The new stamp is one above the highest in the file: 8 after 7, or 1 when the metadata table
    // is still empty.
    Statement& st = Cached(std::string("INSERT INTO ") + kMeta +
                           " (name, stamp) VALUES (?, (SELECT coalesce(max(stamp), 0) + 1 FROM " + kMeta + "))");
    st.Bind(1, Value::Text(real));
    st.Run();
  });
  InvalidateCache();
}

TableDesc Database::Describe(const std::string& name) {
  CheckIdentifier(name, "table name");
  CheckOpen();
  TableDesc d;
  Statement& meta = Cached(std::string("SELECT name, description, major, minor, keyfields FROM ") +
                           kMeta + " WHERE name = ?");
  meta.Bind(1, Value::Text(name));
  if (!meta.Step()) {
    // Reset before leaving by either throw, so that the shared statement does not stay open.
    meta.Reset();
    if (TableExists(name)) throw EDbNeedsUpgrade("Table \"" + name + "\" has an older format.");
    throw EDbError("Table \"" + name + "\" does not exist.");
  }
  // The stored spelling replaces the caller's, and callers build their SQL from it.
  d.name = meta.ColumnText(0);
  d.description = meta.ColumnText(1);
  d.major = static_cast<int>(meta.ColumnInt(2));
  d.minor = static_cast<int>(meta.ColumnInt(3));
  d.keyFields = SplitKeys(meta.ColumnText(4));
  meta.Reset();
  Statement& info = Cached("SELECT name, type, dflt_value FROM pragma_table_info(?)");
  info.Bind(1, Value::Text(d.name));
  while (info.Step()) {
    FieldDesc f;
    f.name = info.ColumnText(0);
    // The packed key is internal. Leaving it out keeps field indexes counting just the table's own
    // fields.
    if (f.name == kKeyColumn) continue;
    f.type = ParseDeclaredType(info.ColumnText(1), f.size);
    f.defaultValue = DefaultFromLiteral(info.ColumnText(2));
    d.fields.push_back(std::move(f));
  }
  info.Reset();
  return d;
}

// Creates the bare table; index and metadata row are up to the caller. sqlName must be quoted
// already. The key column is written last, so each field before it can simply end in a comma.
void Database::CreateTableIn(const TableDesc& desc, const std::string& sqlName) {
  std::string sql = "CREATE TABLE " + sqlName + " (";
  for (const FieldDesc& f : desc.fields) {
    sql += QuoteIdentifier(f.name, "field name") + " " + DeclaredType(f.type, f.size);
    std::string def = DefaultLiteral(f);
    if (!def.empty()) sql += " DEFAULT " + def;
    sql += ", ";
  }
  sql += QuoteIdentifier(kKeyColumn) + " BLOB)";
  Exec(Win1252ToUtf8(sql));
}

void Database::CreateTable(const TableDesc& desc) {
  CheckIdentifier(desc.name, "table name");
  if (desc.fields.empty()) throw EDbError("Table \"" + desc.name + "\" needs at least one field");
  for (std::size_t i = 0; i < desc.fields.size(); ++i) {
    CheckIdentifier(desc.fields[i].name, "field name");
    // Compares each field with the earlier ones, ignoring case as SQLite does with column names.
    for (std::size_t j = 0; j < i; ++j) {
      if (SameText(desc.fields[i].name, desc.fields[j].name))
        throw EDbError("Duplicate field name \"" + desc.fields[i].name + "\" in table " + desc.name);
    }
  }
  for (const std::string& k : desc.keyFields) {
    if (desc.IndexOfField(k) < 0)
      throw EDbError("Key field \"" + k + "\" is not a field of table " + desc.name);
  }
  CheckOpen();
  if (TableExists(desc.name)) throw EDbError("Table \"" + desc.name + "\" already exists.");
  // Table, index and metadata row are made in one transaction, so a failure at any of them leaves
  // none behind.
  Write([&] {
    CreateTableIn(desc, QuoteIdentifier(desc.name));
    if (!desc.keyFields.empty())
      Exec(CreateKeyIndexSql(desc.name));
    Statement& st = Cached(std::string("INSERT INTO ") + kMeta +
                           " (name, description, major, minor, keyfields, stamp) VALUES (?, ?, ?, ?, ?,"
                           " (SELECT coalesce(max(stamp), 0) + 1 FROM " + kMeta + "))");
    st.BindAll({Value::Text(desc.name), Value::Text(desc.description), Value::Integer(desc.major),
                Value::Integer(desc.minor), Value::Text(JoinKeys(desc.keyFields))});
    st.Run();
  });
  InvalidateCache();
}

// Changes the descriptive columns only. The stamp stays, since no rows change, and so does the
// statement cache, since the schema does not change.
void Database::SetTableInfo(const std::string& name, const std::string& description, int major,
                            int minor) {
  CheckIdentifier(name, "table name");
  CheckOpen();
  if (!TableExists(name)) throw EDbError("Table \"" + name + "\" does not exist.");
  Write([&] {
    Statement& st = Cached(std::string("UPDATE ") + kMeta +
                           " SET description = ?, major = ?, minor = ? WHERE name = ?");
    st.BindAll({Value::Text(description), Value::Integer(major), Value::Integer(minor), Value::Text(name)});
    st.Run();
  });
}

// Meant to run inside a Write, so that table and metadata row go together. SQLite drops the
// table's indexes with it, which frees their names as well.
void Database::DropTableIn(const std::string& name) {
  Exec("DROP TABLE IF EXISTS " + QuoteIdentifier(name, "table name"));
  Statement& st = Cached(std::string("DELETE FROM ") + kMeta + " WHERE name = ?");
  st.Bind(1, Value::Text(name));
  st.Run();
}

void Database::DropTable(const std::string& name) {
  CheckIdentifier(name, "table name");
  CheckOpen();
  if (!TableExists(name)) throw EDbError("Table \"" + name + "\" does not exist.");
  Write([&] { DropTableIn(name); });
  InvalidateCache();
}

void Database::RenameTable(const std::string& oldName, const std::string& newName) {
  CheckIdentifier(oldName, "table name");
  CheckIdentifier(newName, "table name");
  CheckOpen();
  TableDesc d = Describe(oldName);
  if (!SameText(oldName, newName) && TableExists(newName))
    throw EDbError("Table \"" + newName + "\" already exists.");
  Write([&] {
    // The index name contains the table name, so the index is dropped under the old name and built
    // again under the new one.
    Exec("DROP INDEX IF EXISTS " + KeyIndexName(d.name));
    Exec("ALTER TABLE " + QuoteIdentifier(d.name, "table name") + " RENAME TO " + QuoteIdentifier(newName, "table name"));
    if (!d.keyFields.empty()) Exec(CreateKeyIndexSql(newName));
    Statement& st = Cached(std::string("UPDATE ") + kMeta + " SET name = ? WHERE name = ?");
    st.BindAll({Value::Text(newName), Value::Text(d.name)});
    st.Run();
  });
  InvalidateCache();
}

// Removes the rows but keeps the structure, key index and metadata.
void Database::EmptyTable(const std::string& name) {
  CheckOpen();
  TableDesc d = Describe(name);
  Write([&] {
    Exec("DELETE FROM " + QuoteIdentifier(d.name, "table name"));
    MarkChanged(d.name);
  });
}

// Lets a caller notice changed data by comparing stamps. Changes in this object's running
// transaction do not show yet, since MarkChanged only notes them until Commit.
std::int64_t Database::ChangeStamp(const std::string& name) {
  CheckIdentifier(name, "table name");
  CheckOpen();
  Statement& st = Cached(std::string("SELECT stamp FROM ") + kMeta + " WHERE name = ?");
  st.Bind(1, Value::Text(name));
  if (!st.Step()) {
    st.Reset();
    throw EDbError("Table \"" + name + "\" does not exist.");
  }
  std::int64_t stamp = st.ColumnInt(0);
  st.Reset();
  return stamp;
}

// In a transaction the name is only noted, so many posts to one table cost a single stamp update
// at the commit. Outside one, the stamp is written at once.
void Database::MarkChanged(const std::string& table) {
  if (inTransaction_) {
    dirty_.insert(table);
    return;
  }
  dirty_.insert(table);
  CommitStamps();
}

// The highest stamp is looked up anew for each table, so each gets its own number: with 9 as the
// highest, two changed tables get 10 and 11. Commit calls this before COMMIT so that a failure
// here still undoes the data.
void Database::CommitStamps() {
  for (const std::string& t : dirty_) {
    Statement& st = Cached(std::string("UPDATE ") + kMeta + " SET stamp = (SELECT coalesce(max(stamp), 0) + 1 FROM " +
                           kMeta + ") WHERE name = ?");
    st.Bind(1, Value::Text(t));
    st.Run();
  }
  dirty_.clear();
}

// A read snapshot is ended first, because SQLite cannot nest BEGIN. IMMEDIATE takes the write lock
// right away, so waiting for another writer happens here and not in the middle of the work.
void Database::StartTransaction() {
  CheckOpen();
  if (inTransaction_) throw EDbError("A transaction is already active");
  EndRead();
  Exec("BEGIN IMMEDIATE");
  inTransaction_ = true;
  dirty_.clear();
}

// If the stamps or the COMMIT fail, everything is rolled back before the error goes on, so no
// transaction is left active either way.
void Database::Commit(bool forceFlush) {
  if (!inTransaction_) throw EDbError("No transaction is active");
  try {
    CommitStamps();
    (void)forceFlush;  // every commit is synced (see Open)
    Exec("COMMIT");
  } catch (...) {
    Rollback();
    throw;
  }
  inTransaction_ = false;
}

// Harmless without a transaction. The result of ROLLBACK is ignored because SQLite may already
// have rolled back by itself after a serious error.
void Database::Rollback() {
  if (!inTransaction_) return;
  inTransaction_ = false;
  dirty_.clear();
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Runs work as a unit. Inside a transaction it just joins in: an exception passes through, and
// whoever started the transaction has to roll it back. Otherwise this call commits, or rolls back
// and rethrows.
void Database::Write(const std::function<void()>& work, bool flush) {
  CheckOpen();
  if (inTransaction_) {
    work();
    return;
  }
  StartTransaction();
  try {
    work();
  } catch (...) {
    Rollback();
    throw;
  }
  Commit(flush);
}

// Lets several reads see one state of the file. Nested calls share the outer snapshot, and a
// running transaction already provides one. If work writes, StartTransaction ends the snapshot,
// and the EndRead at the end then finds nothing to do.
void Database::Read(const std::function<void()>& work) {
  // A closed file stays closed here: the work opens it if it needs it.
  if (!db_ || inTransaction_ || reading_) {
    work();
    return;
  }
  Exec("BEGIN");  // deferred: the first read takes the snapshot
  reading_ = true;
  try {
    work();
  } catch (...) {
    EndRead();
    throw;
  }
  EndRead();
}

// The autocommit check covers the case that SQLite has already ended the transaction by itself,
// where a COMMIT would be an error.
void Database::EndRead() {
  if (!reading_) return;
  reading_ = false;
  // COMMIT keeps whatever ran under it, as autocommit would have.
  if (db_ && !inTransaction_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

// Builds a temporary table in the new shape, copies the rows over in rowid order, drops the old
// table and gives the new one its name. All of it runs in one Write, so a failure leaves the old
// table as it was. sourceIndex[i] is the old field that feeds new field i: with old fields A and
// B, {1, -1} fills the first from B and gives the second its default.
void Database::RestructureTable(const std::string& name, const TableDesc& newDesc,
                                const std::vector<int>& sourceIndex, const RecordHook& perRecord) {
  CheckOpen();
  TableDesc old = Describe(name);
  if (sourceIndex.size() != newDesc.fields.size())
    throw EDbError("Restructure of " + name + ": one source per new field is needed");
  // The table keeps its stored name; a different name in newDesc is ignored.
  TableDesc target = newDesc;
  target.name = old.name;
  // The temporary name only has to be free inside this file.
  std::string temp;
  // The clock only supplies a likely free number: for 5000 the first try is TempTab_5000, and if
  // that exists, TempTab_5001.
  auto tick = std::chrono::steady_clock::now().time_since_epoch() / std::chrono::milliseconds(1);
  for (long long n = 0;; ++n) {
    temp = "TempTab_" + std::to_string(static_cast<long long>(tick) + n);
    if (!TableExists(temp)) break;
  }
  Write([&] {
    TableDesc tempDesc = target;
    tempDesc.name = temp;
    CreateTableIn(tempDesc, QuoteIdentifier(temp));
    // One mark per field, with the key's added in the statement: two fields give "?, ?, ?".
    std::string marks;
    for (std::size_t i = 0; i < target.fields.size(); ++i) marks += "?, ";
    Statement insert(db_, Win1252ToUtf8("INSERT INTO " + QuoteIdentifier(temp) + " (" + FieldList(target.fields) + ", " +
                                        QuoteIdentifier(kKeyColumn) + ") VALUES (" + marks + "?)"));
    Statement rows(db_, Win1252ToUtf8("SELECT " + FieldList(old.fields) + " FROM " +
                                      QuoteIdentifier(old.name, "table name") + " ORDER BY rowid"));
    std::vector<int> keyIndex;
    for (const std::string& k : target.keyFields) keyIndex.push_back(target.IndexOfField(k));
    std::vector<Value> oldRow(old.fields.size()), newRow(target.fields.size()), defaults(target.fields.size());
    for (std::size_t i = 0; i < target.fields.size(); ++i) {
      if (target.fields[i].defaultValue.empty()) continue;
      // A default that does not fit its field's type is dropped, leaving NULL as the fallback.
      try {
        defaults[i] = ValueFromText(target.fields[i], target.fields[i].defaultValue);
      } catch (const EDbConvertError&) {
      }
    }
    while (true) {
      try {
        if (!rows.Step()) break;
      } catch (const EDbError& e) {
        // A repair keeps the rows before a damaged page; anything else fails.
        if (!salvage_ || (e.Code() & 0xFF) != SQLITE_CORRUPT) throw;
        break;
      }
      for (std::size_t i = 0; i < old.fields.size(); ++i)
        oldRow[i] = rows.ColumnAs(static_cast<int>(i), old.fields[i].type);
      for (std::size_t i = 0; i < target.fields.size(); ++i) {
        // A field without a source, or whose value it refuses, keeps the
        // default a new record gets.
        newRow[i] = defaults[i];
        int src = sourceIndex[i];
        // Any index outside the old row means "no source", not just -1.
        if (src < 0 || src >= static_cast<int>(oldRow.size())) continue;
        const FieldDesc& from = old.fields[static_cast<std::size_t>(src)];
        const FieldDesc& to = target.fields[i];
        try {
          // Values move as text between different types, directly within one.
          newRow[i] = from.type == to.type
                          ? CoerceValue(to, oldRow[static_cast<std::size_t>(src)])
                          : ValueFromText(to, ValueToText(from.type, oldRow[static_cast<std::size_t>(src)]));
        } catch (const EDbConvertError&) {
        }
      }
      // The hook runs after the fields are mapped and before the key is packed, so what it changes
      // in newRow also enters the key.
      if (perRecord) perRecord(oldRow, newRow);
      std::string key;
      for (int k : keyIndex)
        AppendKeyPart(key, target.fields[static_cast<std::size_t>(k)].type, newRow[static_cast<std::size_t>(k)]);
      insert.BindAll(newRow);
      // The key is the parameter after the fields: number 4 for three fields. Without key fields
      // it stays unbound, which SQLite stores as NULL.
      if (!keyIndex.empty()) insert.Bind(static_cast<int>(newRow.size() + 1), Value::Bytes(key));
      insert.Run();
    }
    // Has to come before the rename, since it frees the old name for the table and for its key
    // index.
    DropTableIn(old.name);
    Exec("ALTER TABLE " + QuoteIdentifier(temp) + " RENAME TO " + QuoteIdentifier(old.name, "table name"));
    // Uniqueness is checked only here, once all rows are in. Rows whose new keys collide make this
    // fail, and the surrounding Write rolls the whole restructure back.
    if (!target.keyFields.empty()) Exec(CreateKeyIndexSql(old.name));
    Statement& meta = Cached(std::string("INSERT INTO ") + kMeta +
                             " (name, description, major, minor, keyfields) VALUES (?, ?, ?, ?, ?)");
    meta.BindAll({Value::Text(old.name), Value::Text(target.description), Value::Integer(target.major),
                  Value::Integer(target.minor), Value::Text(JoinKeys(target.keyFields))});
    meta.Run();
    MarkChanged(old.name);
  });
  InvalidateCache();
}

// Works in two stages: a second Database creates the tables in the target folder, replacing those
// of the same name, and then this connection attaches that file and copies the rows within SQLite.
void Database::CopyTablesTo(const std::string& targetFolder, const std::vector<std::string>& names) {
  CheckOpen();
  std::vector<TableDesc> descs;
  for (const std::string& n : names) descs.push_back(Describe(n));
  {
    // The block closes the target's own connection before the file is attached below.
    Database target(targetFolder, settings_);
    target.Open();
    for (const TableDesc& d : descs) {
      if (target.TableExists(d.name)) target.DropTable(d.name);
      target.CreateTable(d);
    }
  }
  if (inTransaction_) throw EDbError("Tables cannot be copied inside a transaction");
  Statement attach(db_, "ATTACH DATABASE ? AS rvcopy");
  attach.Bind(1, Value::Text((fs::path(targetFolder) / kFileName).string()));
  attach.Run();
  try {
    Exec("BEGIN IMMEDIATE");
    for (const TableDesc& d : descs) {
      // The packed key is copied along with the fields, so it does not have to be computed again.
      const std::string cols = FieldList(d.fields) + ", " + QuoteIdentifier(kKeyColumn);
      const std::string table = QuoteIdentifier(d.name, "table name");
      Exec(Win1252ToUtf8("INSERT INTO rvcopy." + table + " (" + cols + ") SELECT " + cols + " FROM main." + table));
    }
    Exec("COMMIT");
  } catch (...) {
    // The order matters: SQLite refuses to detach a database while a transaction is open. Both
    // calls ignore errors so that the original exception gets through.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "DETACH DATABASE rvcopy", nullptr, nullptr, nullptr);
    throw;
  }
  Exec("DETACH DATABASE rvcopy");
}

// Returns the findings one per line; an empty text means none were found, as the "ok" line is left
// out.
std::string Database::CheckTable(const std::string& name) {
  CheckIdentifier(name, "table name");
  CheckOpen();
  Statement st(db_, "SELECT * FROM pragma_integrity_check(?)");
  st.Bind(1, Value::Text(name));
  std::string findings;
  try {
    while (st.Step()) {
      std::string line = st.ColumnText(0);
      if (line == "ok") continue;
      findings += (findings.empty() ? "" : "\n") + line;
    }
  } catch (const EDbError& e) {
    // Damage bad enough to stop the check is a finding too.
    findings += (findings.empty() ? "" : "\n") + std::string(e.what());
  }
  return findings;
}

// Goes from the mildest remedy to the strongest and checks again after each: rebuild the indexes,
// forget and remake them, then copy the readable rows into a new table. Throws when findings
// remain after the last step.
RepairResult Database::RepairTable(const std::string& name) {
  TableDesc d = Describe(name);
  if (CheckTable(d.name).empty()) return RepairResult::kOkay;
  // A sound table is reported even inside a transaction; only the repair is refused, since VACUUM
  // and reopening the connection cannot happen within one.
  if (inTransaction_) throw EDbError("Cannot repair inside a transaction");
  InvalidateCache();
  // Indexes can always be rebuilt from the table's rows.
  try {
    Exec("REINDEX " + QuoteIdentifier(d.name, "table name"));
  } catch (const EDbError&) {
    // An index too damaged to be cleared: forget it, make it anew, and let
    // VACUUM drop the pages it leaves behind.
    ForgetIndexes(d.name);
    if (!d.keyFields.empty()) Exec(CreateKeyIndexSql(d.name));
    Optimize();
  }
  if (CheckTable(d.name).empty()) return RepairResult::kRepaired;
  // The table itself is damaged: keep every row that can still be read.
  std::vector<int> same;
  // Maps each field to itself, 0, 1, 2 and so on, so the restructure changes nothing but the
  // storage.
  for (std::size_t i = 0; i < d.fields.size(); ++i) same.push_back(static_cast<int>(i));
  // Tells RestructureTable to end the copy at a damaged page instead of failing. It must not stay
  // set, or an ordinary restructure would drop rows without a word.
  salvage_ = true;
  try {
    RestructureTable(d.name, d, same);
    salvage_ = false;
  } catch (const EDbError& e) {
    salvage_ = false;
    throw EDbError("Table " + d.name + " cannot be repaired: " + e.what(), e.Code());
  }
  std::string left = CheckTable(d.name);
  if (!left.empty()) throw EDbError("Table " + d.name + " cannot be repaired: " + left);
  return RepairResult::kRepaired;
}

// Removes the index entries from the schema without touching their damaged pages. Indexes that
// SQLite makes by itself for constraints have no SQL text and are left out. The connection is
// reopened at the end, so handles and cached statements from before are gone.
void Database::ForgetIndexes(const std::string& table) {
  Statement list(db_, "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL");
  list.Bind(1, Value::Text(table));
  std::vector<std::string> names;
  while (list.Step()) names.push_back(list.ColumnText(0));
  // The listing is finished before the table it reads from gets edited.
  list.Reset();
  // The repair is the one place that edits the schema table itself: the
  // defensive mode every connection runs in is lifted for it alone (the
  // connection is opened afresh, hardened again, right below).
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
  try {
    Exec("PRAGMA writable_schema=ON");
    for (const std::string& n : names) {
      Statement del(db_, "DELETE FROM sqlite_schema WHERE type = 'index' AND name = ?");
      del.Bind(1, Value::Text(n));
      del.Run();
    }
    Exec("PRAGMA writable_schema=OFF");
  } catch (...) {
    // Called directly and not through Exec, which could throw and hide the first error.
    sqlite3_exec(db_, "PRAGMA writable_schema=OFF", nullptr, nullptr, nullptr);
    HardenConnection(db_);
    throw;
  }
  // The connection's view of the schema is stale now: open it afresh.
  Close();
  Open();
}

// Checks the whole file. Unlike CheckTable it keeps SQLite's "ok", so a sound file gives "ok" and
// not an empty text.
std::string Database::IntegrityCheck() {
  CheckOpen();
  Statement st(db_, "PRAGMA integrity_check");
  std::string r;
  while (st.Step()) r += (r.empty() ? "" : "\n") + st.ColumnText(0);
  return r;
}

// VACUUM cannot run in a transaction or beside a statement in progress, hence the check and the
// emptied cache.
void Database::Optimize() {
  CheckOpen();
  if (inTransaction_) throw EDbError("Cannot optimize inside a transaction");
  InvalidateCache();
  Exec("VACUUM");
  // Moves the contents of the write-ahead log into the main file and cuts the log to zero length,
  // so the space is really given back.
  Exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// Uses a statement of its own, so the SQL does not fill the cache, and returns copied rows that
// need no open cursor. It raises no change stamps; statements that change rows belong in Execute.
QueryResult Database::Query(const std::string& sql, const std::vector<Value>& params) {
  CheckOpen();
  Statement st(db_, Win1252ToUtf8(sql));
  st.BindAll(params);
  return RunQueryOn(st);
}

// The SQL is not examined for the tables it touches, so the caller has to name in changedTables
// those whose stamps should rise.
std::int64_t Database::Execute(const std::string& sql, const std::vector<Value>& params,
                               const std::vector<std::string>& changedTables) {
  CheckOpen();
  std::int64_t changes = 0;
  Write([&] {
    Statement st(db_, Win1252ToUtf8(sql));
    st.BindAll(params);
    st.Run();
    // Read before the commit, whose stamp updates would replace the count.
    changes = sqlite3_changes64(db_);
    for (const std::string& t : changedTables) MarkChanged(t);
  });
  return changes;
}

// The main connection is opened first because it creates the file if needed, which a read-only one
// cannot do.
void Database::OpenReadOnly() {
  if (ro_) return;
  CheckOpen();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(FilePath().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw EDbError("Cannot open database \"" + FilePath() + "\" for reading: " + msg, rc);
  }
  HardenConnection(db);
  sqlite3_extended_result_codes(db, 1);
  WaitWhenBusy(db, settings_.lockRetryCount * settings_.lockWaitTimeMs);
  // A second barrier on top of the read-only open: SQLite then refuses changes on this connection.
  sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
  try {
    PrepareFreeQueryConnection(db, settings_.freeQuery);
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
  // Stored only once the set-up has succeeded, so after a failure the next call starts afresh.
  ro_ = db;
}

QueryResult Database::RunReadOnly(const std::string& sql, const std::vector<Value>& params) {
  // SQLite would end the text at a NUL, and the single-statement check
  // with it: the rest would never be looked at.
  if (sql.find('\0') != std::string::npos) throw EDbError("A query may not hold a NUL byte");
  OpenReadOnly();
  const FreeQueryLimits& limits = settings_.freeQuery;
  // Declared outside the try block so that the handler can still ask whether the time ran out.
  TFreeQueryGuard guard(ro_, limits);
  try {
    Statement st(ro_, Win1252ToUtf8(sql));
    // SQLite's own verdict on the prepared statement, asked before anything runs, so the wording
    // of the SQL does not matter.
    if (!st.ReadOnly()) throw EDbError("Only reading statements may be run here: " + sql);
    st.BindAll(params);
    return RunQueryOn(st, &guard);
  } catch (const EDbError& e) {
    // A limit that is hit surfaces as a general SQLite error, so it is replaced by a message
    // naming the limit. The code is kept, and other errors pass on unchanged.
    if (guard.expired)
      throw EDbError("The query ran longer than its time limit of " + std::to_string(limits.timeLimitMs) + " ms",
                     e.Code());
    if ((e.Code() & 0xFF) == SQLITE_TOOBIG)
      throw EDbError("A value of the query exceeds the length limit of " + std::to_string(limits.maxValueBytes) +
                         " bytes",
                     e.Code());
    throw;
  }
}

}  // namespace rv::db
