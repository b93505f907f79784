/*
 * Translates colour values to names and back through one table, with a number as the fall-back in
 * both directions, so text from ColorToString reads back through StringToColor as the same value.
 * System colours stay symbolic in that text; ColorToRGB turns them into plain values by looking up
 * their index in a second table.
 */
#include "core/base/Colors.h"

#include <cstdio>

#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {
namespace {

struct ColorName {
  TColor value;
  const char* name;
};

constexpr TColor Sys(int index) { return SystemColor(index); }

// Both lookups search from the top and take the first match. A value missing here still has a
// text: system index 25 has no entry, so it is written as "$FF000019".
const ColorName kColorNames[] = {
    {0x000000, "clBlack"},        {0x000080, "clMaroon"},     {0x008000, "clGreen"},
    {0x008080, "clOlive"},        {0x800000, "clNavy"},       {0x800080, "clPurple"},
    {0x808000, "clTeal"},         {0x808080, "clGray"},       {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},          {0x00FF00, "clLime"},       {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},         {0xFF00FF, "clFuchsia"},    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},        {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},        {0xA4A0A0, "clMedGray"},    {Sys(10), "clActiveBorder"},
    {Sys(2), "clActiveCaption"},  {Sys(12), "clAppWorkSpace"}, {Sys(1), "clBackground"},
    {Sys(15), "clBtnFace"},       {Sys(20), "clBtnHighlight"}, {Sys(16), "clBtnShadow"},
    {Sys(18), "clBtnText"},       {Sys(9), "clCaptionText"},  {clDefault, "clDefault"},
    {Sys(27), "clGradientActiveCaption"}, {Sys(28), "clGradientInactiveCaption"},
    {Sys(17), "clGrayText"},      {Sys(13), "clHighlight"},   {Sys(14), "clHighlightText"},
    {Sys(26), "clHotLight"},      {Sys(11), "clInactiveBorder"}, {Sys(3), "clInactiveCaption"},
    {Sys(19), "clInactiveCaptionText"}, {Sys(24), "clInfoBk"}, {Sys(23), "clInfoText"},
    {Sys(4), "clMenu"},           {Sys(30), "clMenuBar"},     {Sys(29), "clMenuHighlight"},
    {Sys(7), "clMenuText"},       {clNone, "clNone"},         {Sys(0), "clScrollBar"},
    {Sys(21), "cl3DDkShadow"},    {Sys(22), "cl3DLight"},     {Sys(5), "clWindow"},
    {Sys(6), "clWindowFrame"},    {Sys(8), "clWindowText"},
};

// The fixed values of the system colours, by index (the classic light
// scheme the stored sheets were designed against).
const TColor kSystemRGB[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
};

}  // namespace

std::string ColorToIdent(TColor color) {
  for (const auto& entry : kColorNames)
    if (entry.value == color) return entry.name;
  return {};
}

bool IdentToColor(std::string_view name, TColor& color) {
  for (const auto& entry : kColorNames)
    if (SameText(entry.name, name)) {
      color = entry.value;
      return true;
    }
  return false;
}

std::string ColorToString(TColor color) {
  std::string name = ColorToIdent(color);
  if (!name.empty()) return name;
  char buffer[16];
  // The cast keeps the bit pattern of the negative system colour values; 0x123456 becomes
  // "$00123456".
  std::snprintf(buffer, sizeof buffer, "$%.8X", static_cast<unsigned>(color));
  return buffer;
}

bool TryStrToColorValue(std::string_view text, TColor& value) {
  std::int32_t v = 0;
  // The parse goes to a local, so value is unchanged on failure.
  if (!TryStrToInt(text, v)) return false;
  value = v;
  return true;
}

TColor StringToColor(std::string_view text) {
  TColor value = 0;
  // Names are tried first; neither attempt touches value unless it succeeds.
  if (IdentToColor(text, value) || TryStrToColorValue(text, value)) return value;
  throw EColorError("'" + std::string(text) + "' is not a valid integer value");
}

TColor ColorToRGB(TColor color) {
  const auto u = static_cast<std::uint32_t>(color);
  // A high byte of 0xFF marks a system colour. clNone has 0x1F there and clDefault 0x20, so both
  // pass through.
  if ((u & 0xFF000000u) != 0xFF000000u) return color;
  const std::uint32_t index = u & 0xFFu;
  constexpr std::uint32_t count = sizeof kSystemRGB / sizeof kSystemRGB[0];
  // clBtnFace is 0xFF00000F: index 15, which gives 0xF0F0F0. An index past the table's end, from
  // 31 to 255, gives black instead of reading outside it.
  return index < count ? kSystemRGB[index] : clBlack;
}

}  // namespace rv
