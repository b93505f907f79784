/*
 * Turns fonts into the numbers a PDF needs: descriptor lines, a widths array, and text sizes in
 * pixels, inches or points. The descriptor side works from a name such as "Arial,Bold", which
 * PDFBaseFontName composes and PDFMeasuredFace splits again at the comma. The measuring side takes
 * the face from the font's own name and style bits, measures at ten times the pixel size and
 * divides by UnitDivisor. Both sides get their face through FontFaceOrFallback.
 */
#include "output/pdf/PdfFonts.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/fonts/FontMetrics.h"

namespace rv {

namespace {

// The display every measurement is taken on.
constexpr int kDisplayPixelsPerInch = 96;
// GDI's cell height of the descriptor's font: the metrics come in
// thousandths of the cell (ascent + descent), as the descriptor gives them.
constexpr double kCellHeight = 1000;

int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

std::string WithoutBlanks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

TFontFaceRef FaceOf(const TNgFont& font) {
  return FontFaceOrFallback(font.Name, (font.Style & fsBold) != 0, (font.Style & fsItalic) != 0);
}

// Measures come in tenths of a pixel, so an inch is 960 of them and a point 960 / 72: a measure of
// 1920 is 192 pixels, 2 inches or 144 points.
double UnitDivisor(TPDFUnits units) {
  switch (units) {
    case puInches: return 10.0 * kDisplayPixelsPerInch;
    case puPoints: return 10.0 * kDisplayPixelsPerInch / 72.0;
    default: return 10.0;
  }
}

int TenTimesPixelHeight(const TNgFont& font) { return PixelHeightFor(font.Size * 10, kDisplayPixelsPerInch); }

}  // namespace

std::string PDFBaseFontName(const TRVFont& font) {
  std::string name = WithoutBlanks(font.Name);
  const bool bold = (font.Style & 1) != 0, italic = (font.Style & 2) != 0;
  if (bold && italic) name += ",BoldItalic";
  else if (bold) name += ",Bold";
  else if (italic) name += ",Italic";
  return name;
}

namespace {

// Searches from the comma on, so a family whose own name holds "Italic" is not taken for a slanted
// style.
bool NamesItalic(const std::string& name) {
  const auto comma = name.find(',');
  return comma != std::string::npos && name.find("Italic", comma) != std::string::npos;
}

}  // namespace

TFontFaceRef PDFMeasuredFace(const std::string& name) {
  const auto comma = name.find(',');
  const std::string face = comma == std::string::npos ? name : name.substr(0, comma);
  const bool bold = comma != std::string::npos && name.find("Bold", comma) != std::string::npos;
  return FontFaceOrFallback(face, bold, NamesItalic(name));
}

void BuildFontDescriptor(const std::string& name, std::vector<std::string>& descriptor,
                         std::vector<std::string>& widths, int& firstChar, int& lastChar,
                         const TPDFEmbeddedFace* embedded) {
  const bool italic = NamesItalic(name);
  const TFontFaceRef ref = PDFMeasuredFace(name);
  const TFontFaceInfo& info = ref->Info();
  const TPdfFontMetrics pdf = ref->PdfMetrics();

  // At least 1, because inCell divides by it. With an ascent of 1854 and a descent of 434 units
  // the cell is 2288, and the two become 810 and 190.
  const int cell = std::max(1, info.CellAscent + info.CellDescent);
  const auto inCell = [cell](double units) { return RoundToInt(units * kCellHeight / cell); };
  const int ascent = inCell(info.CellAscent);
  const int descent = inCell(info.CellDescent);
  // What the cell has beyond the em. In the same example an em of 2048 units becomes 895, which
  // leaves 810 + 190 - 895 = 105 here and 810 - 105 = 705 for /CapHeight.
  const int internalLeading = ascent + descent - inCell(info.UnitsPerEm);
  const int widest = *std::max_element(pdf.Widths.begin(), pdf.Widths.end());
  // The widths are thousandths of the em, so they go to font units first and then to thousandths
  // of the cell: 1000 becomes 895 in that example.
  const int maxCharWidth = inCell(widest * info.UnitsPerEm / 1000.0);
  // Fixed pitch: every printable ASCII code as wide as the blank.
  const bool fixedPitch = std::all_of(pdf.Widths.begin(), pdf.Widths.begin() + 95,
                                      [&](int w) { return w == pdf.Widths[0]; });
  int flags = 32;
  if (fixedPitch) flags += 1;
  if (italic) flags += 64;
  // An upright font has no slant; an italic one the angle its face gives
  // (a face without one leans like a typical italic).
  double angle = 0;
  if (italic) angle = info.ItalicAngle != 0 ? info.ItalicAngle : -12;

  descriptor = {"<<",
                "/Type /FontDescriptor",
                "/Flags " + std::to_string(flags),
                "/Ascent " + std::to_string(ascent),
                "/Descent " + std::to_string(-descent),
                "/ItalicAngle " + std::to_string(RoundToInt(angle)),
                "/StemV 0",
                "/FontBBox [0 0 " + std::to_string(maxCharWidth) + " " + std::to_string(ascent + descent) + "]",
                "/CapHeight " + std::to_string(ascent - internalLeading),
                "/FontName /" + (embedded ? embedded->Tag + "+" : std::string()) + WithoutBlanks(name)};
  if (embedded) descriptor.push_back("/FontFile2 " + std::to_string(embedded->FontFile) + " 0 R");
  descriptor.push_back(">>");

  firstChar = 32;
  lastChar = 255;
  widths.clear();
  std::string line = "[";
  // Index 0 is code 32. The first line takes 17 widths (k from 0 to 16), the next twelve 16 each,
  // and the last one 15 and the closing bracket: 224 in all.
  for (int k = 0; k <= lastChar - firstChar; ++k) {
    line += std::to_string(pdf.Widths[static_cast<std::size_t>(k)]) + " ";
    if (k > 0 && k % 16 == 0) {
      widths.push_back(line);
      line.clear();
    }
  }
  widths.push_back(line + "]");
}

TPDFFontMetrics GetPDFFontMetrics(const TNgFont& font, TPDFUnits units) {
  const TFontFaceRef face = FaceOf(font);
  const TFontFaceInfo& info = face->Info();
  const int em = TenTimesPixelHeight(font);
  const auto sized = face->AtPixelHeight(std::max(1, em));
  const double height = sized->Ascent + sized->Descent;
  // Brought to the same tenfold pixels as height, so that the two can be subtracted for
  // ExternalLeading. With em 160, a spacing of 2355 and 2048 units per em this is 184; a height of
  // 179 then leaves 5, or 0.5 pixels.
  const double lineSpacing = std::round(static_cast<double>(em) * info.LineSpacing / info.UnitsPerEm);
  const double divisor = UnitDivisor(units);
  TPDFFontMetrics m;
  m.Height = height / divisor;
  m.Ascent = sized->Ascent / divisor;
  m.Descent = sized->Descent / divisor;
  m.InternalLeading = (height - em) / divisor;
  m.ExternalLeading = std::max(0.0, lineSpacing - height) / divisor;
  return m;
}

double GetPDFTextWidth(const std::string& text, const TNgFont& font, TPDFUnits units) {
  return TPDFTextMeasurer(font, units).Width(text);
}

TPDFTextMeasurer::TPDFTextMeasurer(const TNgFont& font, TPDFUnits units)
    : face_(FaceOf(font)), em_(std::max(1, TenTimesPixelHeight(font))), divisor_(UnitDivisor(units)) {}

// A default-made measurer has no face: assign one made from a font before calling this.
double TPDFTextMeasurer::Width(std::string_view text) const {
  assert(face_ && "a measurer made from a font");
  return face_->TextWidth(text, em_) / divisor_;
}

}  // namespace rv
