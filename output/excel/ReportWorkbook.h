// Reports as worksheets: each section of a report (the rows up to each page
// break) becomes a worksheet with the report's texts on top, a bold row of
// column headings and one sheet row per report row, followed by the merged
// blocks, fitted columns and the page setup for printing.
//
// Two callers share one sheet writer: the quote workbook the Excel output is
// building gets the report's sheets beside its product sheets
// (ExportToExcelApplication), and a report becomes a workbook file of its
// own, split into sheets of at most 20001 rows (ExportReportToXLS).
//
// Sheet columns follow the enabled report columns only (A, B, ... over the
// enabled ones); merge blocks, which count all report columns, are mapped
// through that order.  Cell texts are always written as values, never as
// formulas.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/reports/RVBasicReports.h"

namespace rv {

class TWorkbook;

// Where packed pictures that name a file are looked up: inside Root (the
// picture folder below it when given), never elsewhere.
struct TReportPictureFolders {
  std::string Root, Folder;
};

// Column letters of a 1-based column: A..Z, AA, AB, ...
std::string ExcelColumnName(int column);

// Letters, digits, blanks and parentheses kept, anything else "_", cut to
// 31 characters, then made free among existing (ignoring case) with
// " (2)", " (3)", ... within 31 characters.
std::string SafeSheetName(std::string_view wanted, const std::vector<std::string>& existing);

// "/" becomes a blank and the other characters the spreadsheet program
// refuses become "_"; cut to 31; then name, name + "1", name + "2", ... the
// first free one ignoring case, the suffix kept within 31 characters.
std::string UniqueReportSheetName(std::string_view name, const std::vector<std::string>& existing);

// A report colour (red + green x 256 + blue x 65536 in the report's terms)
// as the 0xRRGGBB the workbook layer fills with.
unsigned ReportColorToRgb(int red, int green, int blue);

// The number a cell text stands for, only when writing that number back
// gives the very same text (so "012345" and "1,5" stay texts).
bool ReadExactNumber(std::string_view text, double& value);

// Writes the report into target (a new workbook when null), each section a
// sheet placed after the active one, patterned on the first sheet of
// pattern when given; saves it to fileName when not empty.  With
// onlyIfData and no columns or rows nothing happens.
void ExportToExcelApplication(TRVReport& report, TWorkbook* target, const std::string& fileName, bool onlyIfData,
                              const std::string& sheetName, TWorkbook* pattern = nullptr,
                              const TReportPictureFolders& pictures = {});

// The template a report names, opened read-only: the name as given when it
// is a file inside reportsDir (the user-reports folder), else that name
// resolved inside reportsDir.  Names with ".." or absolute names elsewhere
// are refused; false when no template could be opened (none is used).
bool OpenReportTemplate(const std::string& templateName, const std::string& reportsDir, TWorkbook& book);

// Writes the report to a workbook file of its own (.xlsx; .xls through the
// spreadsheet bridge), saved atomically.  With onlyIfData and no columns or
// rows no file is written.
void ExportReportToXLS(TRVReport& report, const std::string& fileName, const std::string& sheetName, bool onlyIfData,
                       const TReportPictureFolders& pictures = {});

}  // namespace rv
