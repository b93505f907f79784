#include "core/pagemodel/NgFont.h"

#include <cmath>
#include <mutex>
#include <set>

#include "core/pagemodel/NgDebugTrace.h"
#include "core/pagemodel/NgEnums.h"
#include "platform/text/AsciiCase.h"

namespace rv {

std::string FontStyleToText(TNgFontStyles style) { return SetToText(EnumInfoOf<TFontStyle>(), style); }

TNgFontStyles TextToFontStyle(const std::string& text) {
  return static_cast<TNgFontStyles>(TextToSet(EnumInfoOf<TFontStyle>(), text) & 0x0F);
}

void TNgFont::CopyFrom(const TNgFont& font) {
  Name = font.Name;
  Size = font.Size;
  Color = font.Color;
  Style = font.Style;
}

bool TNgFont::SameAs(const TNgFont& font) const {
  return SameText(Name, font.Name) && Size == font.Size && Color == font.Color &&
         Style == font.Style;
}

namespace {

// Says once per process and family that it stands in for a missing one:
// every draw prepares its fonts again.
void TraceFallbackOnce(const std::string& name) {
  static std::mutex lock;
  static std::set<std::string> traced;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (!traced.insert(LowerCase(name)).second) return;
  }
  DebugTrace("TNgFont.Prepare: font \"" + name + "\" is not installed, Arial is used", kDefaultTraceThreshold);
}

}  // namespace

void TNgFont::Prepare(int pixelsPerInch) {
  Face.reset();
  bool fellBack = false;
  Face = FontFaceOrFallback(Name, (Style & fsBold) != 0, (Style & fsItalic) != 0, &fellBack);
  if (fellBack) TraceFallbackOnce(Name);
  const TFontFaceInfo& info = Face->Info();
  UnderlineThickness = 0;
  UnderlinePosition = 0;
  if ((Style & fsUnderline) && info.HasUnderline) {
    // As a display reports them for the face 1000 pixels high: whole
    // pixels, per 1000.  Sizing fails loudly, as the display would.
    Face->AtPixelHeight(1000);
    UnderlineThickness = std::round(info.UnderlineThickness * 1000.0 / info.UnitsPerEm) / 1000.0;
    UnderlinePosition = std::round(info.UnderlinePosition * 1000.0 / info.UnitsPerEm) / 1000.0;
  }
  CellAscent = info.CellAscent;
  CellDescent = info.CellDescent;
  LineSpacing = info.LineSpacing;
  EmHeight = info.UnitsPerEm;
  SpaceWidth = 0;
  const int pixels = PixelHeightFor(std::round(Size * 10), pixelsPerInch);
  if (pixels >= 1) SpaceWidth = Face->Advance(' ', pixels) * 72.0 / (pixelsPerInch * 10.0);
  LineHeight = Size * (CellAscent + CellDescent) / EmHeight;
  Ascent = Size * CellAscent / EmHeight;
}

}  // namespace rv
