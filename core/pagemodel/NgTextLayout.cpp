// Text layout: measuring characters through the font service, breaking the
// caption into lines, and the walk over placed characters that drawing and
// the PDF conversion's enumeration share.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "core/base/ListError.h"
#include "core/base/TextTrim.h"
#include "core/xml/XmlEntities.h"
#include "platform/text/AsciiCase.h"
#include "core/pagemodel/NgText.h"

namespace rv {

namespace {

// A font as a display measures it: at ten times its size, for widths finer
// than a pixel, and at its whole point size, for the screen's widths.
struct TMeasuringFont {
  TFontFaceRef Face;
  std::shared_ptr<const TFontSizeMetrics> Tenfold;
  std::shared_ptr<const TFontSizeMetrics> Whole;
};

TMeasuringFont MeasuringFontFor(const TNgFont& font, int pixelsPerInch) {
  TMeasuringFont m;
  m.Face = FontFaceOrFallback(font.Name, (font.Style & fsBold) != 0, (font.Style & fsItalic) != 0);
  const int tenfold = PixelHeightFor(font.Size * 10, pixelsPerInch);
  const int whole = PixelHeightFor(std::round(font.Size), pixelsPerInch);
  if (tenfold >= 1) m.Tenfold = m.Face->AtPixelHeight(tenfold);
  if (whole >= 1) m.Whole = m.Face->AtPixelHeight(whole);
  return m;
}

// Fills the widths and heights of one character; returns its line height.
double Measure(const TMeasuringFont& font, TNgCharInfo& info, int pixelsPerInch, bool artistic) {
  const unsigned char code = static_cast<unsigned char>(info.Char);
  const double tenth = 72.0 / (pixelsPerInch * 10.0);
  double lineHeight = 0;
  info.Width = info.Ascent = info.GlyphTop = info.ScreenWidth = 0;
  if (font.Tenfold) {
    const TFontSizeMetrics& m = *font.Tenfold;
    info.Width = m.Advance[code] * tenth;
    lineHeight = (m.Ascent + m.Descent) * tenth;
    info.Ascent = m.Ascent * tenth;
    info.GlyphTop = artistic ? m.GlyphTop[code] * tenth : info.Ascent;
  }
  if (font.Whole) info.ScreenWidth = font.Whole->Advance[code] * 72.0 / pixelsPerInch;
  return lineHeight;
}

// The font in effect at each character: its own, or the one before's.
std::vector<int> EffectiveFonts(const std::vector<TNgCharInfo>& chars) {
  std::vector<int> fonts(chars.size());
  int current = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i].FontIndex >= 0) current = chars[i].FontIndex;
    fonts[i] = current;
  }
  return fonts;
}

}  // namespace

const TNgTextLineInfo& TNgText::GetLine(int index) const {
  CheckListIndex(index, static_cast<std::size_t>(LineCount()));
  return lines_[static_cast<std::size_t>(index)];
}

double TNgText::MeasureChar(TNgCharInfo& info, int fontIndex, const TNgScreenResolution& resolution) const {
  const TNgFont& font = GetFont(info.FontIndex >= 0 ? info.FontIndex : fontIndex);
  return Measure(MeasuringFontFor(font, resolution.Y), info, resolution.Y,
                 TextType == TNgTextType::ttArtistic);
}

double TNgText::AdvanceOf(const TNgCharInfo& info) const {
  return ScreenWidths && info.Char != 'w' ? info.ScreenWidth : info.Width;
}

void TNgText::LayoutLines(const TNgScreenResolution& resolution) const {
  const int ppi = resolution.Y;
  const bool artistic = TextType == TNgTextType::ttArtistic;
  std::vector<TMeasuringFont> measuring;
  measuring.reserve(fonts_.size());
  for (const TNgFont& font : fonts_) measuring.push_back(MeasuringFontFor(font, ppi));
  // Characters measure in the font they are drawn in, also when a wrap
  // starts the scan again behind a font change.
  const std::vector<int> effective = EffectiveFonts(chars_);

  const double boxWidth = GetWidth() * 72;
  double s = 0, sb = 0, ww = 0;
  int v = 0, b = 0, ws = -1;
  bool wrapped = false;
  // The first character scanned for the current line: a break must lie on
  // the line itself.
  int lineStart = 0;
  lines_.clear();
  const auto startLine = [&](int first, int paragraph) {
    TNgTextLineInfo line;
    line.FirstChar = first;
    line.Paragraph = paragraph;
    line.Width = 0;
    line.MaxFontAscent = 0;
    lines_.push_back(line);
    s = 0;
  };
  startLine(0, 0);

  const int count = CharCount();
  for (int i = 0; i < count; ++i) {
    TNgCharInfo& c = chars_[static_cast<std::size_t>(i)];
    const double h = Measure(measuring[static_cast<std::size_t>(effective[static_cast<std::size_t>(i)])], c,
                             ppi, artistic);
    TNgTextLineInfo& line = lines_.back();
    if (c.Char == '\n') {
      c.Width = c.ScreenWidth = 0;
    } else if (c.Char == '\r') {
      c.Width = c.ScreenWidth = 0;
      line.LastChar = i - 1;
      line.Width = s;
      sb = 0;
      if (line.FirstChar >= line.LastChar) {
        // A line of at most one character takes the height of the line
        // before it, or of an "a" in the base font.
        if (lines_.size() == 1) {
          TNgCharInfo a;
          a.Char = 'a';
          line.LineHeight = Measure(measuring[0], a, ppi, artistic);
          line.Ascent = artistic ? a.GlyphTop : a.Ascent;
        } else {
          const TNgTextLineInfo& before = lines_[lines_.size() - 2];
          line.LineHeight = before.LineHeight;
          line.Ascent = before.Ascent;
        }
      }
      const int paragraph = line.Paragraph + 1;
      startLine(i + 1, paragraph);
      lineStart = i + 1;
    } else if (c.Char == ' ') {
      b = v;
      sb = s;
      ws = -1;
    } else {
      if (ws == -1) {
        ws = i;
        ww = 0;
      }
      if (wrapped) {
        line.FirstChar = i;
        wrapped = false;
      }
      v = i;
      line.LineHeight = std::max(line.LineHeight, h);
      line.MaxFontAscent = std::max(line.MaxFontAscent, c.Ascent);
      line.Ascent = std::max(line.Ascent, artistic && lines_.size() == 1 ? c.GlyphTop : c.Ascent);
    }
    // Blanks at the start of a wrapped line add nothing.
    if (!wrapped) {
      s += AdvanceOf(c);
      ww += AdvanceOf(c);
    }
    // Blanks that open a paragraph leave the last blank and the last
    // visible character behind in the paragraph before; breaking there
    // would scan that paragraph's end again.  A break at the blank must
    // follow something on this line, else the word breaks; a line of
    // blanks alone does not break.
    const bool atBlank = sb != 0 && b >= lineStart;
    if (WordWrap && s > boxWidth && (atBlank || v >= lineStart)) {
      TNgTextLineInfo& full = lines_.back();
      const int resumeAfter = atBlank ? b : v;
      full.LastChar = resumeAfter;
      full.Width = atBlank ? sb : ww;
      assert(resumeAfter >= lineStart);
      i = resumeAfter;
      lineStart = i + 1;
      sb = 0;
      wrapped = true;
      const int paragraph = full.Paragraph;
      startLine(-1, paragraph);
    }
  }
  lines_.back().LastChar = v;
  lines_.back().Width = s;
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
  const std::vector<int> effective = EffectiveFonts(chars_);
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
      const TNgCharInfo& info = chars_[static_cast<std::size_t>(i)];
      const int font = effective[static_cast<std::size_t>(i)];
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
