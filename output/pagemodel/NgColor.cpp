#include "output/pagemodel/NgColor.h"

#include <cstdio>

#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {
namespace {

struct ColorName {
  TColor value;
  const char* name;
};

// System colours are 0xFF000000 plus the system colour index.
constexpr TColor Sys(int index) { return static_cast<TColor>(0xFF000000u | static_cast<unsigned>(index)); }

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

}  // namespace

std::string ColorToString(TColor color) {
  for (const auto& entry : kColorNames)
    if (entry.value == color) return entry.name;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "$%.8X", static_cast<unsigned>(color));
  return buffer;
}

bool TryStrToColorValue(const std::string& text, TColor& value) {
  std::int32_t v = 0;
  if (!TryStrToInt(text, v)) return false;
  value = v;
  return true;
}

TColor StringToColor(const std::string& text) {
  for (const auto& entry : kColorNames)
    if (SameText(entry.name, text)) return entry.value;
  TColor value = 0;
  if (!TryStrToColorValue(text, value))
    throw EColorError("'" + text + "' is not a valid integer value");
  return value;
}

std::string ColorToHtml(TColor color) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%.2X%.2X%.2X", ColorRed(color), ColorGreen(color),
                ColorBlue(color));
  return buffer;
}

}  // namespace rv
