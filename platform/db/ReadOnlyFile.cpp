/*
 * Opens one SQLite file read-only and answers each query through a Statement of its own. The
 * constructor checks the file, opens it and sets the connection up; Query then converts the SQL to
 * UTF-8, binds the values and copies every row out before the statement is destroyed.
 */
#include "platform/db/ReadOnlyFile.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "platform/db/DbError.h"
#include "platform/db/FreeQuery.h"
#include "platform/text/CodePage.h"

namespace rv::db {

ReadOnlyFile::ReadOnlyFile(const std::string& fileName) : fileName_(fileName) {
  std::error_code ec;
  // SQLite would open a missing name as an empty database; a missing
  // report is an error, not an empty one.
  if (!std::filesystem::is_regular_file(fileName, ec))
    throw EDbError("Database file \"" + fileName + "\" does not exist");
  int rc = sqlite3_open_v2(fileName.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still hand back a handle, which carries the message and has to be closed.
    // That happens here because the destructor does not run when the constructor throws.
    std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw EDbError("Cannot open database \"" + fileName + "\" for reading: " + msg, rc);
  }
  HardenConnection(db_);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_exec(db_, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
}

ReadOnlyFile::~ReadOnlyFile() { sqlite3_close_v2(db_); }

QueryResult ReadOnlyFile::Query(const std::string& sql, const std::vector<Value>& params) {
  Statement st(db_, Win1252ToUtf8(sql));
  st.BindAll(params);
  QueryResult r;
  const int n = st.ColumnCount();
  for (int i = 0; i < n; ++i) r.columns.push_back(QueryColumn{st.ColumnName(i), FieldType::ftUnknown, 0});
  while (st.Step()) {
    std::vector<Value> row;
    row.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) row.push_back(st.Column(i));
    r.rows.push_back(std::move(row));
  }
  return r;
}

}  // namespace rv::db
