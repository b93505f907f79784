// A workbook filled without a spreadsheet program: an OOXML package
// (.xlsx, .xlsm; .xls and .xlt through the spreadsheet bridge) opened from
// bytes, changed through the calls below, and saved in its own format.
//
// Every part nobody touches is written back with its bytes; a touched part
// keeps the elements, attributes, prefixes and UTF-8 texts it does not
// change.  Texts cross this API as Windows-1252.  There is no calculation
// engine: when cells change, the calculation chain is dropped and the
// workbook asks for a full calculation when it is next opened, so cached
// values of untouched formulas stay the template's until then.
//
// Geometry (Left, Top, Width, Height) is in points, from the column widths
// in characters through the maximum digit width of the workbook's default
// font in pixels, and from row heights; it is self-consistent, so a shape
// is found again by exact geometry after its sheet was copied.
//
// Sheets are addressed by their 0-based index in tab order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/excel/CellRef.h"
#include "platform/excel/Package.h"

namespace rv {

struct TPointRect {
  double Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TPointRect&) const = default;
};

enum class TShapeKind { Shape, TextBox, Rectangle, Picture, Group, Connector, Frame, Control };

struct TShapeInfo {
  std::string Name;
  TShapeKind Kind = TShapeKind::Shape;
  TPointRect Rect;
  bool InGroup = false;  // an item of a grouped shape
};

enum class TControlType { CheckBox, OptionButton, DropDown, ListBox, Button, GroupBox, Other, ActiveX };

struct TControlInfo {
  std::string Name;
  TControlType Type = TControlType::Other;
  bool Checked = false;
  int Selected = 0;        // drop-downs and lists: 1-based, 0 for none
  std::string FillRange;   // as written ("Lists!$A$1:$A$5")
  std::string LinkedCell;  // as written
  int Group = 0;           // option buttons: their group on the sheet
  TPointRect Rect;
};

enum class THorizontalAlign { General, Left, Center, Right };
enum class TVerticalAlign { Bottom, Center, Top };

struct TCellStyle {
  std::string FontName;     // "" keeps the default font
  double FontSize = 0;      // 0 keeps the default size
  bool Bold = false, Italic = false, Underline = false;
  std::optional<unsigned> FillRgb;  // 0xRRGGBB
  bool BottomBorder = false;        // a thin continuous line
  THorizontalAlign Horizontal = THorizontalAlign::General;
  TVerticalAlign Vertical = TVerticalAlign::Bottom;
  bool Wrap = false;
  std::string NumberFormat;  // "" for General
  bool operator==(const TCellStyle&) const = default;
};

struct TPageSetup {
  int PaperSize = 0;  // 1 Letter, 5 Legal, 9 A4; 0 leaves it
  bool Landscape = false;
  int FitToWidth = 0, FitToHeight = 0;  // pages; 0 for any; both 0 and !Fit: no fitting
  bool Fit = false;
  double LeftMargin = 0.7, RightMargin = 0.7, TopMargin = 0.75, BottomMargin = 0.75;  // inches
  double HeaderMargin = 0.3, FooterMargin = 0.3;
  bool PrintGridlines = false;
  std::string LeftFooter;  // "Page &P of &N"
};

// What a cell holds, as read.
struct TCellValue {
  enum TKind { kEmpty, kText, kNumber, kBoolean, kError } Kind = kEmpty;
  std::string Text;  // 1252: the text, or the number's shortest text
  double Number = 0;
  std::string Formula;  // without "=", "" when none
};

struct TSheetRange {
  int Sheet = -1;
  TCellRef First, Last;
};

class TWorkbook {
public:
  TWorkbook();
  ~TWorkbook();
  TWorkbook(const TWorkbook&) = delete;
  TWorkbook& operator=(const TWorkbook&) = delete;

  // A package's bytes; label names it in errors.  Raises EExcelError.
  void Open(std::string_view bytes, const std::string& label);
  // A file: .xls and .xlt go through the spreadsheet bridge.
  void OpenFile(const std::string& fileName);
  // The package as it stands.
  std::string SaveToBytes();
  // Saves atomically in the format the extension names (.xlsx, .xlsm; .xls
  // and .xlt through the bridge); a failed save leaves the old file.
  void SaveToFile(const std::string& fileName);

  // The maximum digit width of the default font in pixels (7 for an
  // 11-point Calibri or Carlito); the caller sets its font metrics' figure.
  void SetMaxDigitWidth(double pixels);
  double MaxDigitWidth() const;

  // Sheets.
  int SheetCount() const;
  std::string SheetName(int sheet) const;
  std::vector<std::string> SheetNames() const;
  int FindSheet(std::string_view name) const;  // ignoring case; -1
  // A copy of sheet placed at position (0-based tab index) with everything
  // the sheet owns; named name, or the sheet's own name when name is "",
  // made unique as the spreadsheet program names copies ("Sheet1 (2)").
  // Naming the copy here spares a rename, which rewrites the workbook's
  // formulas.  Returns the copy's index; raises EExcelError for a name the
  // program refuses.
  int CopySheet(int sheet, int position, std::string_view name = {});
  // Copies a sheet of another workbook with its styles and texts.
  int CopySheetFrom(TWorkbook& source, int sheet, int position, std::string_view name = {});
  // A new empty sheet.
  int AddSheet(std::string_view name, int position);
  // Renames, updating formulas and defined names; raises EExcelError for a
  // name the spreadsheet program refuses.
  void RenameSheet(int sheet, std::string_view name);
  void DeleteSheet(int sheet);
  void ActivateSheet(int sheet);
  int ActiveSheet() const;
  void SelectCell(int sheet, int row, int column);
  int Zoom(int sheet);
  void SetZoom(int sheet, int percent);

  // Cells.  SetCellEntry applies typed entry under the locale id.
  void SetCellEntry(int sheet, int row, int column, std::string_view text, int locale = 1033);
  void SetCellText(int sheet, int row, int column, std::string_view text);
  void SetCellNumber(int sheet, int row, int column, double value);
  // formula without or with its leading "="
  void SetCellFormula(int sheet, int row, int column, std::string_view formula);
  void ClearCell(int sheet, int row, int column);
  TCellValue Cell(int sheet, int row, int column);
  void SetCellStyle(int sheet, int row, int column, int style);
  void SetRowHeight(int sheet, int row, double points);
  void SetColumnWidth(int sheet, int column, double characters);
  // Widths and heights fitted to what the cells show, measured in their
  // fonts, as the spreadsheet program's auto-fit does: a column gets the
  // width of its widest line, a row the height of its tallest cell (wrapped
  // cells broken at word breaks into their column).  Merged cells count for
  // neither; a column showing nothing keeps its width, a row showing
  // nothing gets the default height.
  void AutoFitColumns(int sheet, int first, int last);
  void AutoFitRows(int sheet, int first, int last);

  // Ranges and geometry.  ResolveRange takes "A1:B2" (on sheet),
  // "Sheet!A1", "'My Sheet'!A1:A9" or a defined name; nullopt when none.
  std::optional<TSheetRange> ResolveRange(std::string_view text, int sheet);
  TPointRect RangeRect(const TSheetRange& range);
  double RowHeight(int sheet, int row);
  double ColumnWidthPoints(int sheet, int column);

  // Shapes (groups entered) and form controls.
  std::vector<TShapeInfo> Shapes(int sheet);
  // The first shape with exactly this geometry, "" when none.
  std::string FindShapeByRect(int sheet, const TPointRect& rect);
  // Replaces the text of a shape (text box, rectangle, any shape with a
  // text body); false when no shape has that name.
  bool SetShapeText(int sheet, std::string_view name, std::string_view text);
  std::string ShapeText(int sheet, std::string_view name);
  // A JPEG at a point position; returns the picture's name.
  std::string AddPicture(int sheet, const std::string& jpeg, const TPointRect& at);

  std::vector<TControlInfo> Controls(int sheet);
  // Raise EExcelError "... not supported" for ActiveX controls and a plain
  // error when no form control has that name.
  void SetControlChecked(int sheet, std::string_view name, bool checked);
  void SetControlSelected(int sheet, std::string_view name, int index);

  // Styles, merges and printing.
  int AddStyle(const TCellStyle& style);
  void MergeCells(int sheet, const TCellRef& first, const TCellRef& last);
  void SetPageSetup(int sheet, const TPageSetup& setup);
  // Rows first..last repeated at the top of every printed page.
  void SetPrintTitleRows(int sheet, int first, int last);

  // Defined names: the text they refer to ("" when none); local names of
  // sheet win over global ones.
  std::string DefinedName(std::string_view name, int sheet = -1) const;

  struct TImpl;

private:
  std::unique_ptr<TImpl> d_;
};

}  // namespace rv
