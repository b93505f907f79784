// The frames and values of grids and address grids.  Frames go to the
// background (scroll positions only); values to the data layer (offsets
// added).
#include <algorithm>
#include <memory>

#include "core/base/TextTrim.h"
#include "core/pagemodel/NgLine.h"
#include "core/pagemodel/NgShape.h"
#include "core/pagemodel/NgText.h"
#include "output/render/RenderParts.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVLinkedGrid.h"

namespace rv {

namespace {

void AddLine(TNgGraphicsList& layer, double x0, double y0, double x1, double y1) {
  layer.Add(std::make_unique<TNgSingleLine>(x0, y0, x1, y1));
}

// Clipping to the cell's rectangle keeps a long value from running into the neighbouring cell.
std::unique_ptr<TNgText> CellText(const TNgRect& r, const TNgFont& font, TVertAlignment vert, TAlignment horz,
                                  const std::string& caption) {
  auto t = std::make_unique<TNgText>();
  t->Left = r.Left;
  t->Top = r.Top;
  t->Right = r.Right;
  t->Bottom = r.Bottom;
  t->Font = font;
  t->TextType = TNgTextType::ttParagraph;
  t->VertAlignment = vert;
  t->HorzAlignment = horz;
  t->SetClipping(TNgTextClipping::tcClip);
  t->SetCaption(caption);
  return t;
}

// Backslash-n in a column caption starts a new heading line.
std::string HeadingCaption(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // Both characters are consumed, so the caption Unit\nPrice becomes two lines. A lone backslash
    // at the end is kept, since there is no character after it to test.
    if (caption[i] == '\\' && i + 1 < caption.size() && caption[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += caption[i];
    }
  }
  return out;
}

// The sum is in screen pixels; callers divide by the resolution to get inches.
int TotalColumnWidth(const TrvcGrid& grid) {
  int total = 0;
  for (int c = 0; c < grid.RVColumnHdrs().GetCount(); ++c) total += grid.RVColumnHdrs().GetColumnWidth(c);
  return total;
}

// The data rows that fit wholly below the header.
int VisibleRowCount(const TrvcGrid& grid) {
  // One pixel per row is added for the line between rows. With a height of 200, a header of 20 and
  // a row height of 17, the pitch is 18 and 180 / 18 gives 10 rows, or fewer if the grid has
  // fewer.
  const int pitch = grid.DefaultRowHeight + 1;
  if (pitch <= 0) return 0;
  // The lower bound covers a header taller than the grid, where the difference is negative.
  // std::clamp needs NumRows to be at least 0.
  return std::clamp((grid.Height - grid.HeaderHeight) / pitch, 0, grid.NumRows());
}

}  // namespace

void RenderGridFrame(TrvcGrid& grid, TNgGraphicsList& layer, const TRenderPlacement& at) {
  const TNgScreenResolution ppi = GetScreenResolution(grid.Environment());
  const TNgRect r = ControlRect(grid, TRenderPlacement{at.ScrollX, at.ScrollY, 0, 0});
  const double x0 = r.Left, y0 = r.Top, bottom = r.Bottom;
  // The right edge follows from the column widths, not from the grid's own width, so the box
  // closes exactly at the last column.
  const double right = x0 + static_cast<double>(TotalColumnWidth(grid)) / ppi.X;
  layer.Add(std::make_unique<TNgBox>(x0, y0, right, bottom));
  const double headerBottom = y0 + static_cast<double>(grid.HeaderHeight) / ppi.Y;
  TNgFont font = RenderFont(grid.Font, false);
  // Colour and style go back to plain values, so headings keep the grid font's name and size but
  // not its emphasis.
  font.Color = TNgFont().Color;
  font.Style = 0;
  const TrvcColumnHdrs& headers = grid.RVColumnHdrs();
  double xl = x0;
  for (int c = 0; c < headers.GetCount(); ++c) {
    const double xr = xl + static_cast<double>(headers.GetColumnWidth(c)) / ppi.X;
    layer.Add(CellText(TNgRect{xl, y0, xr, headerBottom}, font, TVertAlignment::vaCenter, TAlignment::taCenter,
                       HeadingCaption(headers.GetColumnCaption(c))));
    // No line after the last column, because the box already has its edge there.
    if (c + 1 < headers.GetCount()) AddLine(layer, xr, y0, xr, bottom);
    xl = xr;
  }
  for (int k = 0; k < VisibleRowCount(grid); ++k) {
    const double y = headerBottom + static_cast<double>((grid.DefaultRowHeight + 1) * k) / ppi.Y;
    AddLine(layer, x0, y, right, y);
  }
}

void RenderGridData(TrvcGrid& grid, TNgGraphicsList& layer, const TRenderPlacement& at) {
  const TNgScreenResolution ppi = GetScreenResolution(grid.Environment());
  // Runs before the column controls and cell links are asked for below.
  grid.PrepareColumns();
  const TrvcColumnHdrs& headers = grid.RVColumnHdrs();
  // Same left edge as the frame's, plus the offset; columns are then stepped with the same widths,
  // so values stay inside the frame's columns when the offset is 0.
  double xl = static_cast<double>(grid.Left + at.ScrollX) / ppi.X + at.OffsetX;
  const int rows = VisibleRowCount(grid);
  for (int c = 0; c < headers.GetCount(); ++c) {
    const double xr = xl + static_cast<double>(headers.GetColumnWidth(c)) / ppi.X;
    TRvcControl* editor = headers.GetColumnControl(c);
    auto* label = dynamic_cast<TrvcEnterpriseAddressLabel*>(editor);
    auto* edit = dynamic_cast<TRvcEdit*>(editor);
    // A column whose control is neither an address label nor an edit draws no values, but xl still
    // moves past it so that later columns keep their place.
    for (int k = 0; (label || edit) && k < rows; ++k) {
      // The row top is summed in whole pixels and divided once, which puts row k at the frame's
      // line k.
      const int top = grid.Top + grid.HeaderHeight + at.ScrollY + (grid.DefaultRowHeight + 1) * k;
      const TNgRect cell{xl, static_cast<double>(top) / ppi.Y + at.OffsetY, xr,
                         static_cast<double>(top + grid.DefaultRowHeight + 1) / ppi.Y + at.OffsetY};
      TRVLink* link = grid.GetCellLink(c, k);
      // A cell without a link counts as empty, and so does one holding nothing but blanks.
      const std::string value = link ? Trim(link->GetDataString()) : std::string();
      if (value.empty()) continue;
      if (edit) {
        layer.Add(CellText(cell, RenderFont(edit->Font, true), TVertAlignment::vaCenter,
                           RenderAlignment(edit->Alignment), edit->FormatText(value)));
      } else {
        // One label serves the whole column: it is loaded with this cell's value and its address
        // line is read straight away. Afterwards it keeps the value of the last filled row.
        label->CompanyLink().SetData(value);
        layer.Add(CellText(cell, RenderFont(label->Font, true), TVertAlignment::vaCenter, TAlignment::taLeftJustify,
                           label->GetAddressLine()));
      }
    }
    xl = xr;
  }
}

void RenderAddressGridFrame(TrvcAddressGrid& grid, TNgGraphicsList& layer, const TRenderPlacement& at) {
  const TNgScreenResolution ppi = GetScreenResolution(grid.Environment());
  const TNgRect r = ControlRect(grid, TRenderPlacement{at.ScrollX, at.ScrollY, 0, 0});
  const double labelWidth = static_cast<double>(grid.LabelWidth) / ppi.X;
  layer.Add(std::make_unique<TNgBox>(r.Left, r.Top, r.Right, r.Bottom));
  AddLine(layer, r.Left + labelWidth, r.Top, r.Left + labelWidth, r.Bottom);
  // Loading the labels sets the row height.
  grid.LoadFieldLabels();
  // Must be read after the labels are loaded, or the lines would be spaced by the earlier height.
  const double rowHeight = static_cast<double>(grid.RowHeight) / ppi.Y;
  const TNgFont font = RenderFont(grid.Font, true);
  for (int row = 0; row < grid.GetRowCount(); ++row) {
    const double y = r.Top + row * rowHeight;
    AddLine(layer, r.Left, y, r.Right, y);
    const std::string caption = grid.GetCellText(0, row);
    // The row's line above is already drawn, so a row without a caption still shows as a row.
    if (caption.empty()) continue;
    // The caption ends 0.05 inch before the dividing line and, being right-justified, lines up its
    // colon there.
    layer.Add(CellText(TNgRect{r.Left, y, r.Left + labelWidth - 0.05, y + rowHeight}, font,
                       TVertAlignment::vaBottom, TAlignment::taRightJustify, caption + ":"));
  }
}

void RenderAddressGridData(TrvcAddressGrid& grid, TNgGraphicsList& layer, const TRenderPlacement& at) {
  const TNgScreenResolution ppi = GetScreenResolution(grid.Environment());
  // Two pixels in from the frame.
  const double x0 = static_cast<double>(grid.Left + 2 + at.ScrollX) / ppi.X + at.OffsetX;
  const double y0 = static_cast<double>(grid.Top + at.ScrollY) / ppi.Y + at.OffsetY;
  const double labelWidth = static_cast<double>(grid.LabelWidth) / ppi.X;
  const double rowHeight = static_cast<double>(grid.RowHeight) / ppi.Y;
  const TNgFont font = RenderFont(grid.Font, true);
  for (int row = 0; row < grid.GetRowCount(); ++row) {
    const std::string value = grid.GetCellText(1, row);
    if (value.empty()) continue;
    // The value starts 0.05 inch past the label column. Rows follow each other without a gap: at
    // 18 pixels per row and 96 per inch, row 2 spans 0.375 to 0.5625 inch below y0.
    layer.Add(CellText(TNgRect{x0 + labelWidth + 0.05, y0 + row * rowHeight, x0 + static_cast<double>(grid.Width) / ppi.X,
                               y0 + (row + 1) * rowHeight},
                       font, TVertAlignment::vaBottom, TAlignment::taLeftJustify, value));
  }
}

}  // namespace rv
