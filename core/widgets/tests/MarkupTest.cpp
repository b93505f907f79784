/*
 * Checks the markup functions without any widget: splitting a caption, reading the style prefix of
 * a line, parsing both together, escaping and layout. A "<" starts a line, and what stands before
 * the first ">" is its prefix if it consists of style letters and a size. Point sizes pass from
 * one line to the next, while bold, italic and underline do not. Outside text must go through
 * EscapeMarkupText before it is joined to markup.
 */
#include <gtest/gtest.h>

#include "core/widgets/MarkupText.h"

namespace rv {
namespace {

struct SplitCase {
  const char* caption;
  std::vector<std::string> lines;
};

TEST(MarkupSplit, CutsAtEveryLessThan) {
  // The pieces keep their prefix and its ">", since styles are read in a later step. A line break
  // counts like "<>", which is why "two" comes back as ">two".
  const SplitCase cases[] = {
      {"plain text", {"plain text"}},
      {"<Bfs9>Heading", {"Bfs9>Heading"}},
      {"one\r\ntwo", {"one", ">two"}},
      {"<>", {">"}},
      {"<><>", {">", ">"}},
      {"before<fs8>after", {"before", "fs8>after"}},
      {"<<B>x", {"B>x"}},                    // two "<" in a row make no line
      {"<B>a<   ", {"B>a"}},                 // a last piece of blanks is dropped
      {"<B>a<  <I>b", {"B>a", "  ", "I>b"}},  // blanks between two "<" are a line
      {"", {}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitMarkupLines(c.caption), c.lines) << c.caption;
}

TEST(MarkupStyle, PrefixLettersAndSizes) {
  struct Case {
    const char* line;
    bool bold, italic, underline;
    int size;
    const char* text;
  };
  const Case cases[] = {
      {"Bfs12>Head", true, false, false, 12, "Head"},
      {"IU>x", false, true, true, 9, "x"},
      {"b>lower case is no style", false, false, false, 9, "lower case is no style"},
      {">", false, false, false, 9, " "},
      {"no prefix", false, false, false, 9, "no prefix"},
      {"fs8>a>b", false, false, false, 8, "a>b"},
      {"Bfsx>bad size", true, false, false, 9, "bad size"},  // ignored, drawing goes on
      {"fs0>zero", false, false, false, 9, "zero"},
  };
  for (const Case& c : cases) {
    // Goes in as the size inherited from the line before and comes out as the one for the next
    // line. A missing, bad or zero size leaves it at 9.
    int size = 9;
    const TMarkupLine line = ApplyLineStyle(c.line, size);
    EXPECT_EQ(line.Bold, c.bold) << c.line;
    EXPECT_EQ(line.Italic, c.italic) << c.line;
    EXPECT_EQ(line.Underline, c.underline) << c.line;
    EXPECT_EQ(line.PointSize, c.size) << c.line;
    EXPECT_EQ(size, c.size) << c.line;
    EXPECT_EQ(line.Text, c.text) << c.line;
  }
}

TEST(MarkupParse, SizeCarriesStylesDoNot) {
  // "Body" has an empty prefix and keeps the 12 points of the title without its bold. "last" takes
  // over the 8 points of "small" and adds only italic.
  const auto lines = ParseMarkup("<Bfs12>Title<>Body<fs8>small<I>last", 9);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (TMarkupLine{"Title", true, false, false, 12}));
  EXPECT_EQ(lines[1], (TMarkupLine{"Body", false, false, false, 12}));
  EXPECT_EQ(lines[2], (TMarkupLine{"small", false, false, false, 8}));
  EXPECT_EQ(lines[3], (TMarkupLine{"last", false, true, false, 8}));
  // Every parse starts again from the base size.
  EXPECT_EQ(ParseMarkup("x", 9).front().PointSize, 9);
}

TEST(MarkupEscape, OutsideTextStaysOneLiteralLine) {
  const std::string outside = "Table <Products> missing; a>b";
  // Unescaped, the "<" of "<Products>" would start a third line. Escaped, the whole text stays in
  // the second one.
  const auto lines = ParseMarkup("<Bfs9>Server error:<fs8>" + EscapeMarkupText(outside), 9);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FALSE(lines[1].Bold);
  // The line holds the text in its escaped form, and MarkupDisplayText turns it back into what is
  // shown.
  EXPECT_EQ(MarkupDisplayText(lines[1].Text), outside);
  EXPECT_EQ(MarkupToPlainText("<Bfs9>Error<>" + EscapeMarkupText("<x>")), "Error\n<x>");
}

TEST(MarkupEscape, Html) {
  EXPECT_EQ(EscapeHtmlText("<b>\"Tom & Jerry's\"</b>"), "&lt;b&gt;&quot;Tom &amp; Jerry&#39;s&quot;&lt;/b&gt;");
}

TEST(MarkupLayout, LinesStackAndAlign) {
  const auto lines = ParseMarkup("<fs10>ab<fs20>abcd", 9);
  // Measuring is passed in as a function, so no font is needed. Here a character is 5 wide and a
  // line as high as its point size: "ab" is 10 by 10 and "abcd" 20 by 20. The second line thus
  // starts at 10, and the block is 20 wide and 30 high.
  const TMarkupLayout layout = LayoutMarkupLines(
      lines, [](const TMarkupLine& l) { return TLineExtent{static_cast<int>(l.Text.size()) * 5, l.PointSize}; });
  EXPECT_EQ(layout.Tops, (std::vector<int>{0, 10}));
  EXPECT_EQ(layout.Width, 20);
  EXPECT_EQ(layout.Height, 30);
  EXPECT_EQ(AlignedLeft(taLeftJustify, 10, 20), 0);
  EXPECT_EQ(AlignedLeft(taRightJustify, 10, 20), 10);
  EXPECT_EQ(AlignedLeft(taCenter, 10, 20), 5);
}

}  // namespace
}  // namespace rv
