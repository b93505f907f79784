#include "output/pagemodel/PdfNumbers.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace rv {

std::string FormatTruncated(int decimals, double value) {
  if (decimals < 0 || decimals > 9)
    throw std::invalid_argument("FormatTruncated: decimals must be 0 to 9");
  // Truncates the exact product of the value and the power of ten: the
  // rounded product alone can land on a whole number the exact one falls
  // short of (0.216 is stored as 0.21599..., whose 3 decimals are 0.215).
  double factor = std::pow(10.0, decimals);
  double product = value * factor;
  double scaled = std::trunc(product);
  if (scaled == product && std::isfinite(product)) {
    double residual = std::fma(value, factor, -product);
    if (product > 0 && residual < 0) scaled -= 1;
    else if (product < 0 && residual > 0) scaled += 1;
  }
  // Clamped in 64 bits so that a large value cannot wrap.
  std::int64_t whole = 0;
  if (std::isnan(scaled)) whole = 0;
  else if (scaled >= 2147483647.0) whole = 2147483647;
  else if (scaled <= -2147483648.0) whole = -2147483648LL;
  else whole = static_cast<std::int64_t>(scaled);

  bool negative = whole < 0;
  std::string digits = std::to_string(negative ? -whole : whole);
  if (digits.size() <= static_cast<std::size_t>(decimals))
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  std::string integral = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
  std::string fraction = digits.substr(integral.size());
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string text = integral;
  if (!fraction.empty()) text += "." + fraction;
  return negative ? "-" + text : text;
}

std::string ColorToPDFRGB(TColor color) {
  return FormatTruncated(4, ColorRed(color) / 255.0) + " " +
         FormatTruncated(4, ColorGreen(color) / 255.0) + " " +
         FormatTruncated(4, ColorBlue(color) / 255.0);
}

}  // namespace rv
