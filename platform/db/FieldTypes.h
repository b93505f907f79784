// Field types of the table layer and the description of a table.
//
// SQLite stores any value in any column, so the layer keeps the real type of
// every field in the column's declared type (visible in PRAGMA table_info)
// and enforces it on every write.  The declared names are chosen so that
// SQLite's type affinity never turns a text into a number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv::db {

enum class FieldType : std::uint8_t {
  ftUnknown,
  ftString,      // VARCHAR(size): text of at most size bytes (1252)
  ftWideString,  // NVARCHAR(size)
  ftSmallInt,    // 16-bit signed
  ftInteger,     // 32-bit signed
  ftWord,        // 16-bit unsigned
  ftLargeInt,    // 64-bit signed
  ftAutoInc,     // 32-bit, numbered on append when left empty
  ftBoolean,
  ftFloat,
  ftBCD,
  ftCurrency,    // float rounded to four decimals
  ftDate,
  ftTime,
  ftDateTime,
  ftTimeStamp,
  ftBytes,       // BYTES(size): raw bytes, at most size
  ftMemo,        // text without a size limit
  ftGraphic,     // picture bytes
  ftBlob,        // bytes
};

// The declared column type for a field ("VARCHAR(40)", "INTEGER", ...).
std::string DeclaredType(FieldType type, int size);
// Reads a declared column type back; size receives the number in
// parentheses (0 when none).  Unknown names give ftUnknown.
FieldType ParseDeclaredType(const std::string& declared, int& size);
// A readable name of the type, for messages.
const char* FieldTypeName(FieldType type);

bool IsTextType(FieldType type);     // string, wide string, memo
bool IsIntegerType(FieldType type);  // every whole-number type and boolean
bool IsFloatType(FieldType type);    // float, BCD, currency and the dates
bool IsBinaryType(FieldType type);   // bytes, graphic, blob
// Whether the size of a definition matters for the type (strings, bytes).
bool HasSize(FieldType type);

struct FieldDesc {
  std::string name;
  FieldType type = FieldType::ftUnknown;
  int size = 0;
  // The text given to a new record's field on append ('' for none).
  std::string defaultValue;
};

struct TableDesc {
  std::string name;
  std::vector<FieldDesc> fields;
  std::vector<std::string> keyFields;  // the unique, case-insensitive key
  std::string description;
  int major = 0;
  int minor = 0;

  // Index of the field, ignoring case; -1 when none.
  int IndexOfField(const std::string& fieldName) const;
};

// The table layer accepts as table and field names only what this pattern
// allows: a letter, then letters, digits and underscores, at most 128
// characters.  Everything else is refused before it reaches SQL.
bool IsValidIdentifier(const std::string& name);
// Raises EDbError naming what (for instance "table name") when the name is
// not a valid identifier.
void CheckIdentifier(const std::string& name, const char* what);
// The name in double quotes, ready for SQL: the one way a name enters SQL
// text.  A given name is checked first (CheckIdentifier); the names the
// table layer keeps for itself start with "_rv", which no given name can,
// and pass when the rest is letters, digits and underscores.  Either way
// nothing that can end the quotes or the statement gets through.
std::string QuoteIdentifier(const std::string& name, const char* what = "name");

// The column every table carries for its packed key.
inline constexpr const char* kKeyColumn = "_rvkey";

}  // namespace rv::db
