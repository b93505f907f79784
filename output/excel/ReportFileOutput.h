// A report saved as a workbook file the user picks: the preview's Excel
// button and the report command with the Excel output preference.  The
// workbook is .xlsx; .xls is offered besides when the spreadsheet bridge is
// installed, which converts to it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rv {

// Declared only, so that widget code can include this header beside the
// widgets' own headers.
class TRVReport;
struct TReportPictureFolders;

// What the save dialog offers.
struct TWorkbookFileChoice {
  std::string FileName;              // the report's default name + ".xlsx"
  std::string DefaultSuffix;         // "xlsx"
  std::vector<std::string> Filters;  // "Excel Files (*.xlsx)", ... "All Files (*)"
};

// The choice for a report; .xls only when bridgeFound.
TWorkbookFileChoice ReportWorkbookFileChoice(const TRVReport& report, bool bridgeFound);

// Writes the report to fileName (ExportReportToXLS), traces
// "NExcel Report Output in <seconds> sec." and answers the seconds taken.
// Raises when the workbook could not be written; an older file of that
// name then stays as it was.  pictures: where packed pictures that name a
// file are looked up (none when null).
double WriteReportWorkbook(TRVReport& report, const std::string& fileName,
                           const TReportPictureFolders* pictures = nullptr);

enum class TReportFileResult { Cancelled, NotRun, Written };

// The report command's workbook output: the file is asked for first (an
// empty answer: nothing runs and nothing is fetched), then the report is
// prepared and run (false: nothing is written), then written.  Raises what
// the run or the write raises.
TReportFileResult RunReportToWorkbook(TRVReport& report, bool bridgeFound,
                                      const std::function<std::string(const TWorkbookFileChoice&)>& askFile,
                                      const std::function<bool()>& prepareAndRun,
                                      const TReportPictureFolders* pictures = nullptr);

}  // namespace rv
