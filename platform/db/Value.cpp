/*
 * Converts between texts, loosely typed values and the form a field stores. CoerceValue branches
 * on the kind of the value it is given. Texts and bytes go straight to ValueFromText, and a number
 * bound for a field that is not numeric is written out as text first and then takes the same way,
 * so size cuts and parsing live in one place. What a field does not accept ends in Refuse, which
 * throws. ValueToText is the way back and uses the same stored number format.
 */
#include "platform/db/Value.h"

#include "platform/db/DbError.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

#include <cmath>
#include <limits>

namespace rv::db {

Value Value::Integer(std::int64_t v) {
  Value r;
  r.kind_ = Kind::kInteger;
  r.int_ = v;
  return r;
}

Value Value::Float(double v) {
  Value r;
  r.kind_ = Kind::kFloat;
  r.float_ = v;
  return r;
}

Value Value::Text(std::string text) {
  Value r;
  r.kind_ = Kind::kText;
  r.str_ = std::move(text);
  return r;
}

Value Value::Bytes(std::string bytes) {
  Value r;
  r.kind_ = Kind::kBytes;
  r.str_ = std::move(bytes);
  return r;
}

// The cast drops the fraction, so 2.9 gives 2, and it is defined only while the result fits 64
// bits. CoerceValue checks both points before it turns a float into an integer.
std::int64_t Value::AsInteger() const {
  if (kind_ == Kind::kInteger) return int_;
  if (kind_ == Kind::kFloat) return static_cast<std::int64_t>(float_);
  return 0;
}

double Value::AsFloat() const {
  if (kind_ == Kind::kFloat) return float_;
  if (kind_ == Kind::kInteger) return static_cast<double>(int_);
  return 0;
}

// Kinds are compared first, so Integer(1) and Float(1.0) differ. Two nulls are equal here, unlike
// in SQL.
bool Value::operator==(const Value& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::kNull:
      return true;
    case Kind::kInteger:
      return int_ == other.int_;
    case Kind::kFloat:
      return float_ == other.float_;
    default:
      return str_ == other.str_;
  }
}

namespace {

// The unsigned cast matters for Windows-1252: where char is signed, a letter such as 0xE9 would be
// negative and be trimmed as a blank.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

[[noreturn]] void Refuse(const FieldDesc& field, const std::string& text) {
  throw EDbConvertError("'" + text + "' is not a valid " + FieldTypeName(field.type) +
                        " value for field " + field.name);
}

// The text to show is passed separately, so that the message quotes the input as the caller gave
// it. Types without a case keep the full 64-bit range.
void CheckRange(const FieldDesc& field, std::int64_t v, const std::string& shown) {
  std::int64_t lo = std::numeric_limits<std::int64_t>::min();
  std::int64_t hi = std::numeric_limits<std::int64_t>::max();
  switch (field.type) {
    case FieldType::ftSmallInt:
      lo = -32768, hi = 32767;
      break;
    case FieldType::ftWord:
      lo = 0, hi = 65535;
      break;
    case FieldType::ftInteger:
    case FieldType::ftAutoInc:
      lo = std::numeric_limits<std::int32_t>::min();
      hi = std::numeric_limits<std::int32_t>::max();
      break;
    default:
      break;
  }
  if (v < lo || v > hi) Refuse(field, shown);
}

bool ParseBoolean(const std::string& text, bool& v) {
  // A case-insensitive beginning of "True" or "False", as the original
  // field classes accept.
  static const std::string kTrue = "TRUE", kFalse = "FALSE";
  std::string u = UpperCase(text);
  // An empty text is a beginning of both words and would otherwise pass as true.
  if (u.empty()) return false;
  if (u.size() <= kTrue.size() && kTrue.compare(0, u.size(), u) == 0) {
    v = true;
    return true;
  }
  if (u.size() <= kFalse.size() && kFalse.compare(0, u.size(), u) == 0) {
    v = false;
    return true;
  }
  return false;
}

// Scales to four decimals and back: 2.123456 becomes 21234.56, then 21235, then 2.1235. Under the
// default rounding mode nearbyint takes exact halves to the even neighbour.
double RoundCurrency(double v) { return std::nearbyint(v * 10000.0) / 10000.0; }

}  // namespace

Value ValueFromText(const FieldDesc& field, const std::string& text) {
  FieldType t = field.type;
  // Text types are handled before trimming and the blank test, so a blank text stays a text with
  // its spaces instead of becoming null.
  if (IsTextType(t)) {
    if (HasSize(t) && field.size > 0 && text.size() > static_cast<std::size_t>(field.size))
      return Value::Text(text.substr(0, static_cast<std::size_t>(field.size)));
    return Value::Text(text);
  }
  if (IsBinaryType(t)) {
    if (text.empty()) return Value();
    // Too long a value is refused here rather than cut as a string would be.
    if (t == FieldType::ftBytes && field.size > 0 &&
        text.size() > static_cast<std::size_t>(field.size))
      Refuse(field, text);
    return Value::Bytes(text);
  }
  std::string trimmed = Trim(text);
  if (trimmed.empty()) return Value();
  if (t == FieldType::ftBoolean) {
    bool b = false;
    if (!ParseBoolean(trimmed, b)) Refuse(field, text);
    return Value::Integer(b ? 1 : 0);
  }
  if (IsIntegerType(t)) {
    std::int64_t v = 0;
    if (!TryStrToInt64(trimmed, v)) Refuse(field, text);
    CheckRange(field, v, text);
    return Value::Integer(v);
  }
  if (IsFloatType(t)) {
    double v = 0;
    // The finite check keeps infinities and NaN out even if the parser accepts them.
    if (!TryStrToFloatTolerant(trimmed, v, StoredFormatSettings()) || !std::isfinite(v)) Refuse(field, text);
    return Value::Float(t == FieldType::ftCurrency ? RoundCurrency(v) : v);
  }
  Refuse(field, text);
}

Value CoerceValue(const FieldDesc& field, const Value& value) {
  FieldType t = field.type;
  switch (value.kind()) {
    case Value::Kind::kNull:
      return value;
    case Value::Kind::kText:
    case Value::Kind::kBytes:
      return ValueFromText(field, value.Str());
    case Value::Kind::kInteger:
      if (t == FieldType::ftBoolean) return Value::Integer(value.AsInteger() != 0 ? 1 : 0);
      if (IsIntegerType(t)) {
        CheckRange(field, value.AsInteger(), std::to_string(value.AsInteger()));
        return value;
      }
      // Going round through Float lets a currency field apply its rounding in one place.
      if (IsFloatType(t)) return CoerceValue(field, Value::Float(value.AsFloat()));
      // The digits are cut like any other text: 123456 in a string field of size 5 is stored as
      // "12345".
      return ValueFromText(field, std::to_string(value.AsInteger()));
    case Value::Kind::kFloat:
      if (IsFloatType(t))
        return Value::Float(t == FieldType::ftCurrency ? RoundCurrency(value.AsFloat())
                                                       : value.AsFloat());
      if (IsIntegerType(t)) {
        double f = value.AsFloat();
        // The bound lies just under 2^63, about 9.223e18, so the cast below cannot overflow. NaN
        // is refused too, as it differs from its own floor.
        if (f != std::floor(f) || std::fabs(f) > 9.2e18) Refuse(field, FloatToStr(f, StoredFormatSettings()));
        // The second pass applies the field's own limits, so 70000.0 is refused for an ftWord.
        return CoerceValue(field, Value::Integer(static_cast<std::int64_t>(f)));
      }
      return ValueFromText(field, FloatToStr(value.AsFloat(), StoredFormatSettings()));
  }
  return Value();
}

std::string ValueToText(FieldType type, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::kNull:
      return "";
    case Value::Kind::kText:
    case Value::Kind::kBytes:
      return value.Str();
    case Value::Kind::kInteger:
      // A Boolean is stored as the integer 0 or 1, so the field type has to tell it from a number.
      if (type == FieldType::ftBoolean) return value.AsInteger() != 0 ? "True" : "False";
      return std::to_string(value.AsInteger());
    case Value::Kind::kFloat:
      return FloatToStr(value.AsFloat(), StoredFormatSettings());
  }
  return "";
}

}  // namespace rv::db
