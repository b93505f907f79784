// The fonts a PDF embeds: which codes the contents streams show, the
// subsets read back by pdffonts and fontTools, and the words pdftotext
// finds where the layout put them.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "core/pagemodel/NgText.h"
#include "output/pdf/PdfFontSubset.h"
#include "output/pdf/PdfFonts.h"
#include "output/pdf/PdfShownCodes.h"
#include "PdfTestFiles.h"
#include "platform/fonts/FontMetrics.h"
#include "platform/text/CodePage.h"

namespace rv {
namespace {

using test::Tool;

// Codes come out in ascending order and once each, whatever the order in the stream: "(a(b)c) Tj
// (d) Tj" reads "()abcd".
std::string CodesText(const TPDFCodeSet& codes) {
  std::string text;
  for (std::size_t c = 0; c < codes.size(); ++c)
    if (codes.test(c)) text += static_cast<char>(c);
  return text;
}

// In the inline image case the first "EI" follows ">" and the second runs on into "x", so neither
// ends the data; only the piece that is just "EI" does. The odd last digit in "<41 42 4>" counts
// as 0x40, hence the "@".
TEST(PdfShownCodes, StringsCountForTheFontSelected) {
  struct Case {
    const char* name;
    std::vector<std::string> streams;  // each stream's pieces, split at "|"
    int font;
    std::string codes;  // in code order
  } cases[] = {
      {"font selected by Tf", {"/F1 12 Tf|BT|(Ab) Tj|ET"}, 1, "Ab"},
      {"nothing for another font", {"/F1 12 Tf (Ab) Tj"}, 0, ""},
      {"text before any Tf is font 0's", {"(z) Tj"}, 0, "z"},
      {"escapes", {"/F0 9 Tf (\\351\\(\\)\\\\x\\q) Tj"}, 0, "()\\qx\xE9"},
      {"short octal escapes end at a non-digit", {"/F0 9 Tf (\\51a\\7) Tj"}, 0, ")a"},
      {"balanced parentheses stay in the string", {"/F0 9 Tf (a(b)c) Tj (d) Tj"}, 0, "()abcd"},
      {"control escapes show nothing", {"/F0 9 Tf (\\n\\r\\t) Tj"}, 0, ""},
      {"hexadecimal strings", {"/F2 9 Tf <41 42 4> Tj"}, 2, "@AB"},
      {"dictionaries are not strings", {"/F0 9 Tf << /A 1 >> BDC (k) Tj"}, 0, "k"},
      {"comments are skipped", {"% Caption = (Q) and <51>|/F0 9 Tf (k) Tj"}, 0, "k"},
      {"inline image data is skipped",
       {"/F0 9 Tf|BI|/W 2|/F [/A85]|ID|(Q)<52>EI EIx~>|EI|(k) Tj"}, 0, "k"},
      {"a name that is no font of the list", {"/F3 9 Tf (a) Tj /TT0 9 Tf (b) Tj"}, 3, "a"},
      {"the font carries into the page's next stream", {"/F1 9 Tf (a) Tj", "(b) Tj"}, 1, "ab"},
      {"a string left open ends with its stream", {"/F0 9 Tf (a", "(b) Tj"}, 0, "ab"},
  };
  for (const Case& c : cases) {
    // One object serves all streams of a case, as the font has to carry from one to the next.
    TPDFShownCodes shown;
    for (const std::string& stream : c.streams) {
      shown.BeginStream();
      std::size_t from = 0;
      // The loop has no condition of its own because the piece after the last bar, or a stream
      // without bars, must still be scanned before it ends.
      for (std::size_t bar = stream.find('|'); ; bar = stream.find('|', from)) {
        shown.Scan(std::string_view(stream).substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
      }
    }
    EXPECT_EQ(CodesText(shown.Of(c.font)), c.codes) << c.name;
  }
}

// The tag has to be the same for equal input and differ when either the codes or the font name
// differ. The last check keeps the codes and changes only the name.
TEST(PdfFontSubset, TagsAreSixCapitalsTellingSubsetsApart) {
  TPDFCodeSet ab, abc;
  ab.set('a').set('b');
  abc = ab;
  abc.set('c');
  const std::string tag = SubsetTag("Arial", ab);
  EXPECT_TRUE(std::regex_match(tag, std::regex("[A-Z]{6}"))) << tag;
  EXPECT_EQ(SubsetTag("Arial", ab), tag);
  EXPECT_NE(SubsetTag("Arial", abc), tag);
  EXPECT_NE(SubsetTag("Arial,Bold", ab), tag);
}

class PdfFonts : public ::testing::Test {
protected:
  // The code points of the cmap of the program that the descriptor of
  // base font name embeds, read by fontTools from the stream qpdf decodes.
  std::set<int> ProgramCodePoints(const std::string& path, const std::string& fontName) {
    const std::string bytes = test::ReadFileBytes(path);
    // The "+" between tag and name has to be escaped, or the expression would read it as a repeat.
    // The match also needs the FontFile2 entry on the line straight after the name.
    const std::regex descriptor("/FontName /" + std::regex_replace(fontName, std::regex("\\+"), "\\+") +
                                "\r\n/FontFile2 ([0-9]+) 0 R\r\n");
    std::smatch m;
    if (!std::regex_search(bytes, m, descriptor)) {
      // ASSERT macros return without a value and cannot be used in a function that answers a set,
      // so the failure is added by hand.
      ADD_FAILURE() << "no program for " << fontName;
      return {};
    }
    const std::string program = folder / (m[1].str() + ".ttf");
    // The decoded program goes to a file of its own, named after its object number, for fontTools
    // to open. The path passes through a shell and is therefore quoted.
    Tool("qpdf --show-object=" + m[1].str() + " --filtered-stream-data", path, "> " + test::ShellQuote(program));
    // getBestCmap can answer None; "or {}" turns that into an empty line and so into an empty set,
    // the result expected for a font that shows nothing.
    const std::string points = Tool(
        "/usr/bin/python3 -c 'import sys; from fontTools.ttLib import TTFont; "
        "print(\" \".join(str(c) for c in sorted(TTFont(sys.argv[1]).getBestCmap() or {})))'",
        program);
    std::set<int> set;
    std::istringstream in(points);
    for (int cp; in >> cp;) set.insert(cp);
    return set;
  }

  test::TempFolder folder{"output_pdf_fonts_"};
};

std::unique_ptr<TNgText> Text(const std::string& caption, const std::string& font, int style, double left,
                              double top, double size = 12) {
  auto text = std::make_unique<TNgText>();
  text->Left = left, text->Top = top, text->Right = left + 6, text->Bottom = top + 1;
  text->Font.Name = font;
  text->Font.Size = size;
  text->Font.Style = static_cast<TNgFontStyles>(style);
  text->SetCaption(caption);
  return text;
}

// The cmap is keyed by Unicode, so the bytes of the caption are converted first: 0x80, the Euro
// sign, becomes U+20AC.
std::set<int> CodePointsOf(std::string_view text) {
  std::set<int> set;
  for (char c : text) set.insert(static_cast<int>(Win1252ToCodePoint(static_cast<unsigned char>(c))));
  return set;
}

// Four texts in four fonts, one of them not installed, and the default Arial make the five fonts
// expected. Names are written without blanks and with the style after a comma.
TEST_F(PdfFonts, EveryFontIsEmbeddedAsASubsetOfTheGlyphsShown) {
  std::vector<std::unique_ptr<TNgGraphicsObject>> objects;
  objects.push_back(Text("Ravlen Demo Kettle", "Tahoma", 0, 1, 1));
  objects.push_back(Text("Price \x80 24,95", "Arial", fsBold, 1, 2));
  objects.push_back(Text("caf\xE9", "Times New Roman", fsItalic, 1, 3));
  objects.push_back(Text("Not installed", "No Such Family", 0, 1, 4));
  auto page = test::PageOf(std::move(objects));
  const std::string path = test::WritePdf(folder, "embedded.pdf", [&](TPDFDocument& doc) {
    test::AddPageModelPage(doc, *page);
  });

  // Arial of the "/F0 12 Tf" every page starts with shows nothing but is
  // embedded all the same.
  const std::string list = Tool("pdffonts", path);
  for (const char* name : {"Arial", "Tahoma", "Arial,Bold", "TimesNewRoman,Italic", "NoSuchFamily"}) {
    // The three columns after the encoding tell whether the font is embedded, is a subset and has
    // a ToUnicode map. Requiring blanks after the name keeps "Arial" from matching "Arial,Bold".
    const std::regex row(std::string("\n[A-Z]{6}\\+") + name + " +TrueType +WinAnsi +yes +yes +no ");
    EXPECT_TRUE(std::regex_search(list, row)) << name << "\n" << list;
  }
  // pdffonts prints two heading lines, so the count proves that no sixth font is in the file.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2 + 5) << list;

  const std::map<std::string, std::string> shown{
      {"Tahoma", "Ravlen Demo Kettle"}, {"Arial,Bold", "Price \x80 24,95"},
      {"TimesNewRoman,Italic", "caf\xE9"}, {"NoSuchFamily", "Not installed"}, {"Arial", ""}};
  const std::string bytes = test::ReadFileBytes(path);
  for (const auto& [name, text] : shown) {
    SCOPED_TRACE(name);
    std::smatch m;
    // The tag is not known beforehand, so the full name is taken from the file; the line end after
    // it again tells "Arial" from "Arial,Bold".
    ASSERT_TRUE(std::regex_search(bytes, m, std::regex("/BaseFont /([A-Z]{6}\\+" + name + ")\r\n")));
    // The sets must be equal, so a glyph too many fails like one that is missing.
    EXPECT_EQ(ProgramCodePoints(path, m[1].str()), CodePointsOf(text));
  }
  // The widths stay the measured face's.
  std::vector<std::string> descriptor, widths;
  int first = 0, last = 0;
  // The descriptor is built anew from the face, without regard to a subset, and its first two
  // lines of widths must stand in the file unchanged.
  BuildFontDescriptor("Tahoma", descriptor, widths, first, last);
  EXPECT_NE(bytes.find(widths[0] + "\r\n" + widths[1] + "\r\n"), std::string::npos);
}

struct TWordBox {
  std::string Word;
  double XMin = 0, XMax = 0, YMax = 0;
};

// pdftotext's words with their boxes, in points from the page's top left.
std::vector<TWordBox> WordBoxes(const std::string& path) {
  const std::string html = Tool("pdftotext -bbox", path, "-");
  // yMin is matched but not captured, which makes the word itself group 4.
  const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  std::vector<TWordBox> boxes;
  // The iterator refers to both html and word, so they have to be named variables that live
  // through the loop.
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
    boxes.push_back({(*it)[4], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
  return boxes;
}

// The words of a text where the layout puts them: from its first
// character's position to its last one's plus that character's width.
std::vector<TWordBox> LaidOutWords(TNgText& text) {
  std::vector<TWordBox> words;
  bool inWord = false;
  // Positions arrive in inches and are turned into points. A blank closes the word, and the next
  // other character opens a new one at its own x.
  text.EnumerateChars([&](char ch, double x, double y, bool, const TNgFont& font) {
    if (ch == ' ') {
      inWord = false;
      return;
    }
    const auto widths = PDFMeasuredFace(font.Name)->PdfWidths();
    // The widths start at code 32 and are in thousandths of the font size: 500 at 12 points is 6
    // points. A control character would index before the start of the table, so captions here must
    // hold none.
    const double width = widths[static_cast<unsigned char>(ch) - 32] * font.Size / 1000;
    if (!inWord) words.push_back({"", x * 72, 0, y * 72});
    words.back().Word += ch;
    // Overwritten for each character, so the last one's right edge stays.
    words.back().XMax = x * 72 + width;
    inWord = true;
  });
  return words;
}

TEST_F(PdfFonts, WordsStandWhereTheLayoutPutThem) {
  auto caption = Text("Ravlen Demo Kettle", "Tahoma", 0, 1.25, 1.5, 14);
  auto value = Text("RVD-100 (A) 24.95", "Arial", fsBold, 1.25, 2.5, 10);
  // Worked out before the texts are moved into the page, as caption and value are null afterwards.
  const std::vector<TWordBox> expected = [&] {
    std::vector<TWordBox> all = LaidOutWords(*caption);
    for (const TWordBox& w : LaidOutWords(*value)) all.push_back(w);
    return all;
  }();
  std::vector<std::unique_ptr<TNgGraphicsObject>> objects;
  objects.push_back(std::move(caption));
  objects.push_back(std::move(value));
  auto page = test::PageOf(std::move(objects));
  const std::string path = test::WritePdf(folder, "words.pdf", [&](TPDFDocument& doc) {
    test::AddPageModelPage(doc, *page);
  });
  const std::vector<TWordBox> found = WordBoxes(path);
  // The loop indexes both lists by the length of found, and the last checks need at least four
  // words, so a different count must stop the test.
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(expected[i].Word);
    EXPECT_EQ(found[i].Word, expected[i].Word);
    // Moves are written to a hundredth of a point, one per character.
    EXPECT_NEAR(found[i].XMin, expected[i].XMin, 0.2);
    EXPECT_NEAR(found[i].XMax, expected[i].XMax, 0.2);
  }
  // Each line's words share a baseline below its top.
  EXPECT_EQ(found[0].YMax, found[2].YMax);
  // Word 3 opens the second text, whose top is one inch or 72 points lower. Its smaller font, 10
  // points against 14, brings the bottom of its box up a little, hence only 60.
  EXPECT_GT(found[3].YMax, found[0].YMax + 60);
}

}  // namespace
}  // namespace rv
