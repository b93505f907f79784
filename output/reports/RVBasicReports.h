// TRVReport: the report model - its definition (titles, types, options,
// fonts, page geometry), its columns and rows of cell text, the title,
// header and footer texts, page breaks, merged cells and row colours, and
// what every output shares: cell formatting, the merged-cell test and the
// rows as XML.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/pagemodel/NgEnums.h"
#include "core/pagemodel/NgFont.h"
#include "platform/text/FormatSettings.h"

namespace rv {

class TPDFDocument;
class TPrintDevice;
class TPrintPreview;
class TRVDataGrid;
class TRVForm;
class TRVLink;

class ERVReportException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum TRVReportOption : unsigned {
#define RV_REPORT_OPTION(name) name,
#include "output/reports/RVReportOptions.def"
#undef RV_REPORT_OPTION
};
using TRVReportOptions = unsigned;  // bit (1 << option) per option
constexpr TRVReportOptions ReportOptionBit(TRVReportOption option) { return 1u << option; }

// The trimmed, non-blank pieces of a list such as "a; ;b" (the form of
// report types, data names and set texts).
std::vector<std::string> SplitNames(std::string_view text, char delimiter);

// "[roPortrait, roShowHeadings]" and back; an unknown name raises
// ERVReportException.
TRVReportOptions ReportOptionsFromText(std::string_view text);
std::string ReportOptionsToText(TRVReportOptions options);

// The page model's alignment (taLeftJustify 0, taRightJustify 1, taCenter
// 2), so that a report and a sheet can be used in one unit; the short names
// are the report scripts' and definitions'.
inline constexpr TAlignment taLeftJustify = TAlignment::taLeftJustify;
inline constexpr TAlignment taRightJustify = TAlignment::taRightJustify;
inline constexpr TAlignment taCenter = TAlignment::taCenter;
const char* AlignmentName(TAlignment alignment);
// A TAlignment name (ignoring case); raises ERVReportException for others.
TAlignment AlignmentFromName(std::string_view name);

enum THTMLVertAlign : int { hvaTop = 0, hvaCenter = 1, hvaBottom = 2 };

// The style bits are the page model's (fsBold, fsItalic, fsUnderline,
// fsStrikeOut), so that a report and a sheet can be used in one unit.
// "[fsBold,fsItalic]" to style bits; an unknown name raises.
unsigned FontStyleFromText(std::string_view text);

struct TRVReportFont {
  std::string Name = "Arial";
  int Size = 10;
  unsigned Style = 0;  // fsBold, fsItalic, fsUnderline, fsStrikeOut bits
  bool operator==(const TRVReportFont&) const = default;
};

struct TRVReportColumn {
  std::string Caption;
  double Width = 1.0;  // inches
  TAlignment Alignment = taLeftJustify;
  std::string Format;
  std::string DataFunction;  // kept with the definition only
  bool Enabled = true;
  TRVLink* Link = nullptr;  // the sheet control that formats the values
  int Left = 0;             // device x of the left edge, set by layout
};

enum TRVReportTextSection : int { rsTitle = 0, rsHeader = 1, rsFooter = 2 };

// DT flag bits of text placement.
enum : int { DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_TOP = 0, DT_VCENTER = 4, DT_BOTTOM = 8 };

struct TRVReportText {
  TRVReportTextSection Section = rsTitle;
  std::string Text;
  // name=value pairs: the decimal section number and the text for it.
  std::vector<std::pair<std::string, std::string>> SectionTexts;
  int Flags = 0;
  TRVReportFont Font;
  // The text for a section number (Text when that section has none).
  const std::string& TextForSection(int section) const;
};

struct TRptPageBreak {
  int Row = -1;  // the row after which the new page starts; -1 before the first row
  std::string Name;
};

struct TRptMergedCells {
  int FirstCol = 0, FirstRow = 0, LastCol = 0, LastRow = 0;  // inclusive
  bool Contains(int row, int column) const {
    return FirstRow <= row && row <= LastRow && FirstCol <= column && column <= LastCol;
  }
};

struct TRptRowColor {
  int Row = 0;
  unsigned char Red = 255, Green = 255, Blue = 255;
  unsigned Color() const { return (unsigned{Blue} << 16) + (unsigned{Green} << 8) + Red; }
};

// Flags of the merged-cell test, OR-ed over every block holding a cell.
enum : int { mfFirstRow = 1, mfFirstCol = 2, mfLastCol = 4, mfLastRow = 8, mfInside = 16 };
// A cell is a block's anchor when both its first row and first column are.
constexpr bool IsMergeAnchor(int flags) { return (flags & (mfFirstRow | mfFirstCol)) == (mfFirstRow | mfFirstCol); }

inline constexpr TRVReportOptions DefaultReportOptions =
    ReportOptionBit(roPortrait) | ReportOptionBit(roShowRowLines) | ReportOptionBit(roShowColumnLines) |
    ReportOptionBit(roShowHeadings) | ReportOptionBit(roShowPageNum);

class TRVReport {
public:
  TRVReport();
  virtual ~TRVReport();
  TRVReport(const TRVReport&) = delete;
  TRVReport& operator=(const TRVReport&) = delete;

  std::string Title;
  std::string ShortTitle;
  std::string DisplayTitle;
  std::vector<std::string> ReportTypes;
  TRVReportOptions Options = DefaultReportOptions;
  std::vector<std::string> DataNames;
  std::vector<std::string> OrderBy;
  int Priority = 0;
  bool ResizeToPage = false;
  TRVReportFont BodyFont;
  TRVReportFont HeaderFont;
  double PageWidth = 0;   // inches; 0 or less: 8.5
  double PageHeight = 0;  // inches; 0 or less: 11
  THTMLVertAlign RowVertAlign = hvaTop;
  bool HideBlankColumns = true;
  std::string ExcelTemplateFilename;
  std::string DatabaseName;
  std::string FileName;

  double LeftMargin = 0.5, TopMargin = 0.5, RightMargin = 0.5, BottomMargin = 0.5;
  double TitleHeight = 0.75, HeaderHeight = 0.5, FooterHeight = 0.5;
  double MinRowHeight = 0.2;
  int PageNumPosition = 5;  // DT_CENTER + DT_VCENTER

  std::vector<TRVReportColumn> Columns;
  // Cell texts in column order; a row may hold fewer cells than columns.
  std::vector<std::vector<std::string>> Rows;
  std::vector<TRVReportText> Texts;
  std::vector<TRptPageBreak> PageBreaks;
  std::vector<TRptMergedCells> MergedCells;
  std::vector<TRptRowColor> RowColors;
  // Model number and dash code of each product the report ran on.
  std::vector<std::pair<std::string, std::string>> Products;

  // Progress of long output: text and percent; -1 when finished.
  std::function<void(TRVReport& sender, const std::string& text, double pctComplete)> OnUpdateProgress;
  // The report's only way to the database: runs sql against DatabaseName
  // into grid, and fetches the standard fields of data's products into
  // result.  Unassigned, the script's calls leave the grids as they are.
  std::function<void(TRVReport& sender, const std::string& sql, TRVDataGrid& grid)> OnRunQuery;
  std::function<void(TRVReport& sender, const TRVDataGrid& data, TRVDataGrid& result)> OnGetStandardFields;
  // The quote sheet the report belongs to, or nullptr.  Not owned.
  TRVForm* Form = nullptr;
  // Offered as the preview's Customize button when assigned.
  std::function<void(TRVReport& sender)> OnCustomizeReport;

  // The device Print and Preview lay out for: nullptr for the shared
  // printer.  Not owned.
  TPrintDevice* OutputDevice = nullptr;
  // Layout state of the output running: the column scale, the page being
  // laid out and the pages counted by the measuring pass.
  double Scale = 1;
  int PageNumber = 0;
  int PageCount = 0;

  // Appends a column and answers its index.
  int AddColumn(std::string caption, double width, TAlignment alignment, std::string format);
  // The first column of that caption (ignoring case), or -1.
  int IndexOfColumn(std::string_view caption) const;
  void EnableColumn(int column, bool enabled);
  void SetColumnLink(int column, TRVLink* link);
  // Empties the definition back to the defaults of a new report.
  virtual void Clear();
  // Empties what a run fills: columns, rows, texts, products, and the page
  // breaks, merges and row colours its script set, so a second run of the
  // same report does not pile sections and merges on the first run's.
  void ClearData();

  int RowCount() const { return static_cast<int>(Rows.size()); }
  int AddRow();
  // Sets a cell of the last row; raises ERVReportException when there is
  // no row or no such column, or (by name) no column of that caption.
  void SetDataByIndex(int column, std::string value);
  void SetDataByName(std::string_view caption, std::string value);
  // The cell text, empty where the row holds none.
  const std::string& CellText(int row, int column) const;

  // A text blank after trimming adds nothing and answers 0.
  int AddReportText(TRVReportTextSection section, std::string text, int flags, std::string fontName, int fontSize,
                    unsigned fontStyle);
  void SetReportTextString(int textIndex, std::string text, int sectionNumber);
  // A break after row (the last row when row is out of range, so -1 while
  // there are no rows); an existing break of that row is renamed.
  void NewPage(std::string name, int row);
  // The break registered after that row, or -1.
  int IndexOfPageBreak(int row) const;
  void MergeCells(int firstCol, int firstRow, int lastCol, int lastRow);
  // Colours the last row (replacing an earlier colour of it).
  void SetRowColor(unsigned char red, unsigned char green, unsigned char blue);

  // Enables exactly the columns that hold a non-blank value in some row.
  void DeleteBlankColumns();
  // The display text of a value of that column (never raises on a value
  // that is no number or date: "-").
  std::string FormatColumnData(int column, const std::string& value,
                               const TFormatSettings& fs = StoredFormatSettings()) const;
  // The merged-cell flags of a cell; anchor receives the first block that
  // holds the cell (nullptr when none does).
  int MergeFlags(int row, int column, const TRptMergedCells** anchor = nullptr) const;

  // The rows as XML: root "Report" (name, modelnumber, dashcode), one "Row"
  // per row, one "Field" (name = caption) per non-blank cell with the
  // mark-up removed.  UTF-8; the declaration only withHeader.
  std::string ReportDataXML(bool withHeader, const std::string& modelNumber, const std::string& dashCode) const;
  // ShortTitle and the time " yyyy-mm-dd hh-nn-ss".
  std::string GetDefaultFileName() const;
  void UpdateProgress(const std::string& text, double percent);
  void RunQuery(const std::string& sql, TRVDataGrid& grid);
  void GetStdFields(const TRVDataGrid& data, TRVDataGrid& result);

  // --- output -------------------------------------------------------------
  // With onlyIfData every output does nothing for a report without columns
  // or rows.
  // Lays the report out into the preview window (headless programs install
  // none: the pages are recorded and dropped).
  void Preview();
  // Prints copies; with endDocument false the pages stay in the open print
  // job (a report printed while a job runs continues that job's document).
  void Print(int copies, bool onlyIfData, bool endDocument);
  // Into document, or into a new document written to fileName and kept only
  // when the report was written completely.  The rows travel in the file as
  // marked data.
  void ExportToPDF(TPDFDocument* document, const std::string& fileName, const std::string& modelNumber,
                   const std::string& dashCode, bool onlyIfData);
  // The engine of the output running (nullptr outside Print and Preview).
  TPrintPreview* CurrentEngine() const { return Engines.empty() ? nullptr : Engines.back().get(); }

  // --- the preview window's buttons -----------------------------------------
  // Print: one copy, document ended.
  void PreviewPrintClick();
  // Excel: asks for a file and writes it through the installed Excel
  // output; "Export completed." only when it was written, else the error.
  void PreviewExcelClick();
  // PDF: asks for a file and exports to it; an error is shown.
  void PreviewPdfClick();

protected:
  // Engines of nested outputs (a preview's Print button prints while the
  // preview is shown); empty outside Print and Preview.
  std::vector<std::unique_ptr<TPrintPreview>> Engines;

private:
  void RunCanvasOutput(TPrintPreview& engine, bool preview, int copies, bool onlyIfData, bool endDocument);
  void ConnectPreviewButtons(TPrintPreview& engine);

  TRVReportColumn& CheckedColumn(int column);
};

}  // namespace rv
