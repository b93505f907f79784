// A product database's tables: one SQLite file in the database folder.
//
// A Database plays the part of the original engine's session and database
// together: it opens the folder's file in WAL mode with a busy time-out
// (the lock retry count times the lock wait), keeps the metadata table
// "_rvtables" (each table's description, major and minor version, key fields
// and change stamp), creates, describes, renames, copies and drops tables,
// runs transactions, checks and repairs tables, and runs SQL: statements the
// system writes itself (identifiers quoted, every value bound) on the
// read-write connection, free SQL from users and scripts on a second,
// read-only connection whose authorizer allows reading only.
#pragma once

#include "platform/db/FieldTypes.h"
#include "platform/db/FreeQuery.h"
#include "platform/db/Statement.h"
#include "platform/db/Value.h"

#include "platform/text/AsciiCase.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace rv::db {

struct SessionSettings {
  int lockRetryCount = 15;
  int lockWaitTimeMs = 100;
  FreeQueryLimits freeQuery;
};

struct QueryColumn {
  std::string name;
  FieldType type = FieldType::ftUnknown;
  int size = 0;
};

struct QueryResult {
  std::vector<QueryColumn> columns;
  std::vector<std::vector<Value>> rows;
};

enum class RepairResult { kOkay, kRepaired };

class Database {
public:
  // The file that holds a folder's tables.
  static constexpr const char* kFileName = "Tables.sqlite";

  explicit Database(std::string folder = "", SessionSettings settings = {});
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The folder; changing it closes the database first.
  const std::string& Directory() const { return folder_; }
  void SetDirectory(const std::string& folder);
  std::string FilePath() const;
  // True when the folder holds a table file.
  static bool FileExistsIn(const std::string& folder);
  // True when the folder's file holds the table; looks without creating
  // or changing anything (false for a folder without a table file).
  static bool TableExistsIn(const std::string& folder, const std::string& name);

  // Opens the folder's file (created when missing; the folder must exist).
  void Open();
  // Closes both connections; the files are then free for copying.
  void Close();
  bool Active() const { return db_ != nullptr; }
  // A disabled database is closed and refuses to open again (every use
  // raises EDbError) until it is enabled: maintenance can then copy,
  // rename or delete the folder's files.
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }

  // Tables, in name order; the metadata table is not among them.
  std::vector<std::string> TableNames();
  bool TableExists(const std::string& name);
  // The table's fields, keys, description and version; raises EDbError
  // naming the table when it does not exist, EDbNeedsUpgrade when it is of
  // an older form (made without the layer's metadata and key column).
  TableDesc Describe(const std::string& name);
  // Brings a table of an older form to the layer's form: the key column and
  // a metadata row (no key fields, no description, version 0.0).
  void UpgradeTable(const std::string& name);
  // Creates the table (names checked, types and sizes declared, the key as
  // a unique case-insensitive index); raises when it exists.
  void CreateTable(const TableDesc& desc);
  // Changes only the description and the version numbers.
  void SetTableInfo(const std::string& name, const std::string& description, int major,
                    int minor);
  void DropTable(const std::string& name);
  void RenameTable(const std::string& oldName, const std::string& newName);
  void EmptyTable(const std::string& name);
  // A number that grows whenever the table's data changes through the layer;
  // stamps of different tables of one database are comparable.
  std::int64_t ChangeStamp(const std::string& name);
  // Copies tables (structure, metadata and rows) into the folder's database
  // of targetFolder, replacing tables of the same names there.
  void CopyTablesTo(const std::string& targetFolder, const std::vector<std::string>& names);

  // Brings a table to a new structure in one transaction: a temporary table
  // of the new structure is filled from the old rows, the old table dropped
  // and the new one renamed, so no failure can lose the old table.  For each
  // new field, sourceIndex names the old field whose value it takes (-1:
  // none); a value the new field refuses is skipped.  perRecord, when given,
  // sees every old row and the new row before it is stored.
  using RecordHook = std::function<void(const std::vector<Value>& oldRow, std::vector<Value>& newRow)>;
  void RestructureTable(const std::string& name, const TableDesc& newDesc,
                        const std::vector<int>& sourceIndex, const RecordHook& perRecord = {});

  // Transactions.  StartTransaction takes the write lock at once (waiting up
  // to the busy time-out); every commit is synced to disk, so forceFlush is
  // always honoured.
  void StartTransaction();
  void Commit(bool forceFlush = false);
  void Rollback();
  bool InTransaction() const { return inTransaction_; }

  // Checks one table; '' when it is sound, else SQLite's findings.
  std::string CheckTable(const std::string& name);
  // Checks a table and rebuilds what can be rebuilt: its indexes, and when
  // that is not enough the table itself from every row that can be read.
  // Raises EDbError when the table cannot be repaired.
  RepairResult RepairTable(const std::string& name);
  // Whole-file check ("ok" or the findings).
  std::string IntegrityCheck();
  // Compacts the file (VACUUM) and truncates the write-ahead log.
  void Optimize();

  // SQL written by the system: identifiers quoted with QuoteIdentifier,
  // every value a bound parameter.  Execute answers the changed rows and
  // advances the change stamps of the named tables.
  QueryResult Query(const std::string& sql, const std::vector<Value>& params = {});
  std::int64_t Execute(const std::string& sql, const std::vector<Value>& params,
                       const std::vector<std::string>& changedTables);
  // Free SQL from users and scripts: one statement, run on the read-only
  // connection; anything but reading is refused with EDbError, and so are a
  // NUL byte in the text and any function outside the core scalar,
  // aggregate, date and window functions.  The query is bounded by the
  // settings' FreeQueryLimits: an overrun raises EDbError naming the limit,
  // and the rows collected so far are dropped.
  QueryResult RunReadOnly(const std::string& sql, const std::vector<Value>& params = {});

  // For the table cursors of the layer.
  Statement& Cached(const std::string& sqlUtf8);
  void MarkChanged(const std::string& table);
  sqlite3* Handle();
  // Grows whenever cached statements become invalid (close, schema change).
  std::uint64_t Generation() const { return generation_; }

  // Runs a write: inside the caller's transaction as it is, else in a
  // transaction of its own that commits (flushing when asked) or rolls back.
  void Write(const std::function<void()>& work, bool flush = false);
  // Runs reads under one read transaction, so that they share one snapshot
  // and one lock instead of taking both per statement.  Inside a
  // transaction, or with the file not open yet, it just runs the work; a transaction started within it ends
  // the shared read first, and the rest runs as it would without it.
  void Read(const std::function<void()>& work);

private:
  void CheckOpen();
  void Exec(const std::string& sql);
  void EnsureMetadata();
  void CommitStamps();
  void CreateTableIn(const TableDesc& desc, const std::string& sqlName);
  void DropTableIn(const std::string& name);
  void OpenReadOnly();
  void InvalidateCache();
  void EndRead();
  void ForgetIndexes(const std::string& table);

  std::string folder_;
  SessionSettings settings_;
  sqlite3* db_ = nullptr;
  sqlite3* ro_ = nullptr;
  bool inTransaction_ = false;
  bool reading_ = false;  // a read transaction of Read is open
  bool salvage_ = false;
  bool enabled_ = true;  // a repair copies what it can read
  std::uint64_t generation_ = 1;
  std::set<std::string, TextLess> dirty_;
  std::map<std::string, std::unique_ptr<Statement>> cache_;
};

}  // namespace rv::db
