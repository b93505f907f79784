// Text layout: measuring characters through the font service, breaking the
// caption into lines, and the walk over placed characters that drawing and
// the PDF conversion's enumeration share.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>

#include "core/base/ListError.h"
#include "core/base/TextTrim.h"
#include "core/xml/XmlEntities.h"
#include "platform/text/AsciiCase.h"
#include "core/pagemodel/NgText.h"

namespace rv {

namespace {

// The measures of a face at a resolution, shared by every text that uses
// them: layouts on worker threads look them up under the lock and read
// them unlocked, as they never change once published.
class TMeasuresCache {
public:
  static TMeasuresCache& Get() {
    static TMeasuresCache* cache = new TMeasuresCache;  // used until the process ends
    return *cache;
  }

  std::shared_ptr<const TNgFontMeasures> For(const TFontFaceRef& face, int tenfold, int whole,
                                             int pixelsPerInch) {
    const TKey key{face.get(), tenfold, whole, pixelsPerInch};
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (auto it = measures_.find(key); it != measures_.end()) return it->second;
    }
    // Measured outside the lock: the font service serialises its own work,
    // and two threads that race here fill equal tables.
    std::shared_ptr<const TNgFontMeasures> measures = Fill(*face, tenfold, whole, pixelsPerInch);
    std::lock_guard<std::mutex> hold(lock_);
    // Pages with ever new sizes must not grow the cache without end;
    // texts keep the measures they hold.
    if (measures_.size() >= kMaxEntries) measures_.clear();
    return measures_.emplace(key, std::move(measures)).first->second;
  }

private:
  // Faces live as long as the process, so their address names them.
  using TKey = std::tuple<const TFontFace*, int, int, int>;
  static constexpr std::size_t kMaxEntries = 1024;

  static std::shared_ptr<const TNgFontMeasures> Fill(const TFontFace& face, int tenfold, int whole,
                                                     int pixelsPerInch) {
    auto m = std::make_shared<TNgFontMeasures>();
    if (tenfold >= 1) {
      const TFontSizeMetrics& size = *face.AtPixelHeight(tenfold);
      const double tenth = 72.0 / (pixelsPerInch * 10.0);
      m->Ascent = size.Ascent * tenth;
      m->LineHeight = (size.Ascent + size.Descent) * tenth;
      for (std::size_t code = 0; code < 256; ++code) {
        m->Width[code] = size.Advance[code] * tenth;
        m->GlyphTop[code] = size.GlyphTop[code] * tenth;
      }
    }
    if (whole >= 1) {
      const TFontSizeMetrics& size = *face.AtPixelHeight(whole);
      for (std::size_t code = 0; code < 256; ++code)
        m->ScreenWidth[code] = size.Advance[code] * 72.0 / pixelsPerInch;
    }
    return m;
  }

  std::mutex lock_;
  std::map<TKey, std::shared_ptr<const TNgFontMeasures>> measures_;
};

std::shared_ptr<const TNgFontMeasures> MeasuresFor(const TNgFont& font, int pixelsPerInch) {
  const TFontFaceRef face =
      FontFaceOrFallback(font.Name, (font.Style & fsBold) != 0, (font.Style & fsItalic) != 0);
  return TMeasuresCache::Get().For(face, PixelHeightFor(font.Size * 10, pixelsPerInch),
                                   PixelHeightFor(std::round(font.Size), pixelsPerInch), pixelsPerInch);
}

// Fills the widths and heights of one character; returns its line height.
// For paragraph text a character's top is its font's ascent.
double Measure(const TNgFontMeasures& font, TNgCharInfo& info, bool artistic) {
  const unsigned char code = static_cast<unsigned char>(info.Char);
  info.Width = font.Width[code];
  info.ScreenWidth = font.ScreenWidth[code];
  info.Ascent = font.Ascent;
  info.GlyphTop = artistic ? font.GlyphTop[code] : font.Ascent;
  return font.LineHeight;
}

// A parsed character as layout measures it: line breaks have no width.
double MeasureParsed(const TNgFontMeasures& font, char ch, int fontIndex, bool artistic, TNgCharInfo& info) {
  info = TNgCharInfo{};
  info.Char = ch;
  info.FontIndex = fontIndex;
  const double h = Measure(font, info, artistic);
  if (ch == '\n' || ch == '\r') info.Width = info.ScreenWidth = 0;
  return h;
}

TNgTextLineInfo NewLine(int first, int paragraph) {
  TNgTextLineInfo line;
  line.FirstChar = first;
  line.Paragraph = paragraph;
  line.Width = 0;
  line.MaxFontAscent = 0;
  return line;
}

}  // namespace

const TNgTextLineInfo& TNgText::GetLine(int index) const {
  CheckListIndex(index, static_cast<std::size_t>(LineCount()));
  return lines_[static_cast<std::size_t>(index)];
}

double TNgText::MeasureChar(TNgCharInfo& info, int fontIndex, const TNgScreenResolution& resolution) const {
  const TNgFont& font = GetFont(info.FontIndex >= 0 ? info.FontIndex : fontIndex);
  return Measure(*MeasuresFor(font, resolution.Y), info, TextType == TNgTextType::ttArtistic);
}

void TNgText::PrepareMeasuring(int pixelsPerInch) const {
  if (measured_ && measuredPpi_ == pixelsPerInch && measuring_.size() == fonts_.size()) return;
  // Built aside, so that a font that cannot be measured leaves the last
  // layout's measures as they were.
  std::vector<std::shared_ptr<const TNgFontMeasures>> measuring;
  measuring.reserve(fonts_.size());
  for (const TNgFont& font : fonts_) measuring.push_back(MeasuresFor(font, pixelsPerInch));
  measuring_ = std::move(measuring);
  measuredPpi_ = pixelsPerInch;
  measured_ = true;
}

double TNgText::MeasuredChar(std::size_t index, TNgCharInfo& info) const {
  assert(index < chars_.size());
  const TParsedChar& parsed = chars_[index];
  if (!measured_) {
    info = TNgCharInfo{};
    info.Char = parsed.Char;
    info.FontIndex = parsed.FontIndex;
    return 0;
  }
  assert(static_cast<std::size_t>(parsed.Font) < measuring_.size());
  return MeasureParsed(*measuring_[static_cast<std::size_t>(parsed.Font)], parsed.Char, parsed.FontIndex,
                       measuredArtistic_, info);
}

void TNgText::LayoutLines(const TNgScreenResolution& resolution) const {
  const bool artistic = TextType == TNgTextType::ttArtistic;
  PrepareMeasuring(resolution.Y);
  measuredArtistic_ = artistic;

  // Read once: the scan's stores into the line list could alias them.
  const bool wordWrap = WordWrap, screenWidths = ScreenWidths;
  const double boxWidth = GetWidth() * 72;
  double s = 0, sb = 0, ww = 0;
  int v = 0, b = 0, ws = -1;
  bool wrapped = false;
  // The first character scanned for the current line: a break must lie on
  // the line itself.
  int lineStart = 0;
  lines_.clear();
  // The line being filled, kept apart from the list until it ends so that
  // the scan works on locals.
  TNgTextLineInfo line = NewLine(0, 0);
  bool firstLine = true;
  // The list gets a copy, so that the line being filled never has its
  // address taken and stays in registers.
  const auto startLine = [&](int first, int paragraph) {
    const TNgTextLineInfo full = line;
    lines_.push_back(full);
    line = NewLine(first, paragraph);
    s = 0;
    firstLine = false;
  };

  const TParsedChar* const chars = chars_.data();
  int font = -1;
  const TNgFontMeasures* measures = nullptr;
  // Characters measure in the font they are drawn in, also when a wrap
  // starts the scan again behind a font change.
  const auto measure = [&](int i, TNgCharInfo& c) {
    const TParsedChar& parsed = chars[i];
    if (parsed.Font != font) {
      font = parsed.Font;
      measures = measuring_[static_cast<std::size_t>(font)].get();
    }
    return MeasureParsed(*measures, parsed.Char, parsed.FontIndex, artistic, c);
  };
  const auto endsWord = [&](int i) {
    const char ch = chars[i].Char;
    return ch == ' ' || ch == '\r' || ch == '\n';
  };
  const int count = CharCount();
  for (int i = 0; i < count; ++i) {
    TNgCharInfo c;
    double h = measure(i, c);
    if (c.Char == '\n') {
      // Follows a carriage return: no width and no height of its own.
    } else if (c.Char == '\r') {
      line.LastChar = i - 1;
      line.Width = s;
      sb = 0;
      if (line.FirstChar >= line.LastChar) {
        // A line of at most one character takes the height of the line
        // before it, or of an "a" in the base font.
        if (firstLine) {
          TNgCharInfo a;
          a.Char = 'a';
          line.LineHeight = Measure(*measuring_[0], a, artistic);
          line.Ascent = artistic ? a.GlyphTop : a.Ascent;
        } else {
          line.LineHeight = lines_.back().LineHeight;
          line.Ascent = lines_.back().Ascent;
        }
      }
      startLine(i + 1, line.Paragraph + 1);
      lineStart = i + 1;
    } else if (c.Char == ' ') {
      b = v;
      sb = s;
      ws = -1;
      // Blanks at the start of a wrapped line add nothing.
      if (!wrapped) {
        const double advance = AdvanceOf(c, screenWidths);
        s += advance;
        ww += advance;
      }
    } else {
      if (ws == -1) {
        ws = i;
        ww = 0;
      }
      if (wrapped) {
        line.FirstChar = i;
        wrapped = false;
      }
      // The letters of a word in one run: each is the last visible one,
      // adds its width and may overflow the line, which the test below
      // breaks.
      for (;;) {
        v = i;
        line.LineHeight = std::max(line.LineHeight, h);
        line.MaxFontAscent = std::max(line.MaxFontAscent, c.Ascent);
        line.Ascent = std::max(line.Ascent, artistic && firstLine ? c.GlyphTop : c.Ascent);
        const double advance = AdvanceOf(c, screenWidths);
        s += advance;
        ww += advance;
        if ((wordWrap && s > boxWidth) || i + 1 == count || endsWord(i + 1)) break;
        ++i;
        h = measure(i, c);
      }
    }
    // Blanks that open a paragraph leave the last blank and the last
    // visible character behind in the paragraph before; breaking there
    // would scan that paragraph's end again.  A break at the blank must
    // follow something on this line, else the word breaks; a line of
    // blanks alone does not break.
    const bool atBlank = sb != 0 && b >= lineStart;
    if (wordWrap && s > boxWidth && (atBlank || v >= lineStart)) {
      const int resumeAfter = atBlank ? b : v;
      line.LastChar = resumeAfter;
      line.Width = atBlank ? sb : ww;
      assert(resumeAfter >= lineStart);
      i = resumeAfter;
      lineStart = i + 1;
      sb = 0;
      wrapped = true;
      startLine(-1, line.Paragraph);
    }
  }
  line.LastChar = v;
  line.Width = s;
  const TNgTextLineInfo last = line;
  lines_.push_back(last);
}

double TNgText::FirstBaseline() const {
  if (lines_.empty()) return 0;
  const double height = GetHeight() * 72;
  double total = 0;
  for (const TNgTextLineInfo& line : lines_) total += line.LineHeight;
  switch (VertAlignment) {
    case TVertAlignment::vaTop: return lines_[0].Ascent;
    case TVertAlignment::vaCenter: return lines_[0].Ascent + (height - total) / 2;
    case TVertAlignment::vaBottom: return lines_[0].Ascent + (height - total);
    case TVertAlignment::vaBaseline: break;
  }
  return 0;
}

void TNgText::WalkPlacedChars(bool withSpacing, const std::function<void(const TPlacedChar&)>& visit) const {
  const double width = GetWidth() * 72, height = GetHeight() * 72;
  const bool clip = Clipping() == TNgTextClipping::tcClip;
  double c = FirstBaseline();
  for (std::size_t n = 0; n < lines_.size(); ++n) {
    const TNgTextLineInfo& line = lines_[n];
    if (line.FirstChar == -1) continue;
    double x = 0;
    if (line.Width <= width) {
      const TAlignment alignment = GetParagraph(line.Paragraph).Alignment;
      if (alignment == TAlignment::taRightJustify) x = width - line.Width;
      else if (alignment == TAlignment::taCenter) x = (width - line.Width) / 2;
    }
    if (n > 0) c += LineSpacing * line.LineHeight;
    if (clip && c > height) break;
    for (int i = line.FirstChar; i <= line.LastChar && i < CharCount(); ++i) {
      TNgCharInfo info;
      MeasuredChar(static_cast<std::size_t>(i), info);
      const int font = chars_[static_cast<std::size_t>(i)].Font;
      if (clip && x > width) break;
      double advance = AdvanceOf(info);
      if (withSpacing) {
        const double space = fonts_[static_cast<std::size_t>(font)].SpaceWidth;
        advance = info.Char == ' ' ? space * WordSpacing - space * LetterSpacing
                                   : advance + space * LetterSpacing;
      }
      visit(TPlacedChar{info, font, x, x + advance, c});
      x += advance;
    }
  }
}

void TNgText::PrepareFonts(int pixelsPerInch) {
  for (TNgFont& font : fonts_) font.Prepare(pixelsPerInch);
}

void TNgText::EnumerateChars(const TCharCallback& callback, const TNgScreenResolution& resolution) {
  if (Trim(caption_).empty()) return;
  LayoutLines(resolution);
  PrepareFonts(resolution.Y);
  if (VertAlignment == TVertAlignment::vaBaseline) VertAlignment = TVertAlignment::vaTop;
  int previousFont = -1;
  WalkPlacedChars(false, [&](const TPlacedChar& placed) {
    // A character keeps its font only when the one before it was drawn in
    // the same one (a wrap may leave a font change behind on a blank).
    const bool keeps = placed.Info.FontIndex == -1 && placed.Font == previousFont;
    previousFont = placed.Font;
    if (callback)
      callback(placed.Info.Char, placed.X / 72 + Left, placed.Baseline / 72 + Top, keeps,
               fonts_[static_cast<std::size_t>(placed.Font)]);
  });
}

void TNgText::WriteHTML(std::vector<std::string>& lines) const {
  LayoutLines();
  const std::string text = Trim(XMLEscape(caption_));
  double top = Top;
  std::size_t start = 0, index = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    std::string style;
    if (!SameText(Font.Name, "Arial")) style += "font-family:" + Font.Name + ";";
    if (Font.Size != 10) style += "font-size:" + FormatFixed(1, Font.Size) + "pt;";
    style += "left:" + FormatFixed(3, Left) + "in;top:" + FormatFixed(3, top) + "in;";
    lines.push_back("<span class=\"ngText\" style=\"" + style + "\">" + text.substr(start, end - start) +
                    "</span>");
    if (index < lines_.size()) top += lines_[index].LineHeight * LineSpacing / 72;
    ++index;
    start = end + 1;
  }
}

}  // namespace rv
