// The page geometry of a report laid out on a device: the bands of a page,
// the column scale and the columns' left edges, in device units (printer or
// preview pixels, or PDF points at 72 per inch).
#pragma once

#include "output/reports/RVBasicReports.h"

namespace rv {

struct TReportRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TReportRect&) const = default;
};

struct TReportBands {
  TReportRect Title;  // empty (Top == Bottom) on a page without titles
  TReportRect Header;
  TReportRect Body;
  TReportRect Footer;
};

struct TReportPageSize {
  double Width = 8.5, Height = 11;  // inches
};

// The PDF page of the report: PageWidth x PageHeight (8.5 x 11 where not
// positive), swapped when roPortrait is off.
TReportPageSize ReportPdfPageSize(const TRVReport& report);

// The bands of a page of that size at dpiX x dpiY device units per inch;
// every edge is rounded to whole units on its own.
TReportBands ReportPageBands(const TRVReport& report, const TReportPageSize& page, double dpiX, double dpiY,
                             bool withTitles);

// The column scale: available width over the enabled columns' total width
// when they do not fit or ResizeToPage is set, else 1 (also 1 without an
// enabled column).
double ReportColumnScale(const TRVReport& report, const TReportPageSize& page);

// Sets each enabled column's Left, the first at bodyLeft, each next one
// round(dpiX x Width x scale) further.
void AssignColumnEdges(TRVReport& report, int bodyLeft, double dpiX, double scale);

// The right edge of the span of enabled columns first..last that starts at
// the first's Left.
int ColumnSpanRight(const TRVReport& report, int first, int last, double dpiX, double scale);

}  // namespace rv
