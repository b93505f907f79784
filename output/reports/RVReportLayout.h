// Report layout: pages of titles, headings, rows and footers, laid out on a
// small canvas (texts in rectangles with alignment and measuring, lines,
// pictures) that either paints through QPainter (printer and preview) or
// writes PDF content lines.  Device units grow downwards on every canvas.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "output/reports/RVBasicReports.h"
#include "output/reports/RVReportGeometry.h"

namespace rv {

class TReportCanvas {
public:
  virtual ~TReportCanvas() = default;

  double DpiX = 72, DpiY = 72;
  TReportPageSize Page;  // inches of the area laid out
  int Padding = 1;       // device units left and right inside a cell
  // Printer and preview draw "Page n of m" and a footer line; PDF does not.
  bool PageNumbers = true;
  // The measuring pass: nothing is drawn and no page is made.
  bool Measuring = false;

  // Makes font current at its size times scale.
  virtual void SetFont(const TRVReportFont& font, double scale) = 0;
  // The height the text takes in rect's width with the current font.
  virtual double MeasureText(const TReportRect& rect, const std::string& text) = 0;
  // DT flags place the text in rect (clipped to it).
  virtual void DrawText(const TReportRect& rect, const std::string& text, int flags) = 0;
  virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
  // The box a picture asks for before it is fitted, in device units.
  virtual void PictureBox(const QImage& image, double scale, double& width, double& height) const = 0;
  // Stretched into rect.
  virtual void DrawPicture(const TReportRect& rect, const QImage& image) = 0;
  // Ends the page drawn and starts the next (never while measuring).
  virtual void NextPage() = 0;
};

// Loads a "Picture" cell's text: true with image set when it names a
// picture, false when it is to be laid out as text.  A picture that cannot
// be read leaves image null (an empty cell).
bool LoadReportCellPicture(const std::string& text, QImage& image);

// The height of each row (inches) as the measuring pass found it, so that
// the drawing pass places the rows without measuring their texts again.
struct TReportRowHeights {
  std::vector<double> Inches;
  bool Known = false;
};

// One pass over the report's rows on canvas, from the first page to the
// footer of the last; sets report.PageNumber and answers the pages laid
// out.  report.PageCount is the m of "Page n of m"; the columns' Left and
// report.Scale must be set.  Progress goes to OnUpdateProgress with
// progressText.  With heights given, a pass records them when they are not
// Known yet, else takes them.
int LayoutReportPages(TRVReport& report, TReportCanvas& canvas, const std::string& progressText,
                      TReportRowHeights* heights = nullptr);

// Column fitting for canvas: report.Scale and every enabled column's Left.
void FitReportColumns(TRVReport& report, const TReportCanvas& canvas);

}  // namespace rv
