// Report workbooks saved to a file the user picks; see ReportFileOutput.h.
#include "output/excel/ReportFileOutput.h"

#include "output/excel/ReportWorkbook.h"
#include "platform/excel/SpreadsheetBridge.h"

namespace rv {

std::string ReportWorkbookFilter(bool bridgeFound) {
  std::string filter = "Excel Files (*.xlsx)|*.xlsx|";
  if (bridgeFound) filter += "Excel 97-2003 Files (*.xls)|*.xls|";
  return filter + "All Files (*.*)|*.*";
}

TReportExcelOutput ReportWorkbookOutput(bool bridgeFound) {
  // The empty sheet name makes the first sheet take its name from a page break at row -1 or the
  // report's title; false means a report without rows still gives a file.
  return {".xlsx", ReportWorkbookFilter(bridgeFound),
          [](TRVReport& report, const std::string& fileName) { ExportReportToXLS(report, fileName, "", false); }};
}

void InstallReportWorkbookOutput() { SetReportExcelOutput(ReportWorkbookOutput(IsBridgeInstalled())); }

TReportFileResult RunReportToWorkbook(TRVReport& report, const std::function<bool()>& prepareAndRun) {
  const TReportExcelOutput output = ReportWorkbookOutput(IsBridgeInstalled());
  TReportOutputUI& ui = ReportOutputUI();
  const std::string fileName =
      ui.AskSaveFileName({output.DefaultExt, output.Filter, report.GetDefaultFileName() + output.DefaultExt});
  if (fileName.empty()) return TReportFileResult::Cancelled;
  // An empty function counts as nothing to prepare, so the report is written as it stands.
  if (prepareAndRun && !prepareAndRun()) return TReportFileResult::NotRun;
  {
    // The inner block ends the busy scope before the message box opens, and also when Write
    // throws.
    TReportBusyScope busy;
    output.Write(report, fileName);
  }
  ui.ShowMessage("Report complete.");
  return TReportFileResult::Written;
}

}  // namespace rv
