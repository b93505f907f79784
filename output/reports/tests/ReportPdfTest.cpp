// Reports written as PDF, read back with qpdf, pdftotext, Python's zlib and
// xmllint.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/pictures/Pictures.h"
#include "core/pagemodel/NgShape.h"
#include "output/pdf/PdfClasses.h"
#include "output/pdf/RVPDFJob.h"
#include "output/pdf/tests/PdfTestFiles.h"
#include "output/reports/tests/ReportTestSupport.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::Tool;

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The report's data object, decoded by Python's zlib from the raw file into
// xmlFile, which must pass xmllint.
std::string ReportDataOf(const std::string& pdfFile, const std::string& xmlFile) {
  // The body is the 7 bytes NORVXML, three little-endian 32-bit numbers and, from byte 19, the
  // zlib data. The first number must equal the unpacked size. Any failed assert ends Python with a
  // non-zero exit code.
  static const char* const reader =
      "import sys, zlib, struct\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "at = data.index(b'%NORVANE REPORT\\r\\n')\n"
      "head_end = data.index(b'stream\\r\\n', at) + 8\n"
      "head = data[at:head_end].decode('latin-1')\n"
      "assert '/NorvaneXMLType /Report\\r\\n/NorvaneXMLCompressed /True' in head, head\n"
      "length = int(head.split('/Length ')[1].split('\\r\\n')[0])\n"
      "body = data[head_end:head_end + length]\n"
      "assert body[:7] == b'NORVXML'\n"
      "size, packed, zero = struct.unpack('<III', body[7:19])\n"
      "xml = zlib.decompress(body[19:])\n"
      "assert len(xml) == size\n"
      "open(sys.argv[2], 'wb').write(xml)\n";
  // Standard error is joined to the output so that a failed Python assert shows its text in the
  // test message.
  const test::TCommandResult r =
      test::RunCommand("python3 -c " + test::ShellQuote(reader) + " " + test::ShellQuote(pdfFile) + " " + test::ShellQuote(xmlFile) + " 2>&1");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // EXPECT_EQ does not stop the function, so it leaves here before reading an XML file that may
  // not exist.
  if (r.exitCode != 0) return "";
  Tool("xmllint --noout", xmlFile);
  return ReadFileBytes(xmlFile);
}

void CheckClean(const std::string& path) {
  const std::string check = Tool("qpdf --check", path);
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
}

// Gives each test its own folder and report. The report is declared last and so destroyed first,
// while the folder still exists. Export fixes the model number and dash code that the tests look
// for in the embedded XML.
class ReportPdf : public ::testing::Test {
protected:
  static void SetUpTestSuite() { testing_reports::EnsureGuiApp(); }

  std::string Export(const std::string& name, bool onlyIfData = false) {
    const std::string path = folder_ / name;
    // A null document with a path makes the report write a file of its own; the last test passes a
    // document and an empty path instead.
    report_.ExportToPDF(nullptr, path, "RVD-1", "A", onlyIfData);
    return path;
  }

  test::TempFolder folder_;
  TRVReport report_;
};

TEST_F(ReportPdf, WideColumnsAreScaledToThePageWithoutPageNumbers) {
  report_.Title = "Wide";
  // Twenty columns of width 1 need 20 units where the page offers 7.5, so the export must shrink
  // the report to 0.375.
  for (int c = 0; c < 20; ++c) report_.AddColumn("C" + std::to_string(c), 1, taLeftJustify, "");
  report_.AddRow();
  for (int c = 0; c < 20; ++c) report_.SetDataByIndex(c, "v" + std::to_string(c));
  const std::string path = Export("wide.pdf");
  CheckClean(path);
  // Scale is worked out during the export, so it can be read only after Export has run.
  EXPECT_DOUBLE_EQ(report_.Scale, 7.5 / 20);
  const std::string bytes = ReadFileBytes(path);
  EXPECT_NE(bytes.find("/F0 10 Tf\r\n0.003 w\r\n"), std::string::npos) << "every page starts so";
  EXPECT_NE(bytes.find("/F0 3.750 Tf\r\n"), std::string::npos) << "10 points at scale 7.5 / 20, unrounded";
  EXPECT_EQ(bytes.find("Page 1"), std::string::npos) << "PDF output writes no page number";
  // The newline belongs to what qpdf prints.
  EXPECT_EQ(Tool("qpdf --show-npages", path), "1\n");
  const std::string text = Tool("pdftotext", path, "-");
  EXPECT_NE(text.find("v19"), std::string::npos) << "the last column is on the page";
  EXPECT_NE(text.find("C0"), std::string::npos) << "headings";
}

// The first contents stream of the file, checked against its /Length.
std::string FirstContents(const std::string& bytes) {
  const std::size_t length = bytes.find("/Length ");
  // If no /Length was found, this search starts at npos and finds nothing either, so one check
  // below covers both.
  const std::size_t body = bytes.find(">>\r\nstream\r\n", length);
  if (length == std::string::npos || body == std::string::npos) return "";
  // stoul stops at the first character that is not a digit, so the rest of the dictionary does no
  // harm. The 8 skips "/Length " and its blank.
  const std::size_t size = std::stoul(bytes.substr(length + 8));
  // 12 is the number of characters in the marker searched for above, from ">>" to the line end
  // after "stream".
  const std::size_t start = body + 12;
  EXPECT_EQ(bytes.compare(start + size, 11, "endstream\r\n"), 0) << "/Length is the body's size";
  return bytes.substr(start, size);
}

// Every operator and number of a page as readers and the data tools expect
// them: headings centred at the band's bottom, a two-line cell with
// mark-up and escaped bytes, a right-aligned number, column and row lines.
TEST_F(ReportPdf, PageContentsHoldEachCellsOperatorsExactly) {
  report_.Options = DefaultReportOptions;
  report_.AddColumn("Name", 2, taLeftJustify, "");
  report_.AddColumn("Price", 1, taRightJustify, "0.00");
  report_.AddRow();
  // The line break inside the cell makes two drawn lines. Parentheses and the backslash must be
  // escaped in a PDF string, and byte E9 is written as octal 351. The mark-up and the outer spaces
  // must not reach the page.
  report_.SetDataByName("Name", " <b>Two</b>\r\n(lines) \\ Caf\xE9 ");
  report_.SetDataByName("Price", "12.5");
  const std::string contents = FirstContents(ReadFileBytes(Export("contents.pdf")));
  // At 72 points to the inch and a left margin of 36, Name runs from 36 to 180 and Price to 252,
  // while the row lines reach 576, 7.5 inches across. Each cell is clipped one point inside its
  // column: 37 with a width of 142, then 181 with a width of 70. The three inches of columns fit
  // the page, so the font stays at 10 points.
  const std::vector<std::string> lines = {
      "/F0 10 Tf", "0.003 w",
      // the headings
      "q", "37 666 142 36 re", "W n", "BT", "1 0 0 1 94.687 668.475 Tm", "(Name) Tj", "ET", "Q",
      "q", "181 666 70 36 re", "W n", "BT", "1 0 0 1 204.599 668.475 Tm", "(Price) Tj", "ET", "Q",
      "36 666 m", "576 666 l", "S",
      // the row: outer column lines, the cells each with the line at its right
      "36 666 m", "36 643 l", "S", "576 666 m", "576 643 l", "S",
      "q", "37 643 142 23 re", "W n", "BT", "1 0 0 1 37 656.975 Tm", "(Two) Tj",
      "1 0 0 1 37 645.5 Tm", "(\\(lines\\) \\\\ Caf\\351) Tj", "ET", "Q",
      "180 666 m", "180 643 l", "S",
      "q", "181 643 70 23 re", "W n", "BT", "1 0 0 1 226.025 651.049 Tm", "(12.50) Tj", "ET", "Q",
      "252 666 m", "252 643 l", "S",
      // the row line
      "36 643 m", "576 643 l", "S"};
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  // The whole stream is compared, so a changed order, an added operator or another rounding of a
  // number fails here.
  EXPECT_EQ(contents, expected);
}

TEST_F(ReportPdf, TitleOutlineTextsAndTheRowsAsData) {
  report_.Title = "Price List";
  report_.Options = DefaultReportOptions;
  report_.AddColumn("Name", 2, taLeftJustify, "");
  report_.AddColumn("Price", 1, taRightJustify, "0.00");
  report_.AddColumn("Note", 2, taCenter, "");
  report_.AddReportText(rsTitle, "<b>Price List</b>", DT_CENTER, "Arial", 14, fsBold);
  report_.AddRow();
  // The space after the escape matters: a hex escape in C++ takes in all hex digits that follow,
  // so a letter from a to f there would become part of it.
  report_.SetDataByName("Name", "Caf\xE9 table");  // Windows-1252 e acute
  report_.SetDataByName("Price", "12.5");
  report_.SetDataByName("Note", "<i>A&B</i> \"quoted\"");
  report_.AddRow();
  report_.SetDataByName("Name", "Second");
  // With the two rows above this makes 152, enough for the minimum of three pages checked below.
  for (int r = 0; r < 150; ++r) {
    report_.AddRow();
    report_.SetDataByName("Name", "filler " + std::to_string(r));
  }
  const std::string path = Export("list.pdf");
  CheckClean(path);
  // stoi ignores the newline after the number.
  const int pages = std::stoi(Tool("qpdf --show-npages", path));
  EXPECT_GE(pages, 3) << "the rows run over several pages";
  const std::string outline = Tool("qpdf --json --json-key=outlines", path);
  // One outline entry for the whole report, however many pages it fills.
  EXPECT_EQ(Count(outline, "\"title\": \"Price List\""), 1u) << outline;

  const std::string text = Tool("pdftotext", path, "-");
  // pdftotext gives UTF-8, so the single byte E9 set above comes back as C3 A9.
  EXPECT_NE(text.find("Caf\xC3\xA9 table"), std::string::npos) << "the e acute survives";
  EXPECT_NE(text.find("12.50"), std::string::npos) << "the column's number format";
  EXPECT_NE(text.find("A&B \"quoted\""), std::string::npos) << "mark-up removed";
  EXPECT_NE(text.find("filler 149"), std::string::npos);

  const std::string xml = ReportDataOf(path, folder_ / "data.xml");
  EXPECT_NE(xml.find("<Report name=\"Price List\" modelnumber=\"RVD-1\" dashcode=\"A\">"), std::string::npos) << xml;
  // The cell's tags are gone, the ampersand is escaped and the quotes stay plain, as in the
  // model's own XML.
  EXPECT_NE(xml.find("<Field name=\"Note\">A&amp;B \"quoted\"</Field>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("Caf\xC3\xA9 table"), std::string::npos) << "UTF-8 in the XML";
  EXPECT_EQ(xml.find("<?xml"), std::string::npos) << "no declaration";
}

TEST_F(ReportPdf, OnlyIfDataWritesNothingWithoutRowsAndAFailureKeepsTheOlderFile) {
  report_.AddColumn("A", 1, taLeftJustify, "");
  const std::string path = Export("none.pdf", true);
  EXPECT_FALSE(fs::exists(path)) << "no rows, nothing written";

  // Without onlyIfData a report without rows is one page of titles,
  // headings and footer.
  report_.Options = DefaultReportOptions;
  const std::string empty = Export("empty.pdf");
  CheckClean(empty);
  EXPECT_EQ(Tool("qpdf --show-npages", empty), "1\n");
  EXPECT_NE(Tool("pdftotext", empty, "-").find("A"), std::string::npos);

  // A failure while laying out leaves an older file of the name as it was.
  testing_reports::FillSmallReport(report_, 30);
  {
    // The inner block closes the stream, so the old bytes are on disk before the export starts.
    std::ofstream old(folder_ / "kept.pdf", std::ios::binary);
    old << "older file";
  }
  // Stops the export by throwing from the progress call once more than half is done, when work on
  // the output is already under way.
  report_.OnUpdateProgress = [](TRVReport&, const std::string&, double pct) {
    if (pct > 50) throw std::runtime_error("stopped");
  };
  EXPECT_THROW(Export("kept.pdf"), std::runtime_error);
  EXPECT_EQ(ReadFileBytes(folder_ / "kept.pdf"), "older file");
  // Each comparison adds 0 or 1. A leftover under any extension but .xml would raise the count,
  // and none.pdf must not be among the files.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder_.path())) files += entry.path().extension() != ".xml";
  EXPECT_EQ(files, 2) << "empty.pdf and kept.pdf: no temporary file left beside them";
}

TEST_F(ReportPdf, PictureCellsAreImagesAndOtherTextsStayText) {
  report_.DisplayTitle = "Pics";
  report_.AddColumn("Picture", 1, taLeftJustify, "Picture");
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  TRVPictureInfo info;
  info.ModelNumber = "K-1";
  report_.AddRow();
  // The picture travels in the cell as text: its info and JPEG bytes are packed into one string.
  report_.SetDataByIndex(0, PackPicture(info, EncodeJPEG(image)));
  report_.AddRow();
  // This column has the picture format too, but a value that is not a packed picture is written as
  // text.
  report_.SetDataByIndex(0, "no picture here");
  const std::string path = Export("pictures.pdf");
  CheckClean(path);
  const std::string bytes = ReadFileBytes(path);
  EXPECT_EQ(Count(bytes, "% Bitmap"), 1u);
  // The image's caption joins the display title and a three-digit number.
  EXPECT_NE(bytes.find("% Caption = Pics001"), std::string::npos);
  EXPECT_NE(Tool("pdftotext", path, "-").find("no picture here"), std::string::npos);
}

// A quote sheet of one page whose PDF job appends a report after each
// product, from its after-product hook.
TEST_F(ReportPdf, ReportAppendedByTheJobsHook) {
  RegisterSheetControlClasses();
  TRVForm sheet;
  sheet.QuoteInfo().MainTable = "Products";
  TNgGraphicsPage& g = sheet.QuoteGraphics().GetPage(sheet.QuoteGraphics().AddPage());
  g.GetLayer(g.AddLayer("Background")).Add(std::make_unique<TNgBox>(0.5, 0.5, 8, 10.5));
  sheet.AddPage("Front", &g);
  sheet.PrepareAfterLoad(true, false);
  TRVProductDataGrid products;
  products.AddColumn("Products", "stdProductName", dtString);
  // Two products make the job call its hook twice, which leads to the four pages and two report
  // objects expected below.
  products.AddKeyRow("RVD-100", "A", false);
  products.AddKeyRow("RVD-200", "", false);

  testing_reports::FillSmallReport(report_, 2);
  report_.Title = "Attached";
  TRVPDFJob job;
  // The lambda holds the report by reference and runs only inside Execute, while the fixture is
  // alive.
  job.OnAfterProduct = [&](TRVPDFJob& j, const std::string& model, const std::string& dash) {
    // With the job's document and no path, the pages and the data object go into the PDF being
    // built. The report has two rows, so the last argument does not suppress it.
    report_.ExportToPDF(j.Document, "", model, dash, true);
  };
  const std::string path = folder_ / "quote.pdf";
  // Execute returns its error as text; empty means success.
  EXPECT_EQ(job.Execute(sheet, products, path, pdoEmbedXML), "");
  CheckClean(path);
  EXPECT_EQ(Tool("qpdf --show-npages", path), "4\n") << "sheet, report, sheet, report";
  const std::string bytes = ReadFileBytes(path);
  EXPECT_EQ(Count(bytes, "%NORVANE REPORT"), 2u);
  EXPECT_NE(bytes.find("%NORVANE XML"), std::string::npos) << "the job's own data stays";
  EXPECT_NE(Tool("pdftotext", path, "-").find("a1"), std::string::npos);
}

}  // namespace
}  // namespace rv
