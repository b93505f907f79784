/*
 * Converts font styles to and from text, and copies and compares fonts.
 */
#include "output/pagemodel/NgFont.h"

#include "output/pagemodel/NgEnums.h"
#include "platform/text/AsciiCase.h"

namespace rv {

std::string FontStyleToText(TNgFontStyles style) { return SetToText(EnumInfoOf<TFontStyle>(), style); }

TNgFontStyles TextToFontStyle(const std::string& text) {
  // The mask keeps the four style bits; bold with underline is 1 + 4 = 5.
  return static_cast<TNgFontStyles>(TextToSet(EnumInfoOf<TFontStyle>(), text) & 0x0F);
}

// The target's layout metrics stay as they were.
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

}  // namespace rv
