// Platform colour values (0x00BBGGRR, red in the low byte) and their names
// both ways, as component text, the page model and the views store them: a
// standard colour name where the value has one (clRed, clWindow, ...), else
// "$" and 8 hexadecimal digits.  System colours (clBtnFace, clInfoBk, ...)
// are 0xFF000000 plus the system colour index; ColorToRGB gives each a fixed
// value, since no program here has a system palette to ask.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rv {

using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor SystemColor(int index) {
  return static_cast<TColor>(0xFF000000u | static_cast<unsigned>(index));
}
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clInfoBk = SystemColor(24);

class EColorError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// The colour's name, or "$" and 8 hexadecimal digits.
std::string ColorToString(TColor color);
// Names ignore case; otherwise a decimal integer or "$" and hexadecimal
// digits.  Raises EColorError for anything else.
TColor StringToColor(std::string_view text);
// The name alone: "" for a value without one, and false for an unknown name.
std::string ColorToIdent(TColor color);
bool IdentToColor(std::string_view name, TColor& color);
// A decimal integer or "$"/"0x" and hexadecimal digits that fits in 32 bits
// (hexadecimal values above 0x7FFFFFFF wrap, as colour texts rely on).
// Returns false for anything else.
bool TryStrToColorValue(std::string_view text, TColor& value);
// The plain 0x00BBGGRR value: system colours at their fixed values
// (clBtnFace $F0F0F0, clInfoBk $E1FFFF, clWindow white, clWindowText
// black, ...); clNone and clDefault stay as they are.
TColor ColorToRGB(TColor color);

inline int ColorRed(TColor c) { return c & 0xFF; }
inline int ColorGreen(TColor c) { return (c >> 8) & 0xFF; }
inline int ColorBlue(TColor c) { return (c >> 16) & 0xFF; }

}  // namespace rv
