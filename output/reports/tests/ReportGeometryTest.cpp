/*
 * Checks the arithmetic that places a report on its page, without drawing anything. Sizes in
 * inches are multiplied by a resolution, and for columns by a scale, then rounded to whole pixels.
 * Column edges are stored in the report's columns, and the span calculation reads them back, so
 * edges have to be assigned first and again after a column is switched on or off.
 */
#include "output/reports/RVReportGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace rv {
namespace {

// The room for columns is the page width less the side margins, 8.5 - 0.5 - 0.5 = 7.5 inches.
// Enabled columns are shrunk when their sum exceeds it and stretched just when ResizeToPage is
// set; with no enabled width the scale stays 1, which avoids a division by zero.
TEST(ReportColumnScale, FitsWideColumnsAndKeepsNarrowOnes) {
  struct Case {
    std::vector<double> widths;
    std::vector<bool> enabled;
    bool resize;
    double scale;
  };
  const Case cases[] = {
      {{1, 2, 1}, {true, true, true}, false, 1.0},           // narrower than 7.5 inches
      {{1, 2, 1}, {true, true, true}, true, 7.5 / 4},        // stretched to the page
      {{10, 5, 5}, {true, true, true}, false, 7.5 / 20},     // 20 inches on a letter page
      {{10, 5, 5}, {true, false, true}, false, 7.5 / 15},    // a disabled column takes no room
      {{3}, {false}, false, 1.0},                            // nothing enabled
      {{}, {}, true, 1.0},
  };
  for (const Case& c : cases) {
    TRVReport report;
    report.ResizeToPage = c.resize;
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
      report.AddColumn("C", c.widths[i], taLeftJustify, "");
      report.EnableColumn(static_cast<int>(i), c.enabled[i]);
    }
    EXPECT_DOUBLE_EQ(ReportColumnScale(report, ReportPdfPageSize(report)), c.scale) << c.widths.size();
  }
}

TEST(ReportPageBands, TitleHeaderBodyAndFooterAt600Dpi) {
  TRVReport report;
  const TReportPageSize letter;
  // Bands are stacked from the top margin: 0.5 inch is 300, a title of 0.75 inch ends at 750 and a
  // header of 0.5 inch at 1050. The footer takes the last 0.5 inch of the 6600-pixel page, and the
  // body gets what lies between.
  const TReportBands titled = ReportPageBands(report, letter, 600, 600, true);
  EXPECT_EQ(titled.Title, (TReportRect{300, 300, 4800, 750}));
  EXPECT_EQ(titled.Header, (TReportRect{300, 750, 4800, 1050}));
  EXPECT_EQ(titled.Body, (TReportRect{300, 1050, 4800, 6300}));
  EXPECT_EQ(titled.Footer, (TReportRect{300, 6300, 4800, 6600}));  // the bottom margin takes no part

  const TReportBands plain = ReportPageBands(report, letter, 600, 600, false);
  // Without titles the title band collapses to no height and the header moves up to the margin,
  // which gives the body 450 more pixels.
  EXPECT_EQ(plain.Title.Top, plain.Title.Bottom);
  EXPECT_EQ(plain.Header, (TReportRect{300, 300, 4800, 600}));
  EXPECT_EQ(plain.Body.Top, 600);

  // Edges are rounded one by one, not as top plus rounded height.
  report.TopMargin = 0.33;
  report.TitleHeight = 0.33;
  const TReportBands points = ReportPageBands(report, letter, 72, 72, true);
  EXPECT_EQ(points.Title.Top, 24);     // 23.76
  EXPECT_EQ(points.Title.Bottom, 48);  // 47.52
}

TEST(ReportPdfPageSize, DefaultsAndLandscape) {
  TRVReport report;
  EXPECT_DOUBLE_EQ(ReportPdfPageSize(report).Width, 8.5);
  EXPECT_DOUBLE_EQ(ReportPdfPageSize(report).Height, 11);
  report.PageWidth = 8.27;
  // A height of -1 stands for the default of 11 inches. Clearing roPortrait then swaps the two
  // sides, so 8.27 by 11 becomes 11 by 8.27.
  report.PageHeight = -1;
  report.Options &= ~ReportOptionBit(roPortrait);
  EXPECT_DOUBLE_EQ(ReportPdfPageSize(report).Width, 11);
  EXPECT_DOUBLE_EQ(ReportPdfPageSize(report).Height, 8.27);
}

TEST(ReportColumnEdges, EnabledColumnsSideBySideAndMergedSpans) {
  TRVReport report;
  report.AddColumn("A", 1, taLeftJustify, "");
  report.AddColumn("B", 2, taLeftJustify, "");
  report.AddColumn("C", 1.001, taLeftJustify, "");
  AssignColumnEdges(report, 300, 600, 1);
  EXPECT_EQ(report.Columns[0].Left, 300);
  EXPECT_EQ(report.Columns[1].Left, 900);
  EXPECT_EQ(report.Columns[2].Left, 2100);
  // Starts at column 0's stored Left and adds the widths before rounding: 300 + 600 + 1200 + 600.6
  // = 2700.6.
  EXPECT_EQ(ColumnSpanRight(report, 0, 2, 600, 1), 2701);  // 600.6 rounds up
  // The scale applies to the widths but not to the stored Left: 900 + 2 * 600 * 0.5 = 1500.
  EXPECT_EQ(ColumnSpanRight(report, 1, 1, 600, 0.5), 1500);

  report.EnableColumn(1, false);
  // Switching a column off does not move the others by itself as far as this test relies on it;
  // the edges are assigned anew, and column 2 takes the place at 300 + 600 = 900.
  AssignColumnEdges(report, 300, 600, 1);
  EXPECT_EQ(report.Columns[2].Left, 900);
  EXPECT_EQ(ColumnSpanRight(report, 0, 2, 600, 1), 1501);  // the disabled column adds nothing
}

}  // namespace
}  // namespace rv
