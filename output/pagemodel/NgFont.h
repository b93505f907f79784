// The font record of text objects: name, size in points, style and colour,
// with the metrics that layout fills in when it prepares the font.
#pragma once

#include <cstdint>
#include <string>

#include "output/pagemodel/NgColor.h"

namespace rv {

// Style bits of a font.
using TNgFontStyles = std::uint8_t;
constexpr TNgFontStyles fsBold = 1;
constexpr TNgFontStyles fsItalic = 2;
constexpr TNgFontStyles fsUnderline = 4;
constexpr TNgFontStyles fsStrikeOut = 8;

// "[fsBold,fsItalic]" in member order; "[]" for none.
std::string FontStyleToText(TNgFontStyles style);
// The inverse; brackets and blanks optional, an unknown name raises
// EPropertyError.
TNgFontStyles TextToFontStyle(const std::string& text);

struct TNgFont {
  std::string Name = "Arial";
  double Size = 12;  // points
  TNgFontStyles Style = 0;
  TColor Color = clBlack;

  // Metrics filled in when layout prepares the font (points; 0 until then).
  double LineHeight = 0;
  double Ascent = 0;
  double UnderlineThickness = 0;
  double UnderlinePosition = 0;
  double SpaceWidth = 0;

  // Name, size, colour and style.
  void CopyFrom(const TNgFont& font);
  // Name equal ignoring case; size, colour and style equal.
  bool SameAs(const TNgFont& font) const;
};

}  // namespace rv
