// Text layout as lines of character indexes, measured through the font
// service at 96 pixels per inch with the Liberation fonts; the enumeration
// of placed characters for the PDF conversion and the HTML form.
#include <gtest/gtest.h>

#include <cmath>

#include "core/pagemodel/NgText.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

// Courier New (Liberation Mono) at 12 points: every character advances
// 600/1000 em = 7.2 points, at the exact and at the whole point size.
constexpr double kMono = 7.2;

struct LineSpan {
  int first, last, paragraph;
  bool operator==(const LineSpan&) const = default;
};

std::vector<LineSpan> Lines(const TNgText& text) {
  std::vector<LineSpan> lines;
  for (int i = 0; i < text.LineCount(); ++i)
    lines.push_back({text.GetLine(i).FirstChar, text.GetLine(i).LastChar, text.GetLine(i).Paragraph});
  return lines;
}

void PrintTo(const LineSpan& l, std::ostream* os) { *os << "(" << l.first << "," << l.last << " p" << l.paragraph << ")"; }

// A mono text in a box of the given width in characters (points / 7.2).
void MonoText(TNgText& text, const std::string& caption, double boxChars, bool wrap = true) {
  text.Font.Name = "Courier New";
  text.WordWrap = wrap;
  text.Left = 0;
  text.Right = boxChars * kMono / 72;
  text.SetCaption(caption);
  text.LayoutLines();
}

TEST(TextLayout, WrapsAtBlanksAsTheBoxAllows) {
  struct Case {
    const char* caption;
    double boxChars;
    std::vector<LineSpan> lines;
  } cases[] = {
      // "aaaa bbbb" just fits; "cccc" goes to the next line.
      {"aaaa bbbb cccc", 9.02, {{0, 8, 0}, {10, 13, 0}}},
      // Just narrower: every word on a line of its own.
      {"aaaa bbbb cccc", 8.98, {{0, 3, 0}, {5, 8, 0}, {10, 13, 0}}},
      // Wide enough for everything.
      {"aaaa bbbb cccc", 14.02, {{0, 13, 0}}},
      // A word wider than the box keeps its overflowing character; the line
      // after the last break never gets a character.
      {"abcdefgh", 3.5, {{0, 3, 0}, {4, 7, 0}, {-1, 7, 0}}},
      // Blanks at the start of a wrapped line are passed over.
      {"aaaa   bbbb", 5.5, {{0, 3, 0}, {7, 10, 0}}},
      // Paragraphs: a carriage return always starts a line.
      {"aa bb\rcc dd", 3.5, {{0, 1, 0}, {3, 4, 0}, {6, 7, 1}, {9, 10, 1}}},
      // Blanks opening a paragraph do not send the break back into the
      // paragraph before (which would count a paragraph that is not there);
      // the first word overflows with them.
      {"xx\r  yy zz", 3.5, {{0, 1, 0}, {3, 6, 1}, {8, 9, 1}}},
      {"xx\r      yy", 3.5, {{0, 1, 0}, {3, 9, 1}, {10, 10, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TNgText text;
    MonoText(text, c.caption, c.boxChars);
    EXPECT_EQ(Lines(text), c.lines);
  }
}

TEST(TextLayout, LineWidthsCountWhatTheLineHolds) {
  TNgText text;
  MonoText(text, "aaaa   bbbb", 5.5);
  // The first line ends at its last blank before the overflow; the wrapped
  // line does not count the blanks it starts with.
  EXPECT_DOUBLE_EQ(text.GetLine(0).Width, 5 * kMono);
  EXPECT_DOUBLE_EQ(text.GetLine(1).Width, 4 * kMono);
  MonoText(text, "aaaa bbbb", 20, false);
  EXPECT_DOUBLE_EQ(text.GetLine(0).Width, 9 * kMono);
}

TEST(TextLayout, OneCharacterLinesTakeTheHeightBefore) {
  TNgText plain;
  MonoText(plain, "a", 20, false);
  const double aHeight = plain.GetLine(0).LineHeight;
  ASSERT_GT(aHeight, 12);

  // A big single character on the first line takes the height of "a" in
  // the base font.
  TNgText first;
  MonoText(first, "\\s(30)x\r\\s(30)yy", 20, false);
  EXPECT_DOUBLE_EQ(first.GetLine(0).LineHeight, aHeight);
  EXPECT_GT(first.GetLine(1).LineHeight, 2 * aHeight);

  // Later, the height of the line before it.
  TNgText later;
  MonoText(later, "\\s(8)bb\r\\s(30)c\rdd", 20, false);
  ASSERT_EQ(later.LineCount(), 3);
  EXPECT_DOUBLE_EQ(later.GetLine(1).LineHeight, later.GetLine(0).LineHeight);
  EXPECT_LT(later.GetLine(0).LineHeight, aHeight);
  EXPECT_GT(later.GetLine(2).LineHeight, 2 * aHeight);  // "dd" keeps the 30-point font
}

TEST(TextLayout, ScreenWidthsExceptW) {
  TNgText text;
  text.Font.Size = 9.5;  // the whole point size differs from the exact one
  text.SetCaption("xxw");
  text.LayoutLines();
  const TNgCharInfo x = text.GetChar(0), w = text.GetChar(2);
  ASSERT_NE(x.Width, x.ScreenWidth);
  ASSERT_NE(w.Width, w.ScreenWidth);
  EXPECT_DOUBLE_EQ(text.GetLine(0).Width, 2 * x.Width + w.Width);
  text.ScreenWidths = true;
  text.LayoutLines();
  EXPECT_DOUBLE_EQ(text.GetLine(0).Width, 2 * x.ScreenWidth + w.Width);
  // Widths are the display's at ten times the size: whole pixels of 1/960
  // inch.
  EXPECT_NEAR(std::fmod(x.Width * 960 / 72, 1.0), 0, 1e-9);
}

// A text keeps the measures of its fonts between layouts: they must follow
// a change of resolution and of caption as a fresh text's would.
TEST(TextLayout, MeasuresFollowTheResolutionAndTheCaption) {
  const auto widths = [](const TNgText& text) {
    std::vector<double> v;
    for (int i = 0; i < text.CharCount(); ++i) v.push_back(text.GetChar(i).Width);
    v.push_back(text.GetLine(0).Width);
    return v;
  };
  const auto fresh = [&](const std::string& caption, int ppi) {
    TNgText text;
    text.SetCaption(caption);
    text.LayoutLines({ppi, ppi});
    return widths(text);
  };
  TNgText text;
  text.SetCaption("Wide\\n(Courier New)mono");
  EXPECT_EQ(text.GetChar(0).Width, -1);  // not laid out yet
  text.LayoutLines({96, 96});
  const std::vector<double> at96 = widths(text);
  text.LayoutLines({300, 300});
  EXPECT_EQ(widths(text), fresh("Wide\\n(Courier New)mono", 300));
  EXPECT_NE(widths(text), at96);
  text.LayoutLines({96, 96});
  EXPECT_EQ(widths(text), at96);
  text.SetCaption("Wide\\n(Times New Roman)mono");
  EXPECT_EQ(text.GetChar(5).Width, -1);
  text.LayoutLines({96, 96});
  EXPECT_EQ(widths(text), fresh("Wide\\n(Times New Roman)mono", 96));
  EXPECT_NE(widths(text), at96);
}

TEST(TextLayout, ArtisticTextPlacesTheFirstLineByGlyphTops) {
  TNgText artistic, paragraph;
  paragraph.TextType = TNgTextType::ttParagraph;
  for (TNgText* t : {&artistic, &paragraph}) {
    t->SetCaption("ace\rHigh");
    t->LayoutLines();
  }
  // Lower-case letters reach less high than the font's ascent.
  EXPECT_LT(artistic.GetLine(0).Ascent, paragraph.GetLine(0).Ascent * 0.7);
  EXPECT_DOUBLE_EQ(artistic.GetLine(0).MaxFontAscent, paragraph.GetLine(0).Ascent);
  // Later lines use the font's ascent either way.
  EXPECT_DOUBLE_EQ(artistic.GetLine(1).Ascent, paragraph.GetLine(1).Ascent);
}

// ---- enumeration for the PDF conversion ----

struct Placed {
  char ch;
  double x, y;
  bool keeps;
  std::string font;
  double size;
};

std::vector<Placed> Enumerate(TNgText& text) {
  std::vector<Placed> placed;
  text.EnumerateChars([&](char ch, double x, double y, bool keeps, const TNgFont& font) {
    placed.push_back({ch, x, y, keeps, font.Name, font.Size});
  });
  return placed;
}

TEST(TextEnumeration, StepsAlongTheBaselineAndCarriesFonts) {
  TNgText text;
  text.Left = 1;
  text.Top = 2;
  text.Right = 5;
  text.SetCaption("ab\\n(Courier New)\\s(10)cd\\n(Arial)\\s(12)e");
  text.LayoutLines();
  std::vector<TNgCharInfo> measured;
  for (int i = 0; i < text.CharCount(); ++i) measured.push_back(text.GetChar(i));
  std::vector<Placed> placed = Enumerate(text);
  ASSERT_EQ(placed.size(), 5u);
  EXPECT_EQ(text.VertAlignment, TVertAlignment::vaTop);  // the baseline text became top-aligned
  const double baseline = 2 + text.GetLine(0).Ascent / 72;
  double x = 1;
  const char* fonts[] = {"Arial", "Arial", "Courier New", "Courier New", "Arial"};
  const bool keeps[] = {false, true, false, true, false};
  for (std::size_t i = 0; i < placed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(placed[i].ch, "abcde"[i]);
    EXPECT_NEAR(placed[i].x, x, 1e-9);
    EXPECT_NEAR(placed[i].y, baseline, 1e-9);
    EXPECT_EQ(placed[i].keeps, keeps[i]);
    EXPECT_EQ(placed[i].font, fonts[i]);
    x += measured[i].Width / 72;
  }
  EXPECT_DOUBLE_EQ(placed[2].size, 10);
  EXPECT_NEAR(measured[2].Width, 6.0, 1e-9);  // mono at 10 points: 600/1000 em
}

TEST(TextEnumeration, AFontChangeOnABreakingBlankStillHolds) {
  // The bold command sits on the blank the line breaks at, which is not
  // placed: the next line still starts bold, and says it changes font.
  TNgText text;
  MonoText(text, "aaaa\\st(B) bbbb", 5.5);
  std::vector<Placed> placed = Enumerate(text);
  ASSERT_EQ(placed.size(), 8u);
  EXPECT_EQ(placed[4].ch, 'b');
  EXPECT_FALSE(placed[4].keeps);
  EXPECT_TRUE(placed[5].keeps);
  EXPECT_EQ(text.GetFont(text.GetChar(4).FontIndex).Style, fsBold);
  EXPECT_EQ(text.GetChar(5).FontIndex, -1);
  int boldIndex = text.GetChar(4).FontIndex;
  text.EnumerateChars([&](char ch, double, double, bool, const TNgFont& font) {
    EXPECT_EQ(&font == &text.GetFont(boldIndex), ch == 'b') << ch;
  });
}

TEST(TextEnumeration, LinesAdvanceByLineSpacingAndAlign) {
  TNgText text;
  text.Font.Name = "Courier New";
  text.Right = 10 * kMono / 72;
  text.LineSpacing = 1.5;
  text.SetCaption("\\j(Center)ab\rcdef\r\\j(Right)g");
  std::vector<Placed> placed = Enumerate(text);
  ASSERT_EQ(placed.size(), 7u);  // carriage returns end lines and are not placed
  const double lineHeight = text.GetLine(1).LineHeight / 72;
  const double box = 10 * kMono / 72;
  EXPECT_NEAR(placed[0].x, (box - 2 * kMono / 72) / 2, 1e-9);
  EXPECT_NEAR(placed[2].x, (box - 4 * kMono / 72) / 2, 1e-9);
  EXPECT_NEAR(placed[2].y - placed[0].y, 1.5 * lineHeight, 1e-9);
  EXPECT_NEAR(placed[6].x, box - kMono / 72, 1e-9);
  EXPECT_NEAR(placed[6].y - placed[2].y, 1.5 * lineHeight, 1e-9);
}

TEST(TextEnumeration, ClippedParagraphTextStopsAtTheBox) {
  TNgText text;
  text.TextType = TNgTextType::ttParagraph;
  text.Font.Name = "Courier New";
  text.Right = 3 * kMono / 72;
  text.Bottom = 30.0 / 72;  // two lines of 12-point text fit, not three
  text.SetCaption("abcdef\rgh\rij");
  std::vector<Placed> placed = Enumerate(text);
  // The first line is cut where x passes the box; the third line's
  // baseline lies below it.
  std::string chars;
  for (const Placed& p : placed) chars += p.ch;
  EXPECT_EQ(chars, "abcdgh");
  // Artistic text is never clipped.
  text.TextType = TNgTextType::ttArtistic;
  EXPECT_EQ(Enumerate(text).size(), 10u);
}

TEST(TextHtml, SpansPerParagraphWithLineHeights) {
  TNgText text;
  text.Left = 0.5;
  text.Top = 1;
  text.LineSpacing = 2;
  text.Font.Name = "Times New Roman";
  text.SetCaption("One & two\rThree");
  std::vector<std::string> lines;
  text.WriteHTML(lines);
  ASSERT_EQ(lines.size(), 2u);
  const double top2 = 1 + text.GetLine(0).LineHeight * 2 / 72;
  char expected[200];
  std::snprintf(expected, sizeof expected, "top:%.3fin;", top2);
  EXPECT_EQ(lines[0],
            "<span class=\"ngText\" style=\"font-family:Times New Roman;font-size:12.0pt;left:0.500in;"
            "top:1.000in;\">One &amp; two</span>");
  EXPECT_NE(lines[1].find(expected), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(">Three</span>"), std::string::npos);
}

TEST(TextFont, PrepareFillsMetricsAndFallsBack) {
  TNgFont font;
  font.Style = fsUnderline;
  font.Prepare();
  // Liberation Sans: win ascent 1854, descent 434 of 2048; underline
  // position -67 and thickness 150 of 2048, as 1000-pixel figures per 1000.
  EXPECT_EQ(font.EmHeight, 2048);
  EXPECT_NEAR(font.Ascent, 12 * 1854.0 / 2048, 1e-9);
  EXPECT_NEAR(font.LineHeight, 12 * (1854.0 + 434) / 2048, 1e-9);
  EXPECT_DOUBLE_EQ(font.UnderlinePosition, -0.033);
  EXPECT_DOUBLE_EQ(font.UnderlineThickness, 0.073);
  EXPECT_NEAR(font.SpaceWidth, 12 * 569.0 / 2048, 0.1);
  TNgFont missing;
  missing.Name = "No Such Face";
  std::vector<std::string> traces;
  {
    TTraceCapture capture([&](std::string_view line) { traces.emplace_back(line); });
    missing.Prepare();
    missing.Prepare();  // said once, not at every draw
  }
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_NE(traces[0].find("\"No Such Face\" is not installed"), std::string::npos);
  ASSERT_TRUE(missing.Face);
  EXPECT_EQ(missing.Face->Info().Family, "Liberation Sans");
  EXPECT_EQ(missing.UnderlinePosition, 0);  // not underlined
}

}  // namespace
}  // namespace rv
