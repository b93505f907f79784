// Internal to the text layer: a double as its decimal digits, rounded the
// way the number formats of this system round.  Not part of the layer's
// interface.
#pragma once

#include <string>

namespace rv::detail {

struct TDecimal {
  enum class Kind { Finite, Infinite, NaN };
  Kind kind = Kind::Finite;
  bool negative = false;
  // Significant digits without leading or trailing zeros; empty for zero.
  std::string digits;
  // The value is 0.d1d2d3... x 10^exponent (0 for zero).
  int exponent = 0;

  bool IsZero() const { return kind == Kind::Finite && digits.empty(); }
};

// The highest precision any format asks for.
constexpr int kMaxPrecision = 18;
constexpr int kNoDecimalLimit = 9999;

// The value's digits rounded to at most precision significant digits and at
// most decimals digits after the decimal point, whichever ends first.
//
// Rounding rule: the value is first written with 18 significant digits
// (correctly rounded from its binary form); that text is then rounded at the
// asked position with halves away from zero.  So 0.125 to two decimals is
// 0.13 and 2.5 to none is 3, while 1.005 (whose binary value lies below the
// half) gives 1.00.  A value that rounds to zero loses its sign.
TDecimal ToDecimal(double value, int precision, int decimals);

// Digits padded or cut: the integer part of d as text ("" when below 1).
std::string IntegerDigits(const TDecimal& d);
// The first count digits after the decimal point, padded with zeros.
std::string FractionDigits(const TDecimal& d, int count);

}  // namespace rv::detail
