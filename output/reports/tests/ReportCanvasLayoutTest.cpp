// Report pages drawn on the 600-dpi virtual device: what lands where.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "output/print/PrintPreview.h"
#include "output/reports/RVReportGeometry.h"
#include "output/reports/tests/ReportTestSupport.h"

namespace rv {
namespace {

using testing_reports::FirstInkRow;
using testing_reports::IsBlank;
using testing_reports::TCapturingWindow;
using testing_reports::TCapturingWindowScope;

// The ink of a region: its bounding box, or Left -1 when blank.
TReportRect InkBox(const QImage& image, const TReportRect& region) {
  // Right and Bottom are exclusive: a single ink pixel at (5, 7) gives {5, 7, 6, 8}. The region is
  // cut off at the image's right and lower edges but not at zero, so callers must pass a Left and
  // Top that are not negative.
  TReportRect box{-1, -1, -1, -1};
  for (int y = region.Top; y < region.Bottom && y < image.height(); ++y)
    for (int x = region.Left; x < region.Right && x < image.width(); ++x) {
      if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
      // The first ink pixel replaces the -1 markers. Without this step std::min would keep Left
      // and Top at -1 for good.
      if (box.Left < 0) box = {x, y, x + 1, y + 1};
      box.Left = std::min(box.Left, x);
      box.Right = std::max(box.Right, x + 1);
      box.Top = std::min(box.Top, y);
      box.Bottom = std::max(box.Bottom, y + 1);
    }
  return box;
}

// Draws a report through its Preview and inspects the page images that reach TCapturingWindow.
// Bands computes where title, header, body and footer should lie on the same device, and the tests
// then look for ink inside or outside those rectangles. Positions are in 600-dpi pixels, so a
// one-inch column is 600 wide when it is not scaled.
class ReportCanvasLayout : public ::testing::Test {
protected:
  static void SetUpTestSuite() { testing_reports::EnsureGuiApp(); }

  ReportCanvasLayout() {
    report_.OutputDevice = &device_;
    // No lines, headings or page numbers unless a test asks: only texts ink.
    report_.Options = ReportOptionBit(roPortrait);
  }

  // Previews and answers the pages the window was shown.
  const std::vector<QImage>& PreviewPages() {
    // Shown keeps its entries between calls and exactly one is expected here, so a test that
    // previews twice must clear it first. The result refers into Shown and dies with that clear; a
    // page needed longer has to be copied.
    report_.Preview();
    EXPECT_EQ(TCapturingWindow::Shown.size(), 1u);
    EXPECT_EQ(TCapturingWindow::Shown.back().PageCount, report_.PageCount)
        << "the measuring pass counts the pages the drawing pass makes";
    return TCapturingWindow::Shown.back().Pages;
  }

  TReportBands Bands(bool withTitles) const {
    // The constructor takes a non-const device, hence the cast in this const method; the engine is
    // used here just to read the page size.
    const TPrintPreview engine(const_cast<TVirtualPrintDevice*>(&device_));
    return ReportPageBands(report_, {engine.PageWidth, engine.PageHeight}, 600, 600, withTitles);
  }

  // Rows are MinRowHeight (0.2 in = 120 pixels) high for one-line texts.
  static constexpr int kRow = 120;

  // Declared before report_, which holds its address: members are destroyed in reverse order, so
  // the device outlives the report.
  TVirtualPrintDevice device_;
  TRVReport report_;
  TCapturingWindowScope window_;
};

TEST_F(ReportCanvasLayout, MergeBlockSpansItsFirstRowAndEmptiesTheRest) {
  for (const char* caption : {"A", "B", "C", "D"}) report_.AddColumn(caption, 1, taLeftJustify, "");
  for (int r = 0; r < 5; ++r) {
    report_.AddRow();
    for (int c = 0; c < 4; ++c) report_.SetDataByIndex(c, "x");
  }
  report_.Rows[2][0] = "WWWWWWWWWWWWWWWWWWWW";  // wider than one column, one line over three
  // The arguments are left column, top row, right column, bottom row: columns 0 to 2 of rows 2 and
  // 3. The other cells of the block still hold "x", which must not be drawn.
  report_.MergeCells(0, 2, 2, 3);
  const std::vector<QImage>& pages = PreviewPages();
  ASSERT_EQ(pages.size(), 1u);
  const QImage& page = pages[0];
  const TReportBands b = Bands(true);
  const int left = b.Body.Left;
  const int row2 = b.Body.Top + 2 * kRow, row3 = row2 + kRow, row4 = row3 + kRow;
  // Row 2's first cell runs on one line across columns 0 to 2.
  const TReportRect ink = InkBox(page, {left, row2, left + 3 * 600, row3});
  EXPECT_GT(ink.Right, left + 1200) << "the anchor's text reaches into column 2";
  EXPECT_LT(ink.Bottom - ink.Top, kRow) << "one line";
  // Row 3 is empty in the block's columns, column D keeps its value.
  EXPECT_TRUE(IsBlank(page, left, row3, left + 3 * 600, row4));
  // Column D lies outside the block, so its ink shows that row 3 itself is still drawn and that
  // just the merged cells are left out.
  EXPECT_FALSE(IsBlank(page, left + 3 * 600, row3, left + 4 * 600, row4));
  // Rows outside the block are drawn cell by cell.
  EXPECT_FALSE(IsBlank(page, left + 600, row4, left + 1200, row4 + kRow));
}

TEST_F(ReportCanvasLayout, SectionsCountedPagesAndTitlesPerSection) {
  report_.AddColumn("A", 1, taLeftJustify, "");
  report_.AddReportText(rsTitle, "Plain title", DT_CENTER, "Arial", 14, 0);
  // Enough rows for overflow pages before and after a break.
  for (int r = 0; r < 120; ++r) {
    report_.AddRow();
    report_.SetDataByIndex(0, "row " + std::to_string(r));
  }
  // The break follows row 99, so rows 0 to 99 come before it and rows 100 to 119 form the new
  // section.
  report_.NewPage("Second", 99);
  const std::vector<QImage>& pages = PreviewPages();
  const TReportBands first = Bands(true), plain = Bands(false);
  // Integer division drops a part row, because a row that does not fit whole moves to the next
  // page. With the default bands on a letter page this is 5250 / 120 = 43 rows with titles and
  // 5700 / 120 = 47 without.
  const int rowsFirst = (first.Body.Bottom - first.Body.Top) / kRow;
  const int rowsPlain = (plain.Body.Bottom - plain.Body.Top) / kRow;
  ASSERT_GT(rowsFirst, 0);
  // 100 rows before the break: page 1 with titles, overflow pages without.
  int expected = 1, left = 100 - rowsFirst;
  // With 43 and 47 rows a page, 57 rows remain after page 1, then 10, then none, so three pages
  // precede the break and sectionPage is 3.
  while (left > 0) {
    ++expected;
    left -= rowsPlain;
  }
  const int sectionPage = expected;  // 0-based index of the break's page
  // Rounds up to whole pages: (20 + 42) / 43 = 1. The titled row count applies because overflow
  // pages within a section repeat the titles.
  expected += (20 + rowsFirst - 1) / rowsFirst;
  ASSERT_EQ(static_cast<int>(pages.size()), expected);
  // The title is centred; the rows lie in the first inch of the body.
  auto titleInk = [&](int page) {
    // The searched area reaches down to the titled header's top, which on an untitled page already
    // covers the header and the first rows. Leaving out 900 pixels at each side keeps the one-inch
    // column out of it, so just a centred title can ink here.
    return !IsBlank(pages[page], first.Body.Left + 900, 0, first.Body.Right - 900, first.Header.Top);
  };
  EXPECT_TRUE(titleInk(0));
  EXPECT_FALSE(titleInk(1)) << "an overflow page before the first break carries no titles";
  // The search starts at the top of the page, so it also shows that nothing is drawn above the
  // rows. The gap between the body's top and the first ink is taken from page 0, as it depends on
  // the font, and must be the same here.
  EXPECT_NEAR(FirstInkRow(pages[1], plain.Body.Left, 0, plain.Body.Right, plain.Body.Bottom),
              plain.Header.Bottom +
                  FirstInkRow(pages[0], first.Body.Left, first.Body.Top, first.Body.Right, first.Body.Bottom) -
                  first.Body.Top,
              2)
      << "rows start right below the header band";
  EXPECT_TRUE(titleInk(sectionPage)) << "the break's page carries titles";
}

TEST_F(ReportCanvasLayout, BreakBeforeTheFirstRowTitlesEveryPageWithItsSectionText) {
  report_.AddColumn("A", 1, taLeftJustify, "");
  // A break after row -1 comes before the first row, so the report is in section 1 from its first
  // page on and has no untitled overflow pages.
  report_.NewPage("First", -1);
  const int t = report_.AddReportText(rsTitle, "plain", DT_LEFT, "Arial", 10, 0);
  // The section text is much wider than the plain one.
  report_.SetReportTextString(t, "WWWWWWWWWWWWWWWWWWWWWWWWW", 1);
  // Eighty one-line rows do not fit one body, which holds about 43 on a titled letter page, so the
  // loop below also sees an overflow page.
  for (int r = 0; r < 80; ++r) {
    report_.AddRow();
    report_.SetDataByIndex(0, "r");
  }
  const std::vector<QImage>& pages = PreviewPages();
  ASSERT_GE(pages.size(), 2u);
  const TReportBands b = Bands(true);
  for (const QImage& page : pages) {
    const TReportRect ink = InkBox(page, b.Title);
    ASSERT_GE(ink.Left, 0) << "every page of a section carries titles";
    // At 10 points an em is about 83 pixels, so the five letters of "plain" stay far below 1500
    // while 25 capital Ws exceed it. The width thus tells which text was drawn.
    EXPECT_GT(ink.Right - ink.Left, 1500) << "section 1's text";
  }
}

TEST_F(ReportCanvasLayout, RowTallerThanTheBodyStartsAPageAndOverflowsTheFooter) {
  report_.AddColumn("A", 2, taLeftJustify, "");
  report_.AddRow();
  report_.SetDataByIndex(0, "short");
  std::string tall;
  // Together with "end" this makes 91 lines in a single row, more than a body can hold. A row is
  // not split, so it has to run over the body's lower edge.
  for (int i = 0; i < 90; ++i) tall += "line<br>";
  report_.AddRow();
  report_.SetDataByIndex(0, tall + "end");
  const std::vector<QImage>& pages = PreviewPages();
  ASSERT_EQ(pages.size(), 2u);
  const TReportBands plain = Bands(false);
  // Searched from the top to the very end of the page, so ink above the body would fail the first
  // check below.
  const int top = FirstInkRow(pages[1], plain.Body.Left, 0, plain.Body.Right, pages[1].height());
  EXPECT_GE(top, plain.Body.Top) << "the tall row sits at the top of the new page's body";
  EXPECT_LT(top, plain.Body.Top + 40);
  EXPECT_FALSE(IsBlank(pages[1], plain.Footer.Left, plain.Footer.Top, plain.Footer.Right, plain.Footer.Bottom))
      << "and runs on into the footer band";

  // As the only row it stays on the first page: no empty page before it.
  report_.Rows.erase(report_.Rows.begin());
  // PreviewPages expects a single captured window, so the first one has to go. The reference pages
  // points into it and must not be used from here on.
  TCapturingWindow::Shown.clear();
  EXPECT_EQ(PreviewPages().size(), 1u);
}

TEST_F(ReportCanvasLayout, PageNumberPlacedByPosition) {
  report_.Options |= ReportOptionBit(roShowPageNum);
  testing_reports::FillSmallReport(report_, 2);
  struct TCase {
    int position;
    const char* where;
  };
  for (const TCase& c : {TCase{DT_CENTER | DT_VCENTER, "centre"}, TCase{DT_RIGHT | DT_BOTTOM, "right bottom"},
                         TCase{DT_LEFT | DT_TOP, "left top"}}) {
    SCOPED_TRACE(c.where);
    report_.PageNumPosition = c.position;
    TCapturingWindow::Shown.clear();
    // Copied rather than referenced, because the next round clears Shown; a QImage shares its
    // pixel data and stays valid.
    const QImage page = PreviewPages().at(0);
    const TReportBands b = Bands(true);
    const TReportRect ink = InkBox(page, {b.Footer.Left, b.Footer.Top + 2, b.Footer.Right, b.Footer.Bottom});
    ASSERT_GE(ink.Left, 0) << "Page 1 of 1 is drawn";
    const int middleX = (b.Footer.Left + b.Footer.Right) / 2, middleY = (b.Footer.Top + b.Footer.Bottom) / 2;
    // DT_LEFT and DT_TOP are both 0 and cannot be tested as bits, so left top is what remains once
    // centre and right are ruled out.
    if (c.position & DT_CENTER) {
      EXPECT_NEAR((ink.Left + ink.Right) / 2, middleX, 30);
      EXPECT_NEAR((ink.Top + ink.Bottom) / 2, middleY, 30);
    } else if (c.position & DT_RIGHT) {
      EXPECT_NEAR(ink.Right, b.Footer.Right, 30);
      // The tolerances leave room for the space a font keeps around its glyphs, so the ink need
      // not touch the band's edge.
      EXPECT_NEAR(ink.Bottom, b.Footer.Bottom, 40);
    } else {
      EXPECT_NEAR(ink.Left, b.Footer.Left, 30);
      EXPECT_LT(ink.Top, b.Footer.Top + 60);
    }
  }
}

TEST_F(ReportCanvasLayout, CellTextsAreCentredVerticallyAndReadNoFile) {
  report_.AddColumn("A", 1, taLeftJustify, "");
  report_.AddColumn("B", 1, taLeftJustify, "");
  report_.AddColumn("C", 1, taLeftJustify, "");
  report_.AddRow();
  // Four lines set the height of the whole row, which gives the single line in column B free space
  // to be centred in.
  report_.SetDataByIndex(0, "one<br>two<br>three<br>four");
  report_.SetDataByIndex(1, "mid");
  report_.SetDataByIndex(2, "<img src=\"file:///etc/hostname\"><img src=\"/etc/hostname\">");
  const QImage page = PreviewPages().at(0);
  const TReportBands b = Bands(true);
  const int left = b.Body.Left;
  const TReportRect tall = InkBox(page, {left, b.Body.Top, left + 600, b.Body.Bottom});
  const TReportRect mid = InkBox(page, {left + 600, b.Body.Top, left + 1200, b.Body.Bottom});
  ASSERT_GE(tall.Left, 0);
  ASSERT_GE(mid.Left, 0);
  // Aligned to the top, the single line would lie about one and a half line heights above the
  // middle of the four, well outside the tolerance.
  EXPECT_NEAR((mid.Top + mid.Bottom) / 2, (tall.Top + tall.Bottom) / 2, 40) << "one line centred on four";
  // A placeholder for a picture that could not be loaded would count as ink too, so the cell has
  // to stay entirely white.
  EXPECT_TRUE(IsBlank(page, left + 1200, b.Body.Top, left + 1800, b.Body.Bottom)) << "pictures named draw nothing";
}

TEST_F(ReportCanvasLayout, HeadingsAndLinesOnAReportWithoutRows) {
  // Puts back the options the fixture takes away, since this test is about the headings and lines
  // themselves.
  report_.Options = DefaultReportOptions;
  report_.AddColumn("Heading", 1, taLeftJustify, "");
  report_.AddReportText(rsFooter, "foot", DT_LEFT, "Arial", 10, 0);
  const std::vector<QImage>& pages = PreviewPages();
  ASSERT_EQ(pages.size(), 1u);
  const TReportBands b = Bands(true);
  // The area stops 2 pixels above the band's end, so the line at Header.Bottom cannot pass for the
  // caption.
  EXPECT_FALSE(IsBlank(pages[0], b.Header.Left + 5, b.Header.Top, b.Header.Left + 600, b.Header.Bottom - 2))
      << "the caption";
  // The one column is 600 pixels wide, so black at 2000 shows that the line runs on across the
  // page and does not stop at the column.
  EXPECT_EQ(QColor(pages[0].pixel(b.Header.Left + 2000, b.Header.Bottom)), QColor(Qt::black))
      << "the line under the headings";
  EXPECT_FALSE(IsBlank(pages[0], b.Footer.Left, b.Footer.Top, b.Footer.Left + 600, b.Footer.Bottom)) << "footer";

  // Printed with onlyIfData nothing happens.
  report_.Print(1, true, true);
  // The preview above made a page even without rows, whereas this print must neither leave a page
  // behind nor a document open.
  EXPECT_TRUE(device_.Pages().empty());
  EXPECT_FALSE(device_.Printing());
}

TEST_F(ReportCanvasLayout, PrintWithoutEndingTheDocumentStaysInTheOpenJob) {
  testing_reports::FillSmallReport(report_, 3);
  device_.BeginDoc();
  // Gives the job a page of its own before the report starts, so the report has to open a second
  // page instead of drawing over this one.
  device_.Canvas().fillRect(0, 0, 50, 50, Qt::black);
  // The last argument leaves the document open for the caller, who has to call EndDoc. The 2
  // copies asked for have no effect because the job was begun before.
  report_.Print(2, false, false);
  EXPECT_TRUE(device_.Printing()) << "the job's document stays open";
  EXPECT_EQ(device_.Copies(), 1) << "a running job's copies are not the report's";
  device_.EndDoc();
  ASSERT_EQ(device_.Pages().size(), 2u) << "the job's page, then the report's";
  EXPECT_FALSE(IsBlank(device_.Pages()[1]->ToImage(), 0, 0, 4800, 6300));
}

TEST_F(ReportCanvasLayout, FailureAbortsTheDocumentAndResetsTheEngine) {
  testing_reports::FillSmallReport(report_, 40);
  std::vector<double> progress;
  report_.OnUpdateProgress = [&](TRVReport&, const std::string& text, double pct) {
    progress.push_back(pct);
    // Throws in the middle of the drawing, when a document is open and has to be aborted. The
    // value is recorded before the throw, and a closing call with -1 passes this condition, so it
    // can be recorded as well.
    if (text == "Displaying Preview" && pct > 50) throw std::runtime_error("stopped");
  };
  EXPECT_THROW(report_.Print(3, false, true), std::runtime_error);
  EXPECT_FALSE(device_.Printing()) << "aborted";
  EXPECT_TRUE(device_.Pages().empty());
  // The report asked for 3 copies; finding 1 and an empty title shows that the device's settings
  // were put back and do not leak into the next job.
  EXPECT_EQ(device_.Copies(), 1);
  EXPECT_EQ(device_.Title(), "");
  ASSERT_FALSE(progress.empty());
  // The last value before the exception was above 50, so -1 can be here just because Print
  // reported the end of progress while the exception passed through.
  EXPECT_EQ(progress.back(), -1) << "progress ended";
  EXPECT_EQ(report_.CurrentEngine(), nullptr);
}

}  // namespace
}  // namespace rv
