// TRVReport: the report model - its definition (titles, types, options,
// fonts, page geometry) and its columns.  Rows, texts and the layout onto
// printers, previews and PDF build on this model.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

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

enum TAlignment : int { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
const char* AlignmentName(TAlignment alignment);
// A TAlignment name (ignoring case); raises ERVReportException for others.
TAlignment AlignmentFromName(std::string_view name);

enum THTMLVertAlign : int { hvaTop = 0, hvaCenter = 1, hvaBottom = 2 };

enum TRVFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// "[fsBold,fsItalic]" to style bits; an unknown name raises.
unsigned FontStyleFromText(std::string_view text);

struct TRVReportFont {
  std::string Name = "Arial";
  int Size = 10;
  unsigned Style = 0;  // TRVFontStyle bits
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

inline constexpr TRVReportOptions DefaultReportOptions =
    ReportOptionBit(roPortrait) | ReportOptionBit(roShowRowLines) | ReportOptionBit(roShowColumnLines) |
    ReportOptionBit(roShowHeadings) | ReportOptionBit(roShowPageNum);

class TRVReport {
public:
  TRVReport() = default;
  virtual ~TRVReport() = default;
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

  // Appends a column and answers its index.
  int AddColumn(std::string caption, double width, TAlignment alignment, std::string format);
  // The first column of that caption (ignoring case), or -1.
  int IndexOfColumn(std::string_view caption) const;
  // Empties the definition back to the defaults of a new report.
  virtual void Clear();
};

}  // namespace rv
