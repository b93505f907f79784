/*
 * Resolves a family name and style to a cached FreeType face and measures Windows-1252 text with
 * it, at a pixel height or in font units. FindFontFace goes through the single TFontService, which
 * asks fontconfig for a file and opens it; the resulting TFontFace then answers from design
 * metrics read at opening or from glyphs loaded on demand. One mutex in the service guards both
 * lookup maps, the FreeType objects and each face's size cache. It is not recursive, so a method
 * that holds it must not call another that takes it.
 */
#include "platform/fonts/FontMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <cassert>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/fonts/FontNames.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

namespace rv {

namespace {

// FT_Error_String gives null when FreeType was built without its error texts, so the number is
// reported instead.
std::string FreeTypeErrorText(FT_Error error) {
  const char* text = FT_Error_String(error);
  return text ? std::string("FreeType: ") + text : "FreeType error " + std::to_string(error);
}

// Halves round away from zero: 12.5 gives 13 and -12.5 gives -13.
int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// The process's one FreeType library and fontconfig configuration, opened on
// first use.  FreeType objects are not safe to share between threads, so
// every call into FreeType or fontconfig holds the service's lock.
class TFontService {
public:
  // Never torn down: faces handed out may be used until the very end of the
  // process.
  static TFontService& Get() {
    // The language makes this initialisation run once even when threads race. If the constructor
    // throws, the service counts as not yet created and the next call tries again.
    static TFontService* service = new TFontService;
    return *service;
  }

  std::mutex& Lock() { return lock_; }

  TFontFaceRef Find(std::string_view family, bool bold, bool italic);

private:
  TFontService();

  // The caller must already hold lock_, as Find does; Open doesn't take it itself.
  std::shared_ptr<TFontFace> Open(const std::string& file, int index);

  std::mutex lock_;
  FT_Library library_ = nullptr;
  FcConfig* config_ = nullptr;
  // Keyed by substituted name in lower case, bold and italic. A null value records a family that
  // was looked up and not found.
  std::map<std::tuple<std::string, bool, bool>, TFontFaceRef> byName_;
  // Keyed by file and face index, so several names or styles that resolve to the same file share
  // one face and its measured sizes.
  std::map<std::pair<std::string, int>, std::shared_ptr<TFontFace>> byFile_;
};

struct TFontFace::TState {
  FT_Face Face = nullptr;
  // Kept per pixel height.  A page with ever new sizes must not grow the
  // cache without end: when it is full it starts again (callers keep what
  // they hold).
  static constexpr std::size_t kMaxSizes = 256;
  // Read and changed only under the service's lock.
  mutable std::map<int, std::shared_ptr<const TFontSizeMetrics>> Sizes;
};

TFontFace::TFontFace(TFontFaceInfo info, std::unique_ptr<TState> state)
    : info_(std::move(info)), state_(std::move(state)) {}

// Faces stay in the service's cache for the life of the process.
TFontFace::~TFontFace() = default;

TFontService::TFontService() {
  if (FT_Error error = FT_Init_FreeType(&library_)) throw EFontError(FreeTypeErrorText(error));
  config_ = FcInitLoadConfigAndFonts();
  if (!config_) throw EFontError("fontconfig: the font configuration cannot be loaded");
}

namespace {

TFontFaceInfo ReadFaceInfo(FT_Face face, const std::string& file, int index) {
  TFontFaceInfo info;
  info.Family = face->family_name ? face->family_name : "";
  info.File = file;
  info.FaceIndex = index;
  info.Bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  info.Italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  // Bitmap-only faces report 0 units per em; the 1000 keeps the later divisions by UnitsPerEm
  // valid.
  info.UnitsPerEm = face->units_per_EM ? face->units_per_EM : 1000;
  info.XMin = static_cast<int>(face->bbox.xMin);
  info.YMin = static_cast<int>(face->bbox.yMin);
  info.XMax = static_cast<int>(face->bbox.xMax);
  info.YMax = static_cast<int>(face->bbox.yMax);
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  int ascender = hhea ? hhea->Ascender : face->ascender;
  int descender = hhea ? hhea->Descender : face->descender;
  int gap = hhea ? hhea->Line_Gap : 0;
  // The descender is normally negative, so subtracting it adds its depth: 1800 - (-400) + 100
  // gives 2300.
  info.LineSpacing = ascender - descender + gap;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks an absent OS/2 table with version 0xFFFF. The sCapHeight field exists only from
  // version 2 on.
  if (os2 && os2->version != 0xFFFF) {
    info.CellAscent = os2->usWinAscent;
    info.CellDescent = os2->usWinDescent;
    info.StrikeoutPosition = os2->yStrikeoutPosition;
    info.StrikeoutSize = os2->yStrikeoutSize;
    if (os2->version >= 2) info.CapHeight = os2->sCapHeight;
  } else {
    info.CellAscent = ascender;
    // CellDescent is kept positive downwards, like usWinDescent, hence the change of sign.
    info.CellDescent = -descender;
  }
  if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
    info.HasUnderline = true;
    info.UnderlinePosition = static_cast<int>(post->underlinePosition);
    info.UnderlineThickness = static_cast<int>(post->underlineThickness);
    // The table stores a 16.16 fixed-point number: -786432 / 65536 is -12 degrees.
    info.ItalicAngle = static_cast<double>(post->italicAngle) / 65536.0;
  }
  // Without a cap height from OS/2, the top of the unscaled "H" is taken, in font units like the
  // other fields. A face with no "H" keeps 0.
  if (info.CapHeight == 0) {
    FT_UInt glyph = FT_Get_Char_Index(face, 'H');
    if (glyph && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0)
      info.CapHeight = static_cast<int>(face->glyph->metrics.horiBearingY);
  }
  return info;
}

// Gives 0 when the face lacks the character; glyph 0 is the face's missing-glyph shape, so the
// width methods then measure that.
FT_UInt GlyphOf(FT_Face face, unsigned char code) {
  return FT_Get_Char_Index(face, Win1252ToCodePoint(code));
}

}  // namespace

std::shared_ptr<TFontFace> TFontService::Open(const std::string& file, int index) {
  auto key = std::make_pair(file, index);
  if (auto it = byFile_.find(key); it != byFile_.end()) return it->second;
  auto state = std::make_unique<TFontFace::TState>();
  if (FT_Error error = FT_New_Face(library_, file.c_str(), index, &state->Face))
    throw EFontError(FreeTypeErrorText(error) + " (" + file + ")");
  // Selected before ReadFaceInfo, which looks up "H", and used by every later GlyphOf lookup,
  // since both pass Unicode code points.
  FT_Select_Charmap(state->Face, FT_ENCODING_UNICODE);
  TFontFaceInfo info = ReadFaceInfo(state->Face, file, index);
  // The constructor is private and open to this class as a friend, which make_shared could not
  // use.
  std::shared_ptr<TFontFace> face(new TFontFace(std::move(info), std::move(state)));
  byFile_.emplace(key, face);
  return face;
}

TFontFaceRef TFontService::Find(std::string_view family, bool bold, bool italic) {
  const std::string name = SubstituteFontName(family);
  std::lock_guard<std::mutex> hold(lock_);
  auto key = std::make_tuple(LowerCase(name), bold, italic);
  if (auto it = byName_.find(key); it != byName_.end()) return it->second;

  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // fontconfig expects both substitutions, the configuration's rules first and then the defaults,
  // before FcFontMatch.
  FcConfigSubstitute(config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config_, pattern, &result);
  FcPatternDestroy(pattern);

  // fontconfig always answers with some font; only a face of the family
  // asked for counts as found, so that the caller can fall back.
  std::string file;
  int index = 0;
  bool found = false;
  if (match) {
    FcChar8* text = nullptr;
    // A font may carry several family names, for instance in different languages; a match with any
    // of them, ignoring case, is enough.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &text) == FcResultMatch; ++i)
      if (SameText(reinterpret_cast<const char*>(text), name)) found = true;
    // The string belongs to the match pattern, so it is copied into file before the pattern is
    // destroyed.
    if (found && FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch)
      file = reinterpret_cast<const char*>(text);
    else
      found = false;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    FcPatternDestroy(match);
  }
  // Runs under the lock taken above. If Open throws, nothing is stored under the name and the next
  // request tries the file again.
  TFontFaceRef face = found ? Open(file, index) : nullptr;
  byName_.emplace(key, face);
  return face;
}

std::shared_ptr<const TFontSizeMetrics> TFontFace::AtPixelHeight(int pixelHeight) const {
  assert(pixelHeight >= 1);
  // Held through the whole measurement, because a face has one current size and one glyph slot,
  // which another thread's call would overwrite.
  std::lock_guard<std::mutex> hold(TFontService::Get().Lock());
  if (auto it = state_->Sizes.find(pixelHeight); it != state_->Sizes.end()) return it->second;
  // FreeType quietly measures larger ems at its own limit; a wrong width
  // is worse than a clear error.
  if (pixelHeight > kMaxPixelHeight)
    throw EFontError("FreeType: a font " + std::to_string(pixelHeight) + " pixels high is larger than " +
                     std::to_string(kMaxPixelHeight) + " pixels");
  FT_Face face = state_->Face;
  if (FT_Error error = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)))
    throw EFontError(FreeTypeErrorText(error));
  auto metrics = std::make_shared<TFontSizeMetrics>();
  metrics->PixelHeight = pixelHeight;
  const double scale = static_cast<double>(pixelHeight) / info_.UnitsPerEm;
  // With 2048 units per em at 16 pixels, a cell ascent of 1854 gives 14.48, so 14, and a descent
  // of 434 gives 3.39, so 3.
  metrics->Ascent = RoundToInt(info_.CellAscent * scale);
  metrics->Descent = RoundToInt(info_.CellDescent * scale);
  for (int code = 0; code < 256; ++code) {
    FT_UInt glyph = GlyphOf(face, static_cast<unsigned char>(code));
    // Control codes, and glyphs that fail to load, keep the zero advance and top they were created
    // with.
    if (code < 32 || FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) continue;
    // Advances come in 1/64 pixel; adding 32 before the shift rounds to the nearest pixel: 480 is
    // 7.5 pixels and gives 512 >> 6 = 8.
    metrics->Advance[code] = static_cast<std::int32_t>((face->glyph->advance.x + 32) >> 6);
    metrics->GlyphTop[code] = static_cast<float>(face->glyph->metrics.horiBearingY) / 64.0f;
  }
  // The 257th size empties the map and is then its only entry.
  if (state_->Sizes.size() >= TState::kMaxSizes) state_->Sizes.clear();
  state_->Sizes.emplace(pixelHeight, metrics);
  return metrics;
}

// Takes no lock of its own: AtPixelHeight locks and releases, and the shared pointer keeps the
// metrics alive even if the cache is emptied meanwhile. The char is made unsigned so that codes
// from 128 up don't index below zero.
int TFontFace::TextWidth(std::string_view text, int pixelHeight) const {
  auto m = AtPixelHeight(pixelHeight);
  int width = 0;
  for (char c : text) width += m->Advance[static_cast<unsigned char>(c)];
  return width;
}

std::array<int, 224> TFontFace::PdfWidths() const {
  std::lock_guard<std::mutex> hold(TFontService::Get().Lock());
  std::array<int, 224> widths{};
  for (int code = 32; code < 256; ++code) {
    FT_Fixed advance = 0;
    FT_UInt glyph = GlyphOf(state_->Face, static_cast<unsigned char>(code));
    // Unscaled advances are in font units and don't depend on the size last set on the face: 1139
    // of 2048 units gives 556. A failure leaves 0.
    if (FT_Get_Advance(state_->Face, glyph, FT_LOAD_NO_SCALE, &advance) == 0)
      widths[code - 32] = RoundToInt(static_cast<double>(advance) * 1000.0 / info_.UnitsPerEm);
  }
  return widths;
}

// Must not hold the service's lock, since PdfWidths takes it. Reading info_ needs none, as it
// isn't changed after construction.
TPdfFontMetrics TFontFace::PdfMetrics() const {
  const auto thousandths = [this](int units) { return RoundToInt(units * 1000.0 / info_.UnitsPerEm); };
  TPdfFontMetrics m;
  m.Ascent = thousandths(info_.CellAscent);
  // PDF counts the descent as negative below the baseline: 434 of 2048 units becomes -212.
  m.Descent = -thousandths(info_.CellDescent);
  m.CapHeight = thousandths(info_.CapHeight);
  m.ItalicAngle = info_.ItalicAngle;
  m.XMin = thousandths(info_.XMin);
  m.YMin = thousandths(info_.YMin);
  m.XMax = thousandths(info_.XMax);
  m.YMax = thousandths(info_.YMax);
  m.Widths = PdfWidths();
  return m;
}

namespace {

// Receives FreeType's outline callbacks; user is the collector passed to FT_Outline_Decompose.
// Returning 0 lets the walk go on, as any other value would stop it. Control points are stored
// ahead of the end point, so a quad ends at X2, Y2 and a cubic at X3, Y3.
struct TOutlineCollector {
  std::vector<TOutlineStep> Steps;
  static float F(FT_Pos v) { return static_cast<float>(v); }
  static int Move(const FT_Vector* to, void* user) {
    static_cast<TOutlineCollector*>(user)->Steps.push_back({TOutlineStep::kMove, F(to->x), F(to->y)});
    return 0;
  }
  static int Line(const FT_Vector* to, void* user) {
    static_cast<TOutlineCollector*>(user)->Steps.push_back({TOutlineStep::kLine, F(to->x), F(to->y)});
    return 0;
  }
  static int Conic(const FT_Vector* c, const FT_Vector* to, void* user) {
    static_cast<TOutlineCollector*>(user)->Steps.push_back(
        {TOutlineStep::kQuad, F(c->x), F(c->y), F(to->x), F(to->y)});
    return 0;
  }
  static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    static_cast<TOutlineCollector*>(user)->Steps.push_back(
        {TOutlineStep::kCubic, F(c1->x), F(c1->y), F(c2->x), F(c2->y), F(to->x), F(to->y)});
    return 0;
  }
};

}  // namespace

std::vector<TOutlineStep> TFontFace::Outline(unsigned char code) const {
  std::lock_guard<std::mutex> hold(TFontService::Get().Lock());
  FT_Face face = state_->Face;
  FT_UInt glyph = GlyphOf(face, code);
  TOutlineCollector collector;
  // A bitmap glyph has no contours to walk, so it yields an empty list, as do control codes and
  // glyphs that fail to load.
  if (code < 32 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return collector.Steps;
  // Zeroing also clears shift and delta, so the points arrive in plain font units.
  FT_Outline_Funcs funcs{};
  funcs.move_to = &TOutlineCollector::Move;
  funcs.line_to = &TOutlineCollector::Line;
  funcs.conic_to = &TOutlineCollector::Conic;
  funcs.cubic_to = &TOutlineCollector::Cubic;
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &collector);
  return collector.Steps;
}

TFontFaceRef FindFontFace(std::string_view family, bool bold, bool italic) {
  return TFontService::Get().Find(family, bold, italic);
}

TFontFaceRef FontFaceOrFallback(std::string_view family, bool bold, bool italic, bool* fellBack) {
  if (fellBack) *fellBack = false;
  try {
    if (TFontFaceRef face = FindFontFace(family, bold, italic)) return face;
  } catch (const EFontError&) {
    // A file that cannot be opened is treated as a missing family.
  }
  // Reached both for a null face and for a file that failed to open. The second lookup stands
  // outside the try, so its error reaches the caller.
  if (fellBack) *fellBack = true;
  TFontFaceRef face = FindFontFace(kFallbackFontName, bold, italic);
  if (!face)
    throw EFontError("The font \"" + SubstituteFontName(kFallbackFontName) +
                     "\" that stands in for missing fonts is not installed");
  return face;
}

// 11 points at 96 pixels per inch is 14.67, so 15. Very small sizes can round to 0, which is below
// the minimum AtPixelHeight accepts.
int PixelHeightFor(double points, int pixelsPerInch) {
  return RoundToInt(points * pixelsPerInch / 72.0);
}

}  // namespace rv
