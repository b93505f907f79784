// The fonts of a PDF document: TrueType fonts with WinAnsiEncoding and the
// widths of codes 32 to 255, measured through the font service
// (platform/fonts) so that a PDF measures as the page model lays it out,
// and the face measured embedded as a subset (PdfFontSubset.h) so that a
// reader draws it where the widths say.  Also the text measuring that
// report output places its texts with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/pagemodel/NgFont.h"
#include "core/pagemodel/RVFontList.h"

namespace rv {

class TFontFace;

// The font name with every blank removed, then ",BoldItalic", ",Bold" or
// ",Italic" as the style bits say.
std::string PDFBaseFontName(const TRVFont& font);

// The face a font name is measured with: the face is the text before the
// first comma, bold when the rest holds "Bold", italic when it holds
// "Italic" (a name without a comma is the upright regular face).  A family
// that is not installed is measured with Arial's substitute, as the page
// model lays it out.
std::shared_ptr<const TFontFace> PDFMeasuredFace(const std::string& name);

// A face embedded as a subset: the tag before its name and the object
// holding its program.
struct TPDFEmbeddedFace {
  std::string Tag;
  std::int32_t FontFile = -1;
};

// Measures the font named (PDFMeasuredFace).  Fills the descriptor's
// dictionary lines and the lines of the widths array; firstChar and
// lastChar are 32 and 255.  With embedded, the descriptor's /FontName is
// the tagged name ("ABCDEF+Arial,Bold") and its /FontFile2 the program's
// object.
void BuildFontDescriptor(const std::string& name, std::vector<std::string>& descriptor,
                         std::vector<std::string>& widths, int& firstChar, int& lastChar,
                         const TPDFEmbeddedFace* embedded = nullptr);

// Units of the measuring routines.
enum TPDFUnits : unsigned char { puPixels = 0, puInches = 1, puPoints = 2 };

struct TPDFFontMetrics {
  double Height = 0;  // ascent + descent
  double Ascent = 0;
  double Descent = 0;  // positive, below the baseline
  double InternalLeading = 0;
  double ExternalLeading = 0;
};

// The font (name, size in points, bold and italic bits) measured at ten
// times its size on a display of 96 pixels per inch, divided by ten (and by
// the pixels per inch for inches, by them over 72 for points).
TPDFFontMetrics GetPDFFontMetrics(const TNgFont& font, TPDFUnits units);
double GetPDFTextWidth(const std::string& text, const TNgFont& font, TPDFUnits units);

// GetPDFTextWidth of one font for many texts: the face is looked up once.
class TPDFTextMeasurer {
public:
  TPDFTextMeasurer() = default;
  TPDFTextMeasurer(const TNgFont& font, TPDFUnits units);
  double Width(std::string_view text) const;

private:
  std::shared_ptr<const TFontFace> face_;
  int em_ = 1;
  double divisor_ = 1;
};

}  // namespace rv
