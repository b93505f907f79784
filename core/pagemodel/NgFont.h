// The font record of text objects: name, size in points, style and colour,
// with the metrics that layout fills in when it prepares the font.
#pragma once

#include <cstdint>
#include <string>

#include "core/pagemodel/NgColor.h"
#include "platform/fonts/FontMetrics.h"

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

  // Filled in by Prepare.  Design units of the face:
  int CellAscent = 0;
  int CellDescent = 0;
  int LineSpacing = 0;
  int EmHeight = 0;
  // Points:
  double LineHeight = 0;  // Size * (CellAscent + CellDescent) / EmHeight
  double Ascent = 0;      // Size * CellAscent / EmHeight
  double SpaceWidth = 0;  // width of one blank
  // Per point of size; 0 unless underlined.  The position is negative below
  // the baseline.
  double UnderlineThickness = 0;
  double UnderlinePosition = 0;
  // The face the font draws and measures with (Arial's substitute when the
  // name is not installed).
  TFontFaceRef Face;

  // Finds the face and fills in the metrics, measuring at the resolution
  // given.  An unknown family falls back to Arial (traced once per family).  Raises
  // EFontError when an underlined font cannot be sized for its underline.
  void Prepare(int pixelsPerInch = 96);

  // Name, size, colour and style.
  void CopyFrom(const TNgFont& font);
  // Name equal ignoring case; size, colour and style equal.
  bool SameAs(const TNgFont& font) const;
};

}  // namespace rv
