// One field value of the table layer and the conversions between values and
// their text form.  Text is Windows-1252; it becomes UTF-8 only inside
// SQLite.
#pragma once

#include "platform/db/FieldTypes.h"

#include <cstdint>
#include <string>

namespace rv::db {

class Value {
public:
  enum class Kind : std::uint8_t { kNull, kInteger, kFloat, kText, kBytes };

  Value() = default;
  static Value Integer(std::int64_t v);
  static Value Float(double v);
  static Value Text(std::string text);   // 1252 text
  static Value Bytes(std::string bytes);  // raw bytes

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::kNull; }
  // The number of an integer or float value (0 for null, texts are not read).
  std::int64_t AsInteger() const;
  double AsFloat() const;
  // The bytes of a text or bytes value ('' otherwise).
  const std::string& Str() const { return str_; }

  bool operator==(const Value& other) const;

private:
  Kind kind_ = Kind::kNull;
  std::int64_t int_ = 0;
  double float_ = 0;
  std::string str_;
};

// The value a field of the given description stores for a text, as the
// field's type demands: strings are cut to the field's size, numbers and
// dates (a day number) are read from the trimmed text with "." (or ",") as
// decimal mark, Booleans from a case-insensitive beginning of "True" or
// "False", bytes are taken as they stand.  A blank text gives null for every
// type but the text types.  Raises EDbConvertError when the field refuses
// the text.
Value ValueFromText(const FieldDesc& field, const std::string& text);

// Brings a value of any kind into the form the field stores (a number into
// a string field becomes its text, a text into a number field is read);
// raises EDbConvertError when the field refuses it.
Value CoerceValue(const FieldDesc& field, const Value& value);

// The text form of a stored value of a field of that type: whole numbers in
// decimal, floats and dates as FloatToStr (stored settings: "."), Booleans "True"/"False", texts
// and bytes as they are, null as ''.
std::string ValueToText(FieldType type, const Value& value);

}  // namespace rv::db
