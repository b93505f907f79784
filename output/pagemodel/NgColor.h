// Platform colour values (0x00BBGGRR, red in the low byte) and their text
// forms as stored in sheet files: a standard colour name where the value has
// one (clRed, clWindow, ...), else "$" and 8 hexadecimal digits.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace rv {

using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

class EColorError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

std::string ColorToString(TColor color);
// Names ignore case; otherwise a decimal integer or "$" and hexadecimal
// digits.  Raises EColorError for anything else.
TColor StringToColor(const std::string& text);
// A decimal integer or "$"/"0x" and hexadecimal digits that fits in 32 bits
// (hexadecimal values above 0x7FFFFFFF wrap, as colour texts rely on).
// Returns false for anything else.
bool TryStrToColorValue(const std::string& text, TColor& value);

inline int ColorRed(TColor c) { return c & 0xFF; }
inline int ColorGreen(TColor c) { return (c >> 8) & 0xFF; }
inline int ColorBlue(TColor c) { return (c >> 16) & 0xFF; }
// "#" and two hexadecimal digits each of red, green and blue.
std::string ColorToHtml(TColor color);

}  // namespace rv
