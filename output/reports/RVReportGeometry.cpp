/*
 * Turns a report's measurements in inches into whole device units, without drawing. The page size
 * feeds the bands and the column scale, and the scale in turn feeds the column widths.
 * AssignColumnEdges stores each enabled column's Left in the report and ColumnSpanRight starts
 * from that stored value, so the edges must be assigned first, with the same dpiX and scale.
 */
#include "output/reports/RVReportGeometry.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace rv {

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

int ColumnWidth(const TRVReportColumn& column, double dpiX, double scale) {
  return Round(dpiX * column.Width * scale);
}

}  // namespace

TReportPageSize ReportPdfPageSize(const TRVReport& report) {
  TReportPageSize page;
  if (report.PageWidth > 0) page.Width = report.PageWidth;
  if (report.PageHeight > 0) page.Height = report.PageHeight;
  if (!(report.Options & ReportOptionBit(roPortrait))) std::swap(page.Width, page.Height);
  return page;
}

TReportBands ReportPageBands(const TRVReport& report, const TReportPageSize& page, double dpiX, double dpiY,
                             bool withTitles) {
  const int left = Round(dpiX * report.LeftMargin);
  const int right = Round(dpiX * (page.Width - report.RightMargin));
  double y = report.TopMargin;
  TReportBands bands;
  bands.Title = {left, Round(dpiY * y), right, Round(dpiY * y)};
  if (withTitles) {
    y += report.TitleHeight;
    bands.Title.Bottom = Round(dpiY * y);
  }
  bands.Header = {left, Round(dpiY * y), right, Round(dpiY * (y + report.HeaderHeight))};
  const int footerTop = Round(dpiY * (page.Height - report.FooterHeight));
  // The body reuses the rounded header bottom and footer top, so rounding opens no gap between the
  // bands.
  bands.Body = {left, bands.Header.Bottom, right, footerTop};
  bands.Footer = {left, footerTop, right, Round(dpiY * page.Height)};
  return bands;
}

double ReportColumnScale(const TRVReport& report, const TReportPageSize& page) {
  double total = 0;
  for (const TRVReportColumn& column : report.Columns)
    if (column.Enabled) total += column.Width;
  if (total <= 0) return 1;
  const double available = page.Width - report.LeftMargin - report.RightMargin;
  // Enabled widths of 4 and 6 inches on an 8.5 inch page with 0.5 inch margins give 7.5 / 10 =
  // 0.75.
  return (total > available || report.ResizeToPage) ? available / total : 1;
}

void AssignColumnEdges(TRVReport& report, int bodyLeft, double dpiX, double scale) {
  int left = bodyLeft;
  for (TRVReportColumn& column : report.Columns) {
    if (!column.Enabled) continue;
    column.Left = left;
    left += ColumnWidth(column, dpiX, scale);
  }
}

int ColumnSpanRight(const TRVReport& report, int first, int last, double dpiX, double scale) {
  assert(first >= 0 && first < static_cast<int>(report.Columns.size()));
  int right = report.Columns[static_cast<std::size_t>(first)].Left;
  for (int c = first; c <= last && c < static_cast<int>(report.Columns.size()); ++c) {
    const TRVReportColumn& column = report.Columns[static_cast<std::size_t>(c)];
    // Widths are rounded one by one, as in AssignColumnEdges, so the sum meets the next enabled
    // column's Left: two 0.7 inch columns at 72 units per inch take 50 + 50 = 100, not
    // round(100.8) = 101.
    if (column.Enabled) right += ColumnWidth(column, dpiX, scale);
  }
  return right;
}

}  // namespace rv
