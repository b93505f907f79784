// Errors of the table layer.  Every failure of SQLite or of the layer's own
// checks reaches the caller as one of these, with a message that names the
// table or statement involved.
#pragma once

#include <stdexcept>
#include <string>

namespace rv::db {

class EDbError : public std::runtime_error {
public:
  explicit EDbError(const std::string& message, int sqliteCode = 0)
      : std::runtime_error(message), code_(sqliteCode) {}
  // The SQLite result code (primary or extended), 0 for the layer's own checks.
  int Code() const { return code_; }

private:
  int code_;
};

// A value that a field refuses (a text that is no number for a number field,
// bytes longer than a bytes field).  Callers decide what a refusal means:
// restructure skips the value, a cell text clears the field.
class EDbConvertError : public EDbError {
public:
  using EDbError::EDbError;
};

// A second record with the same key in a table whose key is unique.
class EDbKeyViolation : public EDbError {
public:
  using EDbError::EDbError;
};

// A table in the file that the layer did not make (or made in an older
// form): Database::UpgradeTable brings it to the current form.
class EDbNeedsUpgrade : public EDbError {
public:
  using EDbError::EDbError;
};

}  // namespace rv::db
