// A prepared SQLite statement: bound parameters in, values out.  Text is
// converted between 1252 and UTF-8 here and nowhere else in the layer.
#pragma once

#include "platform/db/Value.h"

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rv::db {

class Statement {
public:
  // Prepares one statement (UTF-8 SQL); raises EDbError naming the SQL when
  // SQLite refuses it or when the text holds more than one statement.
  Statement(sqlite3* db, const std::string& sqlUtf8);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binds a value to the 1-based parameter: 1252 text as UTF-8, bytes as a
  // blob, numbers as numbers.
  void Bind(int index, const Value& value);
  void BindAll(const std::vector<Value>& values);
  // The same without copying the bytes: the values must stay unchanged
  // until the statement has run (Run resets it and drops the bindings).
  void BindAllUntilRun(const std::vector<Value>& values);
  // Runs to the next row: true with a row, false when done.  Raises EDbError
  // (EDbKeyViolation for a unique key) on failure.
  bool Step();
  // Runs a statement that returns no rows and resets it.
  void Run();
  void Reset();

  int ColumnCount() const;
  std::string ColumnName(int i) const;
  std::string ColumnDeclType(int i) const;  // '' for expressions
  // The column as a value by its storage class (TEXT converted to 1252).
  Value Column(int i) const;
  // The column read as a field of that type stores it.
  Value ColumnAs(int i, FieldType type) const;
  // Columns first, first + 1, ... read as ColumnAs reads them, one per
  // type, into out (emptied first); for whole records.
  void RowAs(int first, const std::vector<FieldType>& types, std::vector<Value>& out) const;
  std::int64_t ColumnInt(int i) const;
  std::string ColumnText(int i) const;  // converted to 1252

  bool ReadOnly() const;
  sqlite3_stmt* Handle() { return stmt_; }

private:
  [[noreturn]] void Fail(int rc) const;
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::string sql_;
  bool static_ = false;
};

// Raises EDbError for an SQLite result code with the connection's message.
[[noreturn]] void ThrowSqlite(sqlite3* db, int rc, const std::string& context);

}  // namespace rv::db
