/*
 * Walks a report's rows once and breaks them into pages, either only measuring or also drawing.
 * For each row the cells are collected first, then the height is settled, then a page change is
 * made if needed, and only then is the row drawn at its final position. Measuring and drawing
 * share this one path, so both break pages at the same rows; recorded row heights let the second
 * pass skip text measuring. FitReportColumns has to run before LayoutReportPages, because cell
 * rectangles are built from the stored column edges and scale.
 */
#include "output/reports/RVReportLayout.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "core/base/Geometry.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"
#include "sheets/controls/RVPictureHolder.h"

namespace rv {

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

// The key of section texts when the run has no section.
constexpr int kNoSectionKey = -999;

int AlignmentFlags(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    case taLeftJustify: break;
  }
  return DT_LEFT;
}

// One cell of the row being laid out; rectangles are relative to the row's
// top until the row is placed.
struct TRowCell {
  int Column = 0;
  // Already inset by the canvas padding; for the anchor of a merged block TextRight is that of the
  // block's last column.
  int TextLeft = 0, TextRight = 0;
  // True with a null Picture means a cell that stays blank, not one that falls back to text.
  bool IsPicture = false;
  QImage Picture;
  TReportRect PictureRect;
  std::string Text;
};

class TLayoutRun {
public:
  TLayoutRun(TRVReport& report, TReportCanvas& canvas, const std::string& progressText, TReportRowHeights* heights)
      : r_(report), c_(canvas), progressText_(progressText), draw_(!canvas.Measuring), heights_(heights),
        reuse_(heights && heights->Known) {
    // A recording pass starts from an empty list because LayoutRow appends one height per row and
    // the later pass looks them up by row number.
    if (heights_ && !reuse_) heights_->Inches.clear();
  }

  int Run() {
    // A page break stored for row -1 stands before the first row and opens a section at once.
    // Sections are the break's index plus one, so break 0 starts section 1, and -1 means no
    // section yet.
    const int start = r_.IndexOfPageBreak(-1);
    section_ = start >= 0 ? start + 1 : -1;
    r_.PageNumber = 1;
    StartPage(true);
    const int rows = r_.RowCount();
    for (int row = 0; row < rows; ++row) {
      if (r_.OnUpdateProgress) r_.UpdateProgress(progressText_, row * 100.0 / rows);
      LayoutRow(row);
      const int pageBreak = r_.IndexOfPageBreak(row);
      // A break after the last row is ignored, as it would only add a page without rows.
      if (pageBreak >= 0 && row < rows - 1) {
        section_ = pageBreak + 1;
        NextPage(true);
      }
    }
    EndPage();
    // Set only after the last row, so a pass ended by an exception leaves the heights unknown and
    // the next pass records them afresh.
    if (heights_) heights_->Known = true;
    return r_.PageNumber;
  }

private:
  bool Option(TRVReportOption option) const { return (r_.Options & ReportOptionBit(option)) != 0; }
  int SectionKey() const { return section_ == -1 ? kNoSectionKey : section_; }

  int ColumnRight(int first, int last) const { return ColumnSpanRight(r_, first, last, c_.DpiX, r_.Scale); }

  void StartPage(bool withTitles) {
    bands_ = ReportPageBands(r_, c_.Page, c_.DpiX, c_.DpiY, withTitles);
    rowsOnPage_ = 0;
    // The position is kept in inches as a double and rounded only when used, so rounding errors do
    // not add up down the page.
    y_ = bands_.Body.Top / c_.DpiY;
    if (draw_) {
      if (withTitles) DrawBandTexts(rsTitle, bands_.Title);
      DrawBandTexts(rsHeader, bands_.Header);
      if (Option(roShowHeadings)) DrawHeadings();
      if (Option(roShowHeadings) || Option(roShowRowLines))
        c_.DrawLine(bands_.Header.Left, bands_.Header.Bottom, bands_.Header.Right, bands_.Header.Bottom);
    }
    // Needed while measuring too, since MeasureText works with the current font, and it must come
    // last because titles and headings select fonts of their own.
    c_.SetFont(r_.BodyFont, r_.Scale);
  }

  void EndPage() {
    if (!draw_) return;
    if (c_.PageNumbers && !Option(roShowRowLines))
      c_.DrawLine(bands_.Footer.Left, bands_.Footer.Top, bands_.Footer.Right, bands_.Footer.Top);
    DrawBandTexts(rsFooter, bands_.Footer);
    if (c_.PageNumbers && Option(roShowPageNum)) {
      // The footer texts have just changed the current font, so the body font is selected again
      // for the page number.
      c_.SetFont(r_.BodyFont, r_.Scale);
      c_.DrawText(bands_.Footer,
                  "Page " + std::to_string(r_.PageNumber) + " of " + std::to_string(r_.PageCount),
                  r_.PageNumPosition);
    }
  }

  // Ends the page and starts the next one of the current section.
  void NextPage(bool withTitles) {
    // The footer shows PageNumber, so the old page is closed before the number goes up. The number
    // also advances while measuring, which is how that pass arrives at the page count.
    EndPage();
    if (draw_) c_.NextPage();
    ++r_.PageNumber;
    StartPage(withTitles);
  }

  void DrawBandTexts(TRVReportTextSection section, const TReportRect& band) {
    for (const TRVReportText& text : r_.Texts) {
      if (text.Section != section) continue;
      c_.SetFont(text.Font, r_.Scale);
      c_.DrawText(band, text.TextForSection(SectionKey()), text.Flags);
    }
  }

  void DrawHeadings() {
    c_.SetFont(r_.HeaderFont, r_.Scale);
    for (std::size_t i = 0; i < r_.Columns.size(); ++i) {
      const TRVReportColumn& column = r_.Columns[i];
      if (!column.Enabled) continue;
      const int c = static_cast<int>(i);
      const TReportRect rect{column.Left + c_.Padding, bands_.Header.Top, ColumnRight(c, c) - c_.Padding,
                             bands_.Header.Bottom};
      c_.DrawText(rect, column.Caption, DT_CENTER | DT_BOTTOM);
    }
  }

  // Measures every cell of the row into cells_ and answers the tallest
  // (text cells only when measureTexts).
  double MeasureRow(int row, bool measureTexts) {
    cells_.clear();
    double tallest = 0;
    for (std::size_t i = 0; i < r_.Columns.size(); ++i) {
      const TRVReportColumn& column = r_.Columns[i];
      if (!column.Enabled) continue;
      const int c = static_cast<int>(i);
      const TRptMergedCells* block = nullptr;
      const int flags = r_.MergeFlags(row, c, &block);
      // Cells hidden under a merged block get no entry; the block's anchor stands for them.
      if (flags != 0 && !IsMergeAnchor(flags)) continue;
      TRowCell cell;
      cell.Column = c;
      cell.TextLeft = column.Left + c_.Padding;
      cell.TextRight = (block ? ColumnRight(block->FirstCol, block->LastCol) : ColumnRight(c, c)) - c_.Padding;
      const std::string& value = r_.CellText(row, c);
      // When the loader answers false, a cell of a "Picture" column is laid out as ordinary text.
      if (SameText(column.Format, "Picture") && LoadReportCellPicture(Trim(value), cell.Picture)) {
        cell.IsPicture = true;
        if (!cell.Picture.isNull()) {
          double w = 0, h = 0;
          c_.PictureBox(cell.Picture, r_.Scale, w, h);
          const int side = cell.TextRight - cell.TextLeft;
          // The picture is fitted into a square as high as the cell's inner width, so the row
          // height follows from the column width and not from the row.
          const TRect fitted = Norv_FitRect(w, h, TRect{cell.TextLeft, 0, cell.TextRight, side});
          cell.PictureRect = {fitted.Left, fitted.Top, fitted.Right, fitted.Bottom};
          tallest = std::max(tallest, static_cast<double>(fitted.Height()));
        }
      } else {
        cell.Text = r_.FormatColumnData(c, value);
        while (!cell.Text.empty() && IsTrimmedByte(cell.Text.back())) cell.Text.pop_back();
        if (measureTexts && !cell.Text.empty())
          tallest = std::max(tallest, c_.MeasureText({cell.TextLeft, 0, cell.TextRight, 0}, cell.Text));
      }
      cells_.push_back(std::move(cell));
    }
    return tallest;
  }

  void LayoutRow(int row) {
    double height = 0;
    if (reuse_ && static_cast<std::size_t>(row) < heights_->Inches.size()) {
      // The returned height is ignored here; the call is still required because it fills cells_,
      // which DrawRow reads.
      MeasureRow(row, false);
      height = heights_->Inches[static_cast<std::size_t>(row)];
    } else {
      // Text and picture heights come in device units and are turned into inches: 30 units at 300
      // per inch are 0.1, so a MinRowHeight of 0.2 would win.
      height = std::max(MeasureRow(row, true) / c_.DpiY, r_.MinRowHeight);
      if (heights_) heights_->Inches.push_back(height);
    }
    // A row that does not fit starts the next page; one that is taller than
    // a whole body stays on a page of its own rather than leaving an empty
    // page behind.
    if (Round(c_.DpiY * (y_ + height)) > bands_.Body.Bottom && rowsOnPage_ > 0) NextPage(section_ != -1);
    // Taken after the possible page change, which resets y_ to the top of the new body. The next
    // row's top rounds the same sum as this bottom, so rows meet exactly: heights of 0.17 inch at
    // 72 units per inch, counted from 0, give edges at 12, 24 and 37.
    const int top = Round(c_.DpiY * y_);
    const int bottom = Round(c_.DpiY * (y_ + height));
    if (draw_) DrawRow(top, bottom);
    y_ += height;
    ++rowsOnPage_;
  }

  void DrawRow(int top, int bottom) {
    const TReportRect& body = bands_.Body;
    const bool columnLines = Option(roShowColumnLines);
    if (columnLines) {
      c_.DrawLine(body.Left, top, body.Left, bottom);
      c_.DrawLine(body.Right, top, body.Right, bottom);
    }
    for (const TRowCell& cell : cells_) {
      if (cell.IsPicture) {
        if (!cell.Picture.isNull()) {
          const TReportRect& p = cell.PictureRect;
          c_.DrawPicture({p.Left, top + p.Top, p.Right, top + p.Bottom}, cell.Picture);
        }
      } else if (!cell.Text.empty()) {
        const int flags = AlignmentFlags(r_.Columns[static_cast<std::size_t>(cell.Column)].Alignment) | DT_VCENTER;
        c_.DrawText({cell.TextLeft, top, cell.TextRight, bottom}, cell.Text, flags);
      }
      if (columnLines) {
        // Adding the padding back gives the true right edge of the column or merged block, so no
        // line crosses the inside of a block.
        const int x = cell.TextRight + c_.Padding;
        c_.DrawLine(x, top, x, bottom);
      }
    }
    if (Option(roShowRowLines)) c_.DrawLine(body.Left, bottom, body.Right, bottom);
  }

  TRVReport& r_;
  TReportCanvas& c_;
  // Held by reference, so the caller's string has to outlive the run.
  const std::string& progressText_;
  const bool draw_;
  TReportRowHeights* heights_;
  const bool reuse_;
  TReportBands bands_;
  int section_ = -1;
  int rowsOnPage_ = 0;
  double y_ = 0;  // inches from the top of the area
  std::vector<TRowCell> cells_;
};

}  // namespace

bool LoadReportCellPicture(const std::string& text, QImage& image) {
  // Cleared first, so the early exits below leave a null image and not the caller's previous one.
  image = QImage();
  if (text.empty()) return false;
  TrvcPicture holder;
  try {
    // Only the result -5 sends the cell back to text layout; other results go on to take the
    // holder's graphic.
    if (holder.LoadFromPackedData(text) == -5) return false;
  } catch (const ERVPictureError&) {
    return true;  // a picture that cannot be decoded: an empty cell
  }
  image = holder.GetGraphic();
  return true;
}

void FitReportColumns(TRVReport& report, const TReportCanvas& canvas) {
  // The scale is stored before the edges are assigned because the column widths depend on it.
  report.Scale = ReportColumnScale(report, canvas.Page);
  const TReportBands bands = ReportPageBands(report, canvas.Page, canvas.DpiX, canvas.DpiY, true);
  AssignColumnEdges(report, bands.Body.Left, canvas.DpiX, report.Scale);
}

int LayoutReportPages(TRVReport& report, TReportCanvas& canvas, const std::string& progressText,
                      TReportRowHeights* heights) {
  TLayoutRun run(report, canvas, progressText, heights);
  return run.Run();
}

}  // namespace rv
