// Report workbooks saved to a file the user picks.  The preview's Excel
// button asks the report's output interface for the file and writes it
// through the workbook output installed here; the report command with the
// Excel output preference does the same before it runs the report.  The
// workbook is .xlsx; .xls is offered besides when the spreadsheet bridge is
// installed, which converts to it.
#pragma once

#include <functional>
#include <string>

#include "output/reports/RVReportOutputUI.h"

namespace rv {

// The save dialog's filter: "Excel Files (*.xlsx)|*.xlsx|", with
// "Excel 97-2003 Files (*.xls)|*.xls|" when bridgeFound, then
// "All Files (*.*)|*.*".
std::string ReportWorkbookFilter(bool bridgeFound);

// The workbook output of reports: ".xlsx", that filter, and
// ExportReportToXLS as the writer.
TReportExcelOutput ReportWorkbookOutput(bool bridgeFound);
// Installs it for the preview's Excel button (a program's start-up).
void InstallReportWorkbookOutput();

enum class TReportFileResult { Cancelled, NotRun, Written };

// The report command's workbook output: the file is asked for first (no
// answer: nothing runs and nothing is fetched), then the report is
// prepared and run (false: nothing is written), then written under the
// busy cursor and "Report complete." shown.  Raises what the run or the
// write raises; an older file of that name then stays as it was.
TReportFileResult RunReportToWorkbook(TRVReport& report, const std::function<bool()>& prepareAndRun);

}  // namespace rv
