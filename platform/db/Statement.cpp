/*
 * Wraps one prepared statement from compiling the SQL to destroying it: values are bound, Step
 * moves from row to row, the column readers copy the current row out, and Reset makes the
 * statement ready to run again. Text crosses between 1252 and UTF-8 on the way in and out, with
 * pure ASCII passed through unconverted. SQLite failures in preparing, binding and stepping meet
 * in ThrowSqlite, which picks the exception by the extended result code.
 */
#include "platform/db/Statement.h"

#include "platform/db/DbError.h"
#include "platform/text/CodePage.h"

#include <sqlite3.h>

namespace rv::db {

namespace {

// ASCII bytes are the same in 1252 and UTF-8, so such text needs no conversion. From $80 up they
// differ: é is $E9 in 1252 and $C3 $A9 in UTF-8.
bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// The extended code tells a unique or primary key violation from other constraint failures. The
// context follows in brackets, as in "no such table: x (SELECT * FROM x)".
void ThrowSqlite(sqlite3* db, int rc, const std::string& context) {
  std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int extended = db ? sqlite3_extended_errcode(db) : rc;
  std::string text = Utf8ToWin1252(message) + (context.empty() ? "" : " (" + context + ")");
  if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY)
    throw EDbKeyViolation("Key violation: " + text, extended);
  throw EDbError(text, extended);
}

Statement::Statement(sqlite3* db, const std::string& sqlUtf8) : db_(db), sql_(sqlUtf8) {
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, sqlUtf8.c_str(), static_cast<int>(sqlUtf8.size()), &stmt_, &tail);
  if (rc != SQLITE_OK) ThrowSqlite(db, rc, Utf8ToWin1252(sqlUtf8));
  // SQLite reports success with no statement for text that is blank or holds only comments.
  if (!stmt_) throw EDbError("Empty SQL statement");
  // The tail is what follows the first statement. "SELECT 1; " passes, while "SELECT 1; SELECT 2"
  // is refused at the second SELECT, and so is a comment after the semicolon.
  for (const char* p = tail; p && *p; ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
      // The destructor does not run when a constructor throws, so the statement is finalized here.
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
      throw EDbError("Only one SQL statement may be given: " + Utf8ToWin1252(sqlUtf8));
    }
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::Fail(int rc) const { ThrowSqlite(db_, rc, Utf8ToWin1252(sql_)); }

void Statement::Bind(int index, const Value& value) {
  int rc = SQLITE_OK;
  switch (value.kind()) {
    case Value::Kind::kNull:
      rc = sqlite3_bind_null(stmt_, index);
      break;
    case Value::Kind::kInteger:
      rc = sqlite3_bind_int64(stmt_, index, value.AsInteger());
      break;
    case Value::Kind::kFloat:
      rc = sqlite3_bind_double(stmt_, index, value.AsFloat());
      break;
    case Value::Kind::kText: {
      const std::string& text = value.Str();
      if (IsAscii(text)) {  // the common case needs no conversion and no copy
        rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(),
                                 static_ ? SQLITE_STATIC : SQLITE_TRANSIENT, SQLITE_UTF8);
      } else {
        // The converted text is a local that ends with this block, so SQLite has to copy it even
        // while static_ is set.
        std::string utf8 = Win1252ToUtf8(text);
        rc = sqlite3_bind_text64(stmt_, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      }
      break;
    }
    case Value::Kind::kBytes:
      rc = sqlite3_bind_blob64(stmt_, index, value.Str().data(), value.Str().size(),
                               static_ ? SQLITE_STATIC : SQLITE_TRANSIENT);
      break;
  }
  if (rc != SQLITE_OK) Fail(rc);
}

// values[0] goes to parameter 1. Parameters beyond the values keep what they had, null on a fresh
// or Reset statement; a value too many fails in Bind.
void Statement::BindAll(const std::vector<Value>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) Bind(static_cast<int>(i + 1), values[i]);
}

void Statement::BindAllUntilRun(const std::vector<Value>& values) {
  static_ = true;
  BindAll(values);
  static_ = false;
}

bool Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Resetting ends the failed run; the connection still holds the error, so Fail can read its
  // message afterwards.
  sqlite3_reset(stmt_);
  Fail(rc);
}

void Statement::Run() {
  while (Step()) {
  }
  Reset();
}

// sqlite3_reset alone keeps the bindings. Clearing them turns the parameters to null and lets go
// of the memory BindAllUntilRun pointed at.
void Statement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::ColumnName(int i) const {
  const char* n = sqlite3_column_name(stmt_, i);
  return n ? Utf8ToWin1252(n) : std::string();
}

std::string Statement::ColumnDeclType(int i) const {
  const char* t = sqlite3_column_decltype(stmt_, i);
  return t ? std::string(t) : std::string();
}

namespace {

std::string TextOf(const unsigned char* t, int n) {
  if (!t) return std::string();
  std::string_view utf8(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n));
  return IsAscii(utf8) ? std::string(utf8) : Utf8ToWin1252(utf8);
}

// A column's value by its storage class.  The caller holds the connection's
// mutex, which makes the column's sqlite3_value safe to read directly: one
// lock for the value instead of one for each sqlite3_column_* call.
Value ValueOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return Value::Integer(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return Value::Float(sqlite3_value_double(v));
    case SQLITE_TEXT: {
      const unsigned char* t = sqlite3_value_text(v);
      return Value::Text(TextOf(t, sqlite3_value_bytes(v)));
    }
    case SQLITE_BLOB: {
      const void* p = sqlite3_value_blob(v);
      int n = sqlite3_value_bytes(v);
      // SQLite gives a null pointer for an empty blob; it stays an empty value here, not a null.
      return Value::Bytes(p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n))
                            : std::string());
    }
    default:
      return Value();
  }
}

// A value read as a field of that type stores it.
Value AsFieldType(Value v, FieldType type) {
  if (v.IsNull()) return v;
  // Values written by the layer already have the field's form; anything
  // else (a value put there by other tools) is brought into it when it can
  // be and read as null when it cannot.
  if (IsTextType(type)) {
    if (v.kind() == Value::Kind::kText) return v;
    return Value::Text(ValueToText(type, v));
  }
  if (IsBinaryType(type)) {
    if (v.kind() == Value::Kind::kBytes) return v;
    return Value::Bytes(v.Str());
  }
  if (IsIntegerType(type) && v.kind() == Value::Kind::kInteger) return v;
  if (IsFloatType(type) && v.kind() == Value::Kind::kFloat) return v;
  if (IsFloatType(type) && v.kind() == Value::Kind::kInteger) return Value::Float(v.AsFloat());
  try {
    FieldDesc f;
    f.name = "value";
    f.type = type;
    return CoerceValue(f, v);
  } catch (const EDbError&) {
    return Value();
  }
}

// Holds the connection's mutex (none in single-thread builds).
class ConnectionLock {
public:
  explicit ConnectionLock(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }
  ~ConnectionLock() { sqlite3_mutex_leave(mutex_); }
  ConnectionLock(const ConnectionLock&) = delete;
  ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
  sqlite3_mutex* mutex_;
};

}  // namespace

Value Statement::Column(int i) const {
  ConnectionLock lock(db_);
  return ValueOf(sqlite3_column_value(stmt_, i));
}

Value Statement::ColumnAs(int i, FieldType type) const { return AsFieldType(Column(i), type); }

void Statement::RowAs(int first, const std::vector<FieldType>& types, std::vector<Value>& out) const {
  // One lock covers the whole row; the mutex is recursive, so sqlite3_column_value may enter it
  // again.
  ConnectionLock lock(db_);
  out.clear();
  out.reserve(types.size());
  for (std::size_t k = 0; k < types.size(); ++k)
    out.push_back(AsFieldType(ValueOf(sqlite3_column_value(stmt_, first + static_cast<int>(k))), types[k]));
}

std::int64_t Statement::ColumnInt(int i) const { return sqlite3_column_int64(stmt_, i); }

std::string Statement::ColumnText(int i) const {
  // Asking for the text converts a number in place; the byte count taken afterwards is that of the
  // text. A null column gives an empty string.
  const unsigned char* t = sqlite3_column_text(stmt_, i);
  return TextOf(t, sqlite3_column_bytes(stmt_, i));
}

bool Statement::ReadOnly() const { return sqlite3_stmt_readonly(stmt_) != 0; }

}  // namespace rv::db
