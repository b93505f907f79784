// Which output formats a sheet offers from the main window: the pages of
// the export dialog for the buyer (the sheet's submission formats) or for
// internal use (its output formats), the electronic alternative offered
// before printing for the buyer, and the option bits the output jobs take
// from the dialogs' boxes.
#pragma once

#include <cstdint>
#include <string>

#include "core/data/QuoteInfo.h"

namespace rv {

// The export dialog's format codes (its ExportKind).
inline constexpr int kExportExcel = 1;
inline constexpr int kExportPDF = 2;
inline constexpr int kExportXML = 3;
inline constexpr int kExportNone = 14;
inline constexpr int kExportText = 16;

// What the sheet brings to the choice of pages.
struct TExportPageInputs {
  TRVSubmissionFormats Formats = 0;
  bool HasExcelTemplate = false;    // an Excel template with at least one Excel page
  std::string ExcelTemplateName;    // its original file name
  bool BridgeInstalled = false;     // the spreadsheet bridge, for ".xls" templates
  bool MasterEntrySheet = false;    // internal use only: the master sheet...
  bool FullEdition = false;         // ...in the full edition also offers XML
};

struct TExportPages {
  bool Excel = false, PDF = false, XML = false, Text = false;
  bool ExcelVersionLabel = false;  // "Excel 2007 or later required" shows
  bool Any() const { return Excel || PDF || XML || Text; }
};

// Workbooks are written directly, so only a template our writer cannot fill
// fails the check: an ".xls" template without the spreadsheet bridge.
bool IsExcelVersionSufficient(const std::string& templateName, bool bridgeInstalled);

TExportPages SubmissionExportPages(const TExportPageInputs& in);
TExportPages InternalExportPages(const TExportPageInputs& in);

// The first electronic submission format in the order Excel, PDF, XML, text
// files, as the print question names it ("Excel", "PDF", "XML",
// "Text Files"); empty when the buyer takes only print.
std::string ElectronicAlternative(TRVSubmissionFormats formats);

// The question before the Quoted status is ticked; verb: "exported" or
// "printed".
std::string QuotedStatusQuestion(const std::string& verb);

// A dialog box as the workers read it: it counts only when enabled and
// checked.
struct TOptionBox {
  bool Enabled = false, Checked = false;
  bool Counts() const { return Enabled && Checked; }
};

struct TPrintOptionBoxes {
  TOptionBox Group, Pictures, RevisedDate;
};
struct TExcelOptionBoxes {
  TOptionBox Group, Pictures, SeparateFiles;  // separate files count when checked
};
struct TPDFOptionBoxes {
  TOptionBox Group, Pictures, RevisedDate, SeparateFiles;
};
struct TXMLOptionBoxes {
  TOptionBox Pictures;
};

// The job option bits; grouping and the workbook's one file per product
// count only with more than one product.
int PrintJobOptions(const TPrintOptionBoxes& boxes, int productCount);
int ExcelJobOptions(const TExcelOptionBoxes& boxes, int productCount);
int PDFJobOptions(const TPDFOptionBoxes& boxes, int productCount);
int XMLJobOptions(const TXMLOptionBoxes& boxes);

}  // namespace rv
