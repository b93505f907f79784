// One SQLite file opened for reading only, by its own name: data that
// arrives as a file of its own (an unpacked report, say) rather than as a
// folder's tables.  The connection gets the hardening of every connection
// of the layer and cannot write, so a file from elsewhere is never changed
// by reading it.
#pragma once

#include "platform/db/Database.h"

#include <string>
#include <vector>

struct sqlite3;

namespace rv::db {

class ReadOnlyFile {
public:
  // Raises EDbError naming the file when it is missing or SQLite cannot
  // open it.
  explicit ReadOnlyFile(const std::string& fileName);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // SQL written by the system, every value bound; the values come by their
  // storage class (text as 1252).  Raises EDbError naming the SQL.
  QueryResult Query(const std::string& sql, const std::vector<Value>& params = {});
  const std::string& FileName() const { return fileName_; }

private:
  std::string fileName_;
  sqlite3* db_ = nullptr;
};

}  // namespace rv::db
