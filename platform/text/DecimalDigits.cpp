/*
 * Breaks a double into decimal digits and an exponent, and cuts those into integer and fraction
 * text. ToDecimal does all the rounding, on an 18-digit decimal text; IntegerDigits and
 * FractionDigits then only slice and pad its result.
 */
#include "platform/text/DecimalDigits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace rv::detail {

TDecimal ToDecimal(double value, int precision, int decimals) {
  TDecimal d;
  if (std::isnan(value)) {
    d.kind = TDecimal::Kind::NaN;
    return d;
  }
  d.negative = std::signbit(value);
  if (std::isinf(value)) {
    d.kind = TDecimal::Kind::Infinite;
    return d;
  }
  if (value == 0) {
    d.negative = false;
    return d;
  }
  if (precision < 1) precision = 1;
  if (precision > kMaxPrecision) precision = kMaxPrecision;

  // to_chars ignores the process locale, unlike printf.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                 kMaxPrecision - 1);
  const std::string_view text(buf, res.ptr - buf);  // "d.ddddde+XX"
  const auto e = text.find('e');
  std::string all;
  all += text[0];
  all.append(text.substr(2, e - 2));
  // The text has one digit before the point and TDecimal none, hence + 1: 123.45 is written with
  // e+02 and gets exponent 3.
  d.exponent = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;

  long keep = precision;
  // Digits up to the last allowed decimal: exponent 3 with one decimal keeps 4. A keep of 0 can
  // still round up, as 0.07 to one decimal becomes 0.1; below 0 nothing can.
  if (static_cast<long>(d.exponent) + decimals < keep) keep = static_cast<long>(d.exponent) + decimals;
  if (keep < 0) {
    d.negative = false;
    d.exponent = 0;
    return d;
  }
  std::string digits = all.substr(0, static_cast<std::size_t>(keep));
  if (static_cast<std::size_t>(keep) < all.size() && all[keep] >= '5') {
    // Carry from the last kept digit; a run of nines becomes "1" one place up.
    long i = keep - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      // 9.99 to one decimal keeps "99", which turns to "00" and then "100" with exponent 2, that
      // is 10.
      digits.insert(digits.begin(), '1');
      ++d.exponent;
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.empty()) {
    d.negative = false;
    d.exponent = 0;
  }
  d.digits = digits;
  return d;
}

// Digits "15" with exponent 4 give "1500".
std::string IntegerDigits(const TDecimal& d) {
  if (d.digits.empty() || d.exponent <= 0) return {};
  std::string out = d.digits.substr(0, static_cast<std::size_t>(d.exponent));
  out.append(static_cast<std::size_t>(d.exponent) - out.size(), '0');
  return out;
}

// Cuts without rounding, so d should already be rounded to count decimals. Digits "7" with
// exponent -1 and count 3 give "070".
std::string FractionDigits(const TDecimal& d, int count) {
  std::string out;
  if (count <= 0) return out;
  if (!d.digits.empty()) {
    if (d.exponent < 0) out.append(static_cast<std::size_t>(-d.exponent), '0');
    if (static_cast<long>(d.digits.size()) > d.exponent)
      out += d.digits.substr(d.exponent > 0 ? static_cast<std::size_t>(d.exponent) : 0);
  }
  out.resize(static_cast<std::size_t>(count), '0');
  return out;
}

}  // namespace rv::detail
