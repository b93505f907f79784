/*
 * Maps the layer's field types to and from the column type text that SQLite keeps, and builds the
 * quoted names that go into SQL. One table of type names serves both directions, so a type written
 * by DeclaredType is read back by ParseDeclaredType as the same type. The type predicates sort the
 * types into text, integer, float and binary groups that do not overlap; ftUnknown belongs to
 * none. Names pass a character check before they are quoted, and a refused name raises EDbError.
 */
#include "platform/db/FieldTypes.h"

#include "platform/db/DbError.h"
#include "platform/text/AsciiCase.h"

#include <cctype>
#include <cstdlib>

namespace rv::db {

namespace {

// The declared word must be upper case, unique and without parentheses, because ParseDeclaredType
// compares it exactly with an upper-cased word.
struct TypeName {
  FieldType type;
  const char* declared;  // the word before any "(size)"
  const char* readable;
};

// TEXT affinity for the text types (the names contain CHAR or are TEXT),
// BLOB for the binary ones; the rest get INTEGER, REAL or NUMERIC affinity,
// which keeps numbers as numbers.
const TypeName kTypes[] = {
    {FieldType::ftString, "VARCHAR", "string"},
    {FieldType::ftWideString, "NVARCHAR", "wide string"},
    {FieldType::ftSmallInt, "SMALLINT", "small integer"},
    {FieldType::ftInteger, "INTEGER", "integer"},
    {FieldType::ftWord, "WORDINT", "word"},
    {FieldType::ftLargeInt, "BIGINT", "large integer"},
    {FieldType::ftAutoInc, "AUTOINC", "auto-increment"},
    {FieldType::ftBoolean, "BOOLEAN", "boolean"},
    {FieldType::ftFloat, "FLOAT", "float"},
    {FieldType::ftBCD, "DECIMAL", "BCD"},
    {FieldType::ftCurrency, "CURRENCY", "currency"},
    {FieldType::ftDate, "DATE", "date"},
    {FieldType::ftTime, "TIME", "time"},
    {FieldType::ftDateTime, "DATETIME", "date-time"},
    {FieldType::ftTimeStamp, "TIMESTAMP", "time stamp"},
    {FieldType::ftBytes, "BYTES_BLOB", "bytes"},
    {FieldType::ftMemo, "TEXT", "memo"},
    {FieldType::ftGraphic, "GRAPHIC_BLOB", "graphic"},
    {FieldType::ftBlob, "BLOB", "blob"},
    {FieldType::ftUnknown, "UNKNOWN", "unknown"},
};

std::string Upper(const std::string& s) {
  std::string r = s;
  // The cast matters: toupper is undefined for a negative char, which a byte above 0x7F can be.
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

}  // namespace

std::string DeclaredType(FieldType type, int size) {
  for (const TypeName& t : kTypes) {
    if (t.type == type) {
      std::string d = t.declared;
      // Other types drop their size here, so it reads back as 0: an ftInteger given size 4 is
      // declared as plain INTEGER.
      if (HasSize(type)) d += "(" + std::to_string(size) + ")";
      return d;
    }
  }
  return "UNKNOWN";
}

// Case and spaces before the parenthesis are ignored: "varchar (40)" is cut to "varchar ", trimmed
// and raised to VARCHAR, giving ftString with size 40.
FieldType ParseDeclaredType(const std::string& declared, int& size) {
  size = 0;
  std::string word = declared;
  std::size_t open = declared.find('(');
  if (open != std::string::npos) {
    word = declared.substr(0, open);
    // atoi stops at the closing parenthesis and gives 0 when no digits follow the opening one.
    size = std::atoi(declared.c_str() + open + 1);
  }
  while (!word.empty() && word.back() == ' ') word.pop_back();
  word = Upper(word);
  for (const TypeName& t : kTypes) {
    if (word == t.declared) return t.type;
  }
  return FieldType::ftUnknown;
}

const char* FieldTypeName(FieldType type) {
  for (const TypeName& t : kTypes) {
    if (t.type == type) return t.readable;
  }
  return "unknown";
}

bool IsTextType(FieldType type) {
  return type == FieldType::ftString || type == FieldType::ftWideString ||
         type == FieldType::ftMemo;
}

bool IsIntegerType(FieldType type) {
  switch (type) {
    case FieldType::ftSmallInt:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftLargeInt:
    case FieldType::ftAutoInc:
    case FieldType::ftBoolean:
      return true;
    default:
      return false;
  }
}

// Dates and times count as floats here, as do BCD and currency.
bool IsFloatType(FieldType type) {
  switch (type) {
    case FieldType::ftFloat:
    case FieldType::ftBCD:
    case FieldType::ftCurrency:
    case FieldType::ftDate:
    case FieldType::ftTime:
    case FieldType::ftDateTime:
    case FieldType::ftTimeStamp:
      return true;
    default:
      return false;
  }
}

bool IsBinaryType(FieldType type) {
  return type == FieldType::ftBytes || type == FieldType::ftGraphic ||
         type == FieldType::ftBlob;
}

bool HasSize(FieldType type) {
  return type == FieldType::ftString || type == FieldType::ftWideString ||
         type == FieldType::ftBytes;
}

// The first match wins; check for -1 before using the result as an index.
int TableDesc::IndexOfField(const std::string& fieldName) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (SameText(fields[i].name, fieldName)) return static_cast<int>(i);
  }
  return -1;
}

bool IsValidIdentifier(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    // isalpha and isalnum follow the C locale, so bytes from 0x80 up are refused separately; the
    // loop covers the first character again for this reason.
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 || !(std::isalnum(u) || c == '_')) return false;
  }
  return true;
}

void CheckIdentifier(const std::string& name, const char* what) {
  if (!IsValidIdentifier(name)) {
    throw EDbError(std::string("Invalid ") + what + " \"" + name +
                   "\": only letters, digits and underscores are allowed, "
                   "starting with a letter.");
  }
}

namespace {

bool IsSystemName(const std::string& name) {
  // The prefix is case-sensitive and needs at least one character after it: "_rvkey" passes, "_rv"
  // and "_RVkey" do not.
  if (name.size() <= 3 || name.size() > 128 || name.compare(0, 3, "_rv") != 0) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || !(std::isalnum(u) || c == '_')) return false;
  }
  return true;
}

}  // namespace

std::string QuoteIdentifier(const std::string& name, const char* what) {
  if (!IsSystemName(name)) CheckIdentifier(name, what);
  // No escaping is needed, since neither check lets a double quote through.
  return "\"" + name + "\"";
}

}  // namespace rv::db
