// The operators of the language on values, following Conversions.md.
#pragma once

#include "platform/script/Lexer.h"
#include "platform/script/Value.h"

namespace rv::script::ops {

Value Add(const Value& a, const Value& b);
Value Subtract(const Value& a, const Value& b);
Value Multiply(const Value& a, const Value& b);
Value Divide(const Value& a, const Value& b);
Value IntDivide(const Value& a, const Value& b);
Value Modulo(const Value& a, const Value& b);
Value Power(const Value& a, const Value& b);
Value Negate(const Value& a);
Value Concat(const Value& a, const Value& b, const FormatSettings& fs);
Value Not(const Value& a);
Value Logic(Tok op, const Value& a, const Value& b);  // And, Or, Xor
// A comparison (=, <>, <, >, <=, >=): Boolean, or Null when either side is Null.
Value Compare(Tok op, const Value& a, const Value& b);
// Equality as Select Case uses it: false when either side is Null.
bool Equal(const Value& a, const Value& b);
Value Is(const Value& a, const Value& b);
// The truth of a condition: Null counts as False.
inline bool Truth(const Value& v) {
  if (v.Kind() == VarKind::Boolean) return v.RawBool();
  if (v.IsNull()) return false;
  return v.ToBool();
}

}  // namespace rv::script::ops
