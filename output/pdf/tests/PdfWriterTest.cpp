// The PDF writer checked from outside: qpdf, poppler's tools, Python's zlib
// and struct, and xmllint read what it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <stdexcept>

#include "core/pagemodel/NgBitmap.h"
#include "core/pagemodel/NgShape.h"
#include "core/pagemodel/NgText.h"
#include "output/pdf/PdfFonts.h"
#include "output/pdf/PdfStrings.h"
#include "PdfTestFiles.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateTime.h"

namespace rv {
namespace {

using test::Tool;

// Both functions take Windows-1252 text. PDFString keeps its bytes, escaping parentheses and
// backslash and writing high bytes in octal. PDFTextString gives the same literal while each
// character has that code in PDFDocEncoding too, and otherwise big-endian UTF-16 in hex behind the
// mark FEFF: the Euro sign becomes 20AC. The undefined byte 81 turns into "?" in both, yet its
// title still takes the hex form.
TEST(PdfStrings, LiteralAndTitleForms) {
  struct Case {
    std::string text, literal, title;
  } cases[] = {
      {"Plain", "(Plain)", "(Plain)"},
      {"a(b)c\\", "(a\\(b\\)c\\\\)", "(a\\(b\\)c\\\\)"},
      {"\xE9", "(\\351)", "(\\351)"},               // e acute: the same byte in PDFDocEncoding
      {"\xBD", "(\\275)", "(\\275)"},               // one half
      {"\x80", "(\\200)", "<FEFF20AC>"},            // the Euro sign sits elsewhere in PDFDocEncoding
      {"x\x81y", "(x?y)", "<FEFF0078003F0079>"},     // undefined in Windows-1252
      {"\r\n\tA\x19", "(A\x19)", "(A\x19)"},        // controls dropped, 25 kept
      {"\xAD", "(\\255)", "<FEFF00AD>"},            // soft hyphen: undefined in PDFDocEncoding
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PDFString(c.text), c.literal) << c.text;
    EXPECT_EQ(PDFTextString(c.text), c.title) << c.text;
  }
  // CR, LF and the control byte each become one space, so the line keeps its length and stays a
  // single comment. The literal is split before "C" because C is a hex digit and would otherwise
  // join the \x01 escape.
  EXPECT_EQ(CommentText("% Caption = A\r\nB\x01" "C"), "% Caption = A  B C");
}

class PdfWriter : public ::testing::Test {
protected:
  // Google Test builds a new fixture for each test, so tests do not see each other's files.
  // FileReplacedOnlyWhenComplete counts the folder's entries and relies on that.
  test::TempFolder folder{"output_pdf_writer_"};
};

// An empty file name keeps the document in memory, where MemoryBytes can be looked at while it is
// still open.
TEST_F(PdfWriter, HeaderAndInfoObject) {
  TPDFDocument doc;
  doc.Title = "Quote (1)";
  doc.Author = "Sales";
  doc.CreationTime = EncodeDateTime(2026, 3, 5, 15, 7, 9, 0);
  ASSERT_EQ(doc.BeginDoc(""), 0);
  // The refused second call must leave the open document as it was, since the checks below go on
  // reading it.
  EXPECT_EQ(doc.BeginDoc(""), -1);  // already open
  const std::string& bytes = doc.MemoryBytes();
  // The version line takes 8 + 2 bytes, the binary comment 5 and the two line breaks 4: 19 in all,
  // which is why object 1 starts at offset 19.
  EXPECT_EQ(bytes.substr(0, 19), "%PDF-1.2\r\n%\xDF\xDE\xD3\xD2\r\n\r\n");
  ASSERT_EQ(doc.Offsets().size(), 1u);
  EXPECT_EQ(doc.Offsets()[0], 19);
  // The substring runs to the end of the bytes, so this also proves that BeginDoc writes nothing
  // after the info object. 15:07:09 comes out on a 12-hour clock with no leading zero.
  EXPECT_EQ(bytes.substr(19),
            "1 0 obj\r\n<<\r\n/Creator ()\r\n/CreationDate (Mar 5, 2026 3:07:09 PM)\r\n/Title (Quote \\(1\\))\r\n"
            "/Author (Sales)\r\n/Producer (Norvane Software Inc. PDFCreator)\r\n>>\r\nendobj\r\n");
  EXPECT_EQ(doc.Position(), static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(doc.EndDoc(), 0);
  EXPECT_FALSE(doc.IsOpen());
}

TEST_F(PdfWriter, EmptyDocument) {
  TPDFDocument doc;
  ASSERT_EQ(doc.BeginDoc(""), 0);
  doc.EndDoc();
  const std::string bytes = doc.MemoryBytes();
  // Arial is always font 0; the root has no kids and no outline is written.
  EXPECT_NE(bytes.find("/Type /Pages\r\n/Count 0\r\n/Resources <<\r\n/Font <<\r\n/F0 "), std::string::npos);
  EXPECT_EQ(bytes.find("/Kids"), std::string::npos);
  EXPECT_EQ(bytes.find("/Outlines"), std::string::npos);
  EXPECT_NE(bytes.find("/Type /Catalog\r\n/Pages "), std::string::npos);
  const std::string path = folder / "empty.pdf";
  // The document was built in memory, so its bytes are saved here for qpdf to read.
  WriteFileAtomic(path, bytes);
  EXPECT_NE(Tool("qpdf --check", path).find("No syntax or stream encoding errors"), std::string::npos);
  EXPECT_EQ(test::TrimLineBreaks(Tool("qpdf --show-npages", path)), "0");
}

// The sizes of the intermediate page-tree nodes, in order (the root, the
// last Pages node written, is left out).
std::vector<int> GroupSizes(const std::string& bytes) {
  std::vector<int> sizes;
  // Matches a Pages node only when /Kids directly follows its type, so a root without kids, as in
  // EmptyDocument, gives no match and an empty result.
  const std::regex node("/Type /Pages\r\n/Kids \\[([^\\]]*)\\]");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), node); it != std::sregex_iterator(); ++it) {
    const std::string kids = (*it)[1];
    int n = 0;
    // A reference reads "<number> 0 R", so counting " 0 R" counts the children: "5 0 R 9 0 R"
    // gives 2.
    for (std::size_t at = kids.find(" 0 R"); at != std::string::npos; at = kids.find(" 0 R", at + 1)) ++n;
    sizes.push_back(n);
  }
  if (!sizes.empty()) sizes.pop_back();
  return sizes;
}

// The sizes fit a group of the square root of the page count plus a half, rounded with halves
// going to the even number, and at least 6. For 49 pages that is 7.5, so 8: six full groups and
// one page left over. For 100 it is 10.5, so 10.
TEST_F(PdfWriter, PageTreeGroups) {
  struct Case {
    int pages;
    std::vector<int> groups;
  } cases[] = {
      {1, {1}},
      {6, {6}},
      {7, {6, 1}},
      {49, {8, 8, 8, 8, 8, 8, 1}},  // round(7.5) is 8
      {100, std::vector<int>(10, 10)},  // round(10.5) is 10
  };
  for (const auto& c : cases) {
    // One empty model page serves for all the PDF pages of a case; only the titles differ.
    auto page = test::PageOf({});
    const std::string path = test::WritePdf(folder, "tree" + std::to_string(c.pages) + ".pdf", [&](TPDFDocument& doc) {
      for (int i = 0; i < c.pages; ++i) test::AddPageModelPage(doc, *page, "Page " + std::to_string(i + 1));
    });
    EXPECT_EQ(GroupSizes(test::ReadFileBytes(path)), c.groups) << c.pages;
    EXPECT_EQ(test::TrimLineBreaks(Tool("qpdf --show-npages", path)), std::to_string(c.pages));
  }
}

// Mixes pages and data objects so that offsets are checked on both sides of each data object, then
// reads the compressed XML back with an independent decoder.
TEST_F(PdfWriter, EmbeddedDataAndOffsets) {
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Grid><Row><Field name=\"Model\">RVD-100</Field>"
                          "</Row></Grid>\n";
  auto page = test::PageOf({});
  const std::string path = test::WritePdf(folder, "data.pdf", [&](TPDFDocument& doc) {
    test::AddPageModelPage(doc, *page, "One");
    doc.EmbedData("   \r\n", "%NORVANE XML", "DATA", true);  // blank: nothing
    doc.EmbedData(xml, "%NORVANE XML", "DATA", true);
    test::AddPageModelPage(doc, *page, "Two");
    doc.EmbedData("plain", "%NORVANE REPORT\r\n1 0 obj", "Report", false);
  });
  const std::string bytes = test::ReadFileBytes(path);

  // Every cross-reference entry points at its object, the data objects at
  // the comment lines before them.
  const auto xref = bytes.rfind("startxref\r\n");
  // "startxref" and its line break are 11 characters, so the number begins there; stoll stops at
  // the line break after it.
  const std::int64_t xrefAt = std::stoll(bytes.substr(xref + 11));
  ASSERT_EQ(bytes.compare(static_cast<std::size_t>(xrefAt), 6, "xref\r\n"), 0);
  std::istringstream table(bytes.substr(static_cast<std::size_t>(xrefAt)));
  std::string word;
  int first = 0, count = 0;
  // Reads the word "xref", the first object number and the entry count. Entry 0 is the free one,
  // so from there on the loop counter n is the object number the entry stands for.
  table >> word >> first >> count;
  std::string offset, generation, kind;
  table >> offset >> generation >> kind;  // the free entry
  int comments = 0;
  for (int n = 1; n < count; ++n) {
    table >> offset >> generation >> kind;
    ASSERT_EQ(offset.size(), 10u);
    const std::string at = bytes.substr(std::stoull(offset), 64);
    if (at.rfind("%NORVANE", 0) == 0) {
      ++comments;
      // The object header must come right after the comment line: both searches have to stop at
      // the same line break.
      EXPECT_EQ(at.find("\r\n" + std::to_string(n) + " 0 obj\r\n"), at.find("\r\n")) << n;
    } else {
      EXPECT_EQ(at.rfind(std::to_string(n) + " 0 obj\r\n", 0), 0u) << n << ": " << at;
    }
  }
  // Three EmbedData calls, but the blank one writes no object and no comment line.
  EXPECT_EQ(comments, 2);
  // A comment cannot add a line of its own.
  EXPECT_NE(bytes.find("%NORVANE REPORT  1 0 obj\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("/NorvaneXMLType /Report\r\n/NorvaneXMLCompressed /False\r\n>>\r\nstream\r\nplain\r\nendstream"),
            std::string::npos);
  // The reader takes the first "%NORVANE XML" line it finds, so this would also fail if the blank
  // call had written an object.
  EXPECT_EQ(test::EmbeddedXML(path, folder / "data.xml"), xml);
}

// The second argument of AddFont picks the style: 1 is bold, 2 italic and 3 both. MS Sans Serif is
// expected to come out as Arial, hence "Arial,BoldItalic" for the third call.
TEST_F(PdfWriter, FontsEmbeddedWithWinAnsi) {
  auto page = test::PageOf({});
  const std::string path = test::WritePdf(folder, "fonts.pdf", [&](TPDFDocument& doc) {
    doc.Fonts.AddFont("Arial", 1);
    doc.Fonts.AddFont("Times New Roman", 2);
    doc.Fonts.AddFont("MS Sans Serif", 3);
    test::AddPageModelPage(doc, *page);
  });
  const std::string list = Tool("pdffonts", path);
  for (const char* name : {"Arial ", "Arial,Bold ", "TimesNewRoman,Italic ", "Arial,BoldItalic "}) {
    // The six capitals and the plus sign are the tag of a subset font. The two "yes" columns say
    // embedded and subset, the "no" that there is no ToUnicode map. The space ending each name
    // keeps "Arial " from matching "Arial,Bold".
    const std::regex row(std::string("\n[A-Z]{6}\\+") + name + " *TrueType +WinAnsi +yes +yes +no ");
    EXPECT_TRUE(std::regex_search(list, row)) << name << "\n" << list;
  }
  const std::string bytes = test::ReadFileBytes(path);
  EXPECT_TRUE(std::regex_search(bytes, std::regex("/BaseFont /[A-Z]{6}\\+Arial,Bold\r\n")));
  EXPECT_TRUE(std::regex_search(bytes, std::regex("/FontName /[A-Z]{6}\\+Arial,Bold\r\n")));
  // Arial holds number 0 before any call, so the third font added is F3.
  EXPECT_TRUE(std::regex_search(bytes, std::regex("/Name /F3\r\n/BaseFont /[A-Z]{6}\\+Arial,BoldItalic\r\n")));

  std::vector<std::string> regular, bold, italic, widths, boldWidths;
  int firstChar = 0, lastChar = 0;
  // Called directly, the builder gives names without a subset tag, as the /FontName check below
  // shows.
  BuildFontDescriptor("Arial", regular, widths, firstChar, lastChar);
  EXPECT_EQ(firstChar, 32);
  EXPECT_EQ(lastChar, 255);
  BuildFontDescriptor("Arial,Bold", bold, boldWidths, firstChar, lastChar);
  // This call replaces what the first one left in widths, so the layout checks below look at the
  // widths of Times New Roman Italic.
  BuildFontDescriptor("Times New Roman,Italic", italic, widths, firstChar, lastChar);
  // 224 widths: 17 on the first line, 16 on the next, the rest and "]" last.
  ASSERT_EQ(widths.size(), 14u);
  // Characters 32 to 255 make 224 widths: 17 on the first line, 12 lines of 16, and 15 on the
  // last, which gives the 14 lines.
  EXPECT_EQ(widths[0].front(), '[');
  EXPECT_EQ(std::count(widths[0].begin(), widths[0].end(), ' '), 17);
  EXPECT_EQ(std::count(widths[1].begin(), widths[1].end(), ' '), 16);
  EXPECT_EQ(widths.back().back(), ']');
  EXPECT_NE(widths, boldWidths);
  // Gives the value after a key. A missing key gives "?", which fails the comparisons and makes
  // stoi throw, so it cannot pass unnoticed.
  const auto line = [](const std::vector<std::string>& d, const std::string& key) {
    for (const auto& l : d)
      if (l.rfind(key + " ", 0) == 0) return l.substr(key.size() + 1);
    return std::string("?");
  };
  EXPECT_EQ(line(regular, "/ItalicAngle"), "0");
  // The flags are bits of the PDF font descriptor: 32 is nonsymbolic, 64 italic and 1 fixed pitch.
  // So italic Times has 32 + 64 = 96 and Courier New 32 + 1 = 33.
  EXPECT_EQ(line(regular, "/Flags"), "32");
  EXPECT_LT(std::stoi(line(regular, "/Descent")), 0);
  EXPECT_GT(std::stoi(line(regular, "/Ascent")), 0);
  EXPECT_LT(std::stoi(line(italic, "/ItalicAngle")), 0);
  EXPECT_EQ(line(italic, "/Flags"), "96");
  EXPECT_EQ(line(italic, "/FontName"), "/TimesNewRoman,Italic");
  std::vector<std::string> mono;
  BuildFontDescriptor("Courier New", mono, widths, firstChar, lastChar);
  EXPECT_EQ(line(mono, "/Flags"), "33");
}

TEST_F(PdfWriter, TextMeasuring) {
  TNgFont font;
  font.Size = 12;
  const TPDFFontMetrics points = GetPDFFontMetrics(font, puPoints);
  const TPDFFontMetrics inches = GetPDFFontMetrics(font, puInches);
  // Arial's cell is about 1.12 ems.
  EXPECT_NEAR(points.Height, 13.4, 0.2);
  EXPECT_NEAR(points.Ascent + points.Descent, points.Height, 1e-9);
  EXPECT_NEAR(inches.Height * 72, points.Height, 1e-9);
  // Internal leading is the part of the cell above the em size: about 13.4 - 12 = 1.4 points.
  EXPECT_NEAR(points.InternalLeading, points.Height - 12, 0.1);
  const double wide = GetPDFTextWidth("WWWW", font, puPoints);
  // A capital W in Arial is 0.944 em wide, so four of them at 12 points take about 45.3 points.
  EXPECT_NEAR(wide, 4 * 0.944 * 12, 0.5);
  // Pixels here are 96 to the inch against 72 points, whatever the screen: 45.3 points are about
  // 60.4 pixels.
  EXPECT_NEAR(GetPDFTextWidth("WWWW", font, puPixels), wide * 96 / 72, 1e-9);
}

// Covers both stored forms of a title: the first outline title fits PDFDocEncoding, while the Euro
// sign forces UTF-16 on the second and on the document title. The tools must decode each to the
// same characters, printed here as UTF-8.
TEST_F(PdfWriter, TitlesReadBack) {
  auto page = test::PageOf({});
  // "(", e acute, one half and the Euro sign in Windows-1252.
  const std::string path = test::WritePdf(
      folder, "titles.pdf",
      [&](TPDFDocument& doc) {
        test::AddPageModelPage(doc, *page, "Kettle (\xE9\xBD)");
        test::AddPageModelPage(doc, *page, "Price \x80 5");
        test::AddPageModelPage(doc, *page);  // no title: no outline entry
      },
      "Quote (\xE9\xBD\x80)");
  const std::string info = Tool("pdfinfo", path);
  EXPECT_NE(info.find(" Quote (\xC3\xA9\xC2\xBD\xE2\x82\xAC)\n"), std::string::npos) << info;
  const std::string json = Tool("qpdf --json --json-key=outlines", path);
  EXPECT_NE(json.find("\"title\": \"Kettle (\xC3\xA9\xC2\xBD)\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"title\": \"Price \xE2\x82\xAC 5\""), std::string::npos) << json;
  std::size_t titles = 0;
  // Counts the outline titles, so an entry with an empty title for the third page would be noticed
  // too.
  for (std::size_t at = json.find("\"title\""); at != std::string::npos; at = json.find("\"title\"", at + 1)) ++titles;
  EXPECT_EQ(titles, 2u) << json;
}

// Page index -1 stores the drawn contents for later use and adds no page. AddStoredContents(page,
// stored) then puts them on a page and returns the page's index, or -1 when it cannot.
TEST_F(PdfWriter, SharedBackgrounds) {
  auto background = test::PageOf({});
  background->GetLayer(0).Add(std::make_unique<TNgBox>(1, 1, 2, 2));
  auto page = test::PageOf({});
  const std::string path = test::WritePdf(folder, "shared.pdf", [&](TPDFDocument& doc) {
    EXPECT_EQ(doc.AddStoredContents(0, 0), -1);  // nothing stored yet
    doc.AddGraphicsPage(-1, *background, 8.5, 11, "", true);
    EXPECT_TRUE(doc.Pages.empty());
    // One item is stored by now, number 0, and the document still has no page.
    EXPECT_EQ(doc.AddStoredContents(0, 1), -1);
    for (int i = 0; i < 3; ++i) {
      const int index = doc.AddPage();
      // The stored contents go on before the page's own, so the page's objects are painted over
      // the background.
      EXPECT_EQ(doc.AddStoredContents(index, 0), index);
      doc.AddGraphicsPage(index, *page, 8.5, 11, "", false);
    }
  });
  const std::string json = Tool("qpdf --json --json-key=pages", path);
  // The stored stream is object 2, the first of every page's contents.
  std::size_t n = 0;
  // Object 1 is the info object, so the background stored first is object 2. The comma in the
  // pattern asks for another entry after it, the page's own contents.
  for (std::size_t at = json.find("\"2 0 R\","); at != std::string::npos; at = json.find("\"2 0 R\",", at + 1)) ++n;
  EXPECT_EQ(n, 3u) << json;
}

TEST_F(PdfWriter, PageSizesFromThePages) {
  auto landscape = test::PageOf({}, 11, 8.5);
  auto small = test::PageOf({}, 4.25, 5.5);
  TPDFPageSize size;
  const std::string path = test::WritePdf(folder, "sizes.pdf", [&](TPDFDocument& doc) {
    const int index = doc.AddPage();
    size = doc.AddGraphicsPage(index, *landscape, 11, 8.5, "", false);
    test::AddPageModelPage(doc, *small);
  });
  // At 72 points to the inch, 11 x 8.5 inches are 792 x 612 points, and 4.25 x 5.5 inches are 306
  // x 396.
  EXPECT_EQ(size.WidthPoints, 792);
  EXPECT_EQ(size.HeightPoints, 612);
  const std::string first = Tool("pdfinfo -f 1 -l 2", path);
  EXPECT_NE(first.find("Page    1 size:  792 x 612 pts"), std::string::npos) << first;
  EXPECT_NE(first.find("Page    2 size:  306 x 396 pts"), std::string::npos) << first;
  // The root's box is the last page's.
  EXPECT_NE(test::ReadFileBytes(path).find("/MediaBox [0 0 306 396 ]"), std::string::npos);
}

TEST_F(PdfWriter, LinesOfAnyLengthAndLineBreaks) {
  TPDFDocument doc;
  ASSERT_EQ(doc.BeginDoc(folder / "long.pdf"), 0);
  TPDFContentsStream stream;
  stream.Lines = {"% " + std::string(40000, 'x'), "BT", "ET\nQ"};
  // Each line counts with a CR LF: 2 + 40000 + 2 = 40004, then "BT" with 4. The lone line feed in
  // the last string is written as CR LF too, so "ET" and "Q" take 4 + 3 = 7. The sum, 40015, is
  // the /Length checked below.
  EXPECT_EQ(stream.GetLength(), 40004 + 4 + 7);
  const int page = doc.AddPage();
  doc.GetPage(page)->Contents.push_back(doc.WriteContentsStream(stream));
  // With no lines there is nothing to write, and -1 stands in for an object number.
  EXPECT_EQ(doc.WriteLines({}), -1);
  EXPECT_EQ(doc.WriteObject({}), -1);
  doc.EndDoc();
  const std::string bytes = test::ReadFileBytes(folder / "long.pdf");
  // Position must still match the real file size after a long line and converted line breaks, or
  // offsets taken from it would be wrong.
  EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), doc.Position());
  EXPECT_NE(bytes.find("/Length 40015\r\n>>\r\nstream\r\n% " + std::string(40000, 'x') + "\r\nBT\r\nET\r\nQ\r\nendstream"),
            std::string::npos);
  const std::string check = Tool("qpdf --check", folder / "long.pdf");
  EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
}

TEST_F(PdfWriter, FileReplacedOnlyWhenComplete) {
  const std::string path = folder / "quote.pdf";
  WriteFileAtomic(path, "older");
  // The exception unwinds past an open document, so its destructor runs without EndDoc and must
  // drop what was written so far.
  EXPECT_THROW(
      {
        TPDFDocument doc;
        doc.BeginDoc(path);
        auto page = test::PageOf({});
        test::AddPageModelPage(doc, *page);
        throw std::runtime_error("page script failed");
      },
      std::runtime_error);
  EXPECT_EQ(test::ReadFileBytes(path), "older");
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1);

  TPDFDocument doc;
  doc.BeginDoc(path);
  EXPECT_EQ(test::ReadFileBytes(path), "older");  // untouched while it is written
  doc.EndDoc();
  EXPECT_EQ(test::ReadFileBytes(path).substr(0, 8), "%PDF-1.2");

  TPDFDocument missing;
  // The error comes from BeginDoc itself, not later from EndDoc, and the document must count as
  // closed afterwards.
  EXPECT_THROW(missing.BeginDoc(folder / "no such folder/quote.pdf"), EStreamError);
  EXPECT_FALSE(missing.IsOpen());
}

}  // namespace
}  // namespace rv
