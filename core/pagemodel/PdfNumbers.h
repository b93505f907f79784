// Numbers and colours as PDF operands: truncated (never rounded) to a fixed
// number of decimals, "." as separator, no exponent.
#pragma once

#include <string>

#include "core/pagemodel/NgColor.h"

namespace rv {

// value * 10^decimals (the exact product) truncated toward zero to a whole number, divided again
// and written in the shortest plain decimal form.  The whole number is kept
// within the 32-bit signed range; values beyond it are clamped.  decimals is
// 0 to 9.
std::string FormatTruncated(int decimals, double value);
// The same text appended to text: content streams write many numbers a line.
void AppendTruncated(std::string& text, int decimals, double value);
inline double InchesToPoints(double inches) { return inches * 72; }
inline std::string FormatPoints(int decimals, double inches) {
  return FormatTruncated(decimals, InchesToPoints(inches));
}
// "r g b" of the colour, each component / 255 truncated to 4 decimals.
std::string ColorToPDFRGB(TColor color);

}  // namespace rv
