#include "core/pagemodel/PdfNumbers.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace rv {

namespace {

// Appends whole / 10^decimals in its shortest plain form: at least one digit
// before the point, the fraction's trailing zeros (and then the point)
// dropped.  Built on the stack and appended at once.
void AppendScaled(std::string& text, std::int64_t whole, int decimals) {
  const bool negative = whole < 0;
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
  // The digits of |whole|, at least decimals + 1 of them, from the right.
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 || n <= decimals);
  int fractionStart = 0;  // index (from the right) of the first fraction digit kept
  while (fractionStart < decimals && digits[fractionStart] == '0') ++fractionStart;
  char out[32];
  int k = 0;
  if (negative) out[k++] = '-';
  for (int i = n - 1; i >= decimals; --i) out[k++] = digits[i];
  if (fractionStart < decimals) {
    out[k++] = '.';
    for (int i = decimals - 1; i >= fractionStart; --i) out[k++] = digits[i];
  }
  text.append(out, static_cast<std::size_t>(k));
}

}  // namespace

std::string FormatTruncated(int decimals, double value) {
  std::string text;
  AppendTruncated(text, decimals, value);
  return text;
}

void AppendTruncated(std::string& text, int decimals, double value) {
  if (decimals < 0 || decimals > 9)
    throw std::invalid_argument("FormatTruncated: decimals must be 0 to 9");
  // Exact powers of ten: PDF content writes several of these numbers per
  // text and line, so no pow() per call.
  static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  // Whole numbers (most coordinates) come out as they are.
  if (value > -2147483648.0 && value < 2147483647.0 && value == std::trunc(value)) {
    AppendScaled(text, static_cast<std::int64_t>(value), 0);
    return;
  }
  // Truncates the exact product of the value and the power of ten: the
  // rounded product alone can land on a whole number the exact one falls
  // short of (0.216 is stored as 0.21599..., whose 3 decimals are 0.215).
  const double factor = kPowers[decimals];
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

  AppendScaled(text, whole, decimals);
}

std::string ColorToPDFRGB(TColor color) {
  return FormatTruncated(4, ColorRed(color) / 255.0) + " " +
         FormatTruncated(4, ColorGreen(color) / 255.0) + " " +
         FormatTruncated(4, ColorBlue(color) / 255.0);
}

}  // namespace rv
