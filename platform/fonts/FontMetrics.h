// Font measuring without a display: families are found through fontconfig,
// faces are read with FreeType.  Text layout of the page model, the PDF
// writer and the workbook layer all measure through this one service, so a
// caption measures the same everywhere on every machine that has the same
// font files.
//
// Characters are Windows-1252 codes; they are mapped to Unicode here.
// Pixel sizes are ems in device pixels: a font of P points at R pixels per
// inch is PixelHeightFor(P, R) pixels high, as a display would set it.
//
// Measuring a text, for instance 11-point Arial at 96 pixels per inch:
//   TFontFaceRef face = FontFaceOrFallback("Arial", false, false);
//   int pixels = face->TextWidth("Total", PixelHeightFor(11, 96));
// Points are pixels * 72 / 96; a finer width comes from measuring at ten
// times the size and dividing by ten, as text layout does.
//
// Everything here is safe on any thread.  FreeType and fontconfig are opened
// once per process on first use and every use of a face is serialised; what
// has been measured is kept (measuring again gives the same answer).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

// A font file that cannot be read or sized; the message is FreeType's text.
class EFontError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Design metrics of one face, in font units unless noted.
struct TFontFaceInfo {
  std::string Family;  // as the face names itself
  std::string File;
  int FaceIndex = 0;
  bool Bold = false;    // the face found is a bold one
  bool Italic = false;  // the face found is an italic or oblique one
  int UnitsPerEm = 1000;
  int CellAscent = 0;   // OS/2 usWinAscent (hhea ascender without OS/2)
  int CellDescent = 0;  // OS/2 usWinDescent (-hhea descender without OS/2)
  int LineSpacing = 0;  // hhea ascender - descender + line gap
  bool HasUnderline = false;  // the face has a post table
  int UnderlinePosition = 0;  // post table; negative below the baseline
  int UnderlineThickness = 0;
  int StrikeoutPosition = 0;  // OS/2
  int StrikeoutSize = 0;
  int CapHeight = 0;          // OS/2 sCapHeight, or the top of "H"
  double ItalicAngle = 0;     // degrees, post table (negative leans right)
  int XMin = 0, YMin = 0, XMax = 0, YMax = 0;  // face bounding box
};

// What one face measures at one pixel height, for all 256 codes.
struct TFontSizeMetrics {
  int PixelHeight = 0;
  int Ascent = 0;   // cell ascent in whole pixels
  int Descent = 0;  // cell descent in whole pixels
  std::array<std::int32_t, 256> Advance{};  // hinted advances, whole pixels
  std::array<float, 256> GlyphTop{};        // top of each glyph above the baseline, pixels
};

// What a PDF font descriptor and its widths array give, in thousandths of
// an em (Y up).
struct TPdfFontMetrics {
  int Ascent = 0;     // the cell ascent
  int Descent = 0;    // minus the cell descent
  int CapHeight = 0;
  double ItalicAngle = 0;  // degrees
  int XMin = 0, YMin = 0, XMax = 0, YMax = 0;  // the face's bounding box
  std::array<int, 224> Widths{};  // codes 32..255 (Windows-1252), unhinted
};

// One step of a glyph outline, in font units with Y growing upwards.
struct TOutlineStep {
  enum TKind : std::uint8_t { kMove, kLine, kQuad, kCubic };
  TKind Kind = kMove;
  float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;  // end point last in use
};

class TFontFace {
public:
  TFontFace(const TFontFace&) = delete;
  TFontFace& operator=(const TFontFace&) = delete;
  ~TFontFace();

  const TFontFaceInfo& Info() const { return info_; }
  // The largest em FreeType measures, pixels.
  static constexpr int kMaxPixelHeight = 0xFFFF;

  // The face's metrics at a pixel height (>= 1), measured on first use and
  // kept (a bounded number of sizes per face).  Raises EFontError when
  // FreeType cannot set that size or it is above kMaxPixelHeight.
  std::shared_ptr<const TFontSizeMetrics> AtPixelHeight(int pixelHeight) const;
  // Hinted advance of a code, whole pixels.
  int Advance(unsigned char code, int pixelHeight) const {
    return AtPixelHeight(pixelHeight)->Advance[code];
  }
  // Sum of the hinted advances of the codes.
  int TextWidth(std::string_view text, int pixelHeight) const;
  // Advance widths of codes 32..255 in thousandths of an em (unhinted), as
  // PDF font dictionaries give them.
  std::array<int, 224> PdfWidths() const;
  // The widths with the descriptor's metrics.
  TPdfFontMetrics PdfMetrics() const;
  // The glyph outline of a code (empty for a blank or a missing glyph).
  std::vector<TOutlineStep> Outline(unsigned char code) const;

private:
  friend class TFontService;
  struct TState;
  TFontFace(TFontFaceInfo info, std::unique_ptr<TState> state);

  TFontFaceInfo info_;
  std::unique_ptr<TState> state_;
};

using TFontFaceRef = std::shared_ptr<const TFontFace>;

// The face of a family (substituted through FontNames.h) in a style, or
// null when no installed family has that name.  The face found may lack the
// style (a family without a bold face gives its regular one).  Raises
// EFontError when the file fontconfig names cannot be opened.
TFontFaceRef FindFontFace(std::string_view family, bool bold, bool italic);

// The family's face, or Arial's substitute when the family is missing or
// its file cannot be opened.  Raises EFontError when not even the fallback
// can be opened.  fellBack tells whether the fallback was taken.
TFontFaceRef FontFaceOrFallback(std::string_view family, bool bold, bool italic,
                                bool* fellBack = nullptr);

// The pixel height of a size in points at a resolution: round(points * ppi / 72).
int PixelHeightFor(double points, int pixelsPerInch);

}  // namespace rv
