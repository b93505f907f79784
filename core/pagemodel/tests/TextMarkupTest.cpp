// The text object's mark-up: fonts, paragraphs and characters parsed from
// the caption, and its properties, copying and moving.
#include <gtest/gtest.h>

#include "core/base/ListError.h"
#include "core/pagemodel/NgText.h"

namespace rv {
namespace {

// Joins the parsed characters in order. Commands leave no entry among them, so the result is the
// caption with its mark-up taken out.
std::string Chars(const TNgText& text) {
  std::string s;
  for (int i = 0; i < text.CharCount(); ++i) s += text.GetChar(i).Char;
  return s;
}

// Collects one index per character. An index of 0 or more picks an entry of the font table from
// that character on; -1 means the font before it goes on.
std::vector<int> FontIndexes(const TNgText& text) {
  std::vector<int> v;
  for (int i = 0; i < text.CharCount(); ++i) v.push_back(text.GetChar(i).FontIndex);
  return v;
}

// The three commands before Total make a single new font, so the table holds fonts 0 and 1. Going
// back to known values finds the old entry: bold, plain, bold reads 1, 0, 1. $FF and 255 are the
// same colour, yet B reads 1 rather than -1 because a command stands right before it.
TEST(TextMarkup, CharactersAndFonts) {
  struct Case {
    std::string caption;
    std::string chars;
    int fonts;
    std::vector<int> indexes;
  } cases[] = {
      {"\\n(Courier New)\\s(10)\\st(B)Total", "Total", 2, {1, -1, -1, -1, -1}},
      {"a\\\\b", "a\\b", 1, {0, -1, -1}},
      {"a\\b", "ab", 1, {0, -1}},
      {"x\\st(B)", "x", 1, {0}},                       // a trailing command gives nothing
      {"\\st(B)a\\st()b\\st(B)c", "abc", 2, {1, 0, 1}},  // fonts are shared
      {"\\q(1)A", "A", 1, {0}},                        // unknown commands change nothing
      {"\\s(abc)X\\s(14)Y", "XY", 2, {0, 1}},          // a bad size keeps the font
      {"\\c(x)A", "A", 1, {0}},
      {"\\c($FF)A\\c(255)B", "AB", 2, {1, 1}},
      {"  \t Hi \r\n", "Hi", 1, {0, -1}},
      {"\\st(bius)a", "a", 1, {0}},                    // style letters are capitals only
      {"a\\n(Arial", "a", 1, {0}},                     // an unclosed argument ends the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    TNgText text;
    text.SetCaption(c.caption);
    EXPECT_EQ(Chars(text), c.chars);
    EXPECT_EQ(text.FontCount(), c.fonts);
    EXPECT_EQ(FontIndexes(text), c.indexes);
  }
}

TEST(TextMarkup, FontCommandValues) {
  TNgText text;
  // Must be set before the caption, since parsing copies Font into font 0 at that moment.
  text.Font.Color = clBlue;
  // The size accepts a comma as decimal sign, so 8,5 reads as 8.5; the colour after $ is
  // hexadecimal.
  text.SetCaption("\\n(Courier New)\\s(8,5)\\st(BIUS)\\c($00FF00)x");
  ASSERT_EQ(text.FontCount(), 2);
  const TNgFont& f = text.GetFont(1);
  EXPECT_EQ(f.Name, "Courier New");
  EXPECT_DOUBLE_EQ(f.Size, 8.5);
  EXPECT_EQ(f.Style, fsBold | fsItalic | fsUnderline | fsStrikeOut);
  EXPECT_EQ(f.Color, 0x00FF00);
  EXPECT_EQ(text.GetFont(0).Color, clBlue);  // font 0 is a copy of Font
  EXPECT_THROW(text.GetFont(2), EListError);
}

// A carriage return starts a new paragraph, and an alignment set by \j carries over until the next
// one. In the last case the second of two commands wins, the empty paragraph between the two
// returns counts and stays centred, and \j(L) affects the third alone. An unknown argument leaves
// the alignment as it was.
TEST(TextMarkup, Paragraphs) {
  struct Case {
    std::string caption;
    std::vector<TAlignment> alignments;
  } cases[] = {
      {"\\j(Center)First\rSecond", {TAlignment::taCenter, TAlignment::taCenter}},
      {"First\r\\j(Right)Second", {TAlignment::taLeftJustify, TAlignment::taRightJustify}},
      {"\\j(x)One", {TAlignment::taLeftJustify}},
      {"\\j(l)\\j(c)One\r\r\\j(L)x", {TAlignment::taCenter, TAlignment::taCenter,
                                       TAlignment::taLeftJustify}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    TNgText text;
    text.SetCaption(c.caption);
    // Stops here on a mismatch, because the loop below uses the same index on the expected list.
    ASSERT_EQ(text.ParagraphCount(), static_cast<int>(c.alignments.size()));
    for (int i = 0; i < text.ParagraphCount(); ++i)
      EXPECT_EQ(text.GetParagraph(i).Alignment, c.alignments[static_cast<std::size_t>(i)]);
  }
  TNgText right;
  // HorzAlignment is the alignment a caption starts with when it holds no \j command.
  right.HorzAlignment = TAlignment::taRightJustify;
  right.SetCaption("a");
  EXPECT_EQ(right.GetParagraph(0).Alignment, TAlignment::taRightJustify);
}

TEST(TextMarkup, TypographicQuotesAndReparsing) {
  TNgText text;
  // The bytes 93, 94 and 92 are curly quotes in Windows-1252; they are stored as the plain quote
  // and apostrophe.
  text.SetCaption("\x93hi\x94 it\x92s");
  EXPECT_EQ(text.Caption(), "\"hi\" it's");
  // The same text again is not parsed again: a later font change shows only
  // once the caption changes.
  text.Font.Name = "Times New Roman";
  text.SetCaption("\"hi\" it's");
  EXPECT_EQ(text.GetFont(0).Name, "Arial");
  text.SetCaption("other");
  EXPECT_EQ(text.GetFont(0).Name, "Times New Roman");
}

TEST(TextObject, PropertiesCopyAndMove) {
  TNgText text;
  EXPECT_EQ(text.VertAlignment, TVertAlignment::vaBaseline);
  EXPECT_EQ(text.Clipping(), TNgTextClipping::tcNone);  // artistic text never clips
  text.TextType = TNgTextType::ttParagraph;
  EXPECT_EQ(text.Clipping(), TNgTextClipping::tcClip);
  text.SetClipping(TNgTextClipping::tcNone);
  text.TextType = TNgTextType::ttArtistic;
  // Set while the text is artistic, so Clipping() goes on reading tcNone, and that is the value
  // Assign hands over.
  text.SetClipping(TNgTextClipping::tcClip);
  text.Font.Size = 9;
  // The edges are given reversed: left 3, top 2, right 1, bottom 1. Width and height still come
  // out positive, while Left keeps the 3, as the copy shows below.
  text.SetBoundsRect(MakeRect(3, 2, 1, 1));
  EXPECT_DOUBLE_EQ(text.GetWidth(), 2);
  EXPECT_DOUBLE_EQ(text.GetHeight(), 1);
  text.BaseLine = 1.5;
  text.WordWrap = true;
  text.ScreenWidths = true;
  text.SetCaption("\\st(B)Bold");

  TNgText copy;
  copy.Assign(text);
  EXPECT_EQ(copy.Caption(), "\\st(B)Bold");
  EXPECT_DOUBLE_EQ(copy.Font.Size, 9);
  EXPECT_EQ(copy.FontCount(), 2);  // parsed with the copied font
  EXPECT_DOUBLE_EQ(copy.GetFont(1).Size, 9);
  EXPECT_EQ(copy.Clipping(), TNgTextClipping::tcNone);
  copy.TextType = TNgTextType::ttParagraph;
  EXPECT_EQ(copy.Clipping(), TNgTextClipping::tcNone);  // taken as the source read it
  EXPECT_TRUE(copy.WordWrap);
  // ScreenWidths is the one property checked here that Assign leaves behind.
  EXPECT_FALSE(copy.ScreenWidths);
  EXPECT_DOUBLE_EQ(copy.Left, 3);

  // The baseline moves with the vertical offset: 1.5 + 2 = 3.5.
  copy.MoveBy(1, 2);
  EXPECT_DOUBLE_EQ(copy.Left, 4);
  EXPECT_DOUBLE_EQ(copy.Bottom, 3);
  EXPECT_DOUBLE_EQ(copy.BaseLine, 3.5);
  copy.SetBoundsRect(MakeRect(1, 1, 3, 2));
  // The point lies on the right and bottom edges, which count as inside.
  EXPECT_TRUE(copy.ContainsPoint(3, 2));
  EXPECT_FALSE(copy.ContainsPoint(3, 2.01));
}

// Quotes, apostrophes and angle brackets become entities whose own ampersand is escaped again,
// while a bare ampersand is escaped once. Line breaks pass through unchanged.
TEST(TextObject, CaptionAttributeEscaping) {
  EXPECT_EQ(EscapeCaptionAttribute("Say \"hi\""), "Say &amp;quot;hi&amp;quot;");
  EXPECT_EQ(EscapeCaptionAttribute("a<b>&'"), "a&amp;lt;b&amp;gt;&amp;&amp;apos;");
  EXPECT_EQ(EscapeCaptionAttribute("line\r\nnext"), "line\r\nnext");
}

TEST(FontStyleText, RoundTrip) {
  EXPECT_EQ(FontStyleToText(0), "[]");
  EXPECT_EQ(FontStyleToText(fsBold | fsUnderline), "[fsBold,fsUnderline]");
  EXPECT_EQ(TextToFontStyle("[fsBold,fsUnderline]"), fsBold | fsUnderline);
  // Blanks around a name and the case of its letters do not matter, but an unknown name is an
  // error, not skipped.
  EXPECT_EQ(TextToFontStyle("[ fsitalic ]"), fsItalic);
  EXPECT_THROW(TextToFontStyle("[fsBold,fsNothing]"), EPropertyError);
  EXPECT_EQ(TextToFontStyle("[]"), 0);
}

}  // namespace
}  // namespace rv
