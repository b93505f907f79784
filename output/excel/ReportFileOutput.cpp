// Report workbooks saved to a file the user picks; see ReportFileOutput.h.
#include "output/excel/ReportFileOutput.h"

#include <chrono>
#include <cstdio>

#include "core/base/DebugTrace.h"
#include "output/excel/ReportWorkbook.h"

namespace rv {

TWorkbookFileChoice ReportWorkbookFileChoice(const TRVReport& report, bool bridgeFound) {
  TWorkbookFileChoice choice;
  choice.FileName = report.GetDefaultFileName() + ".xlsx";
  choice.DefaultSuffix = "xlsx";
  choice.Filters.push_back("Excel Files (*.xlsx)");
  if (bridgeFound) choice.Filters.push_back("Excel 97-2003 Files (*.xls)");
  choice.Filters.push_back("All Files (*)");
  return choice;
}

double WriteReportWorkbook(TRVReport& report, const std::string& fileName, const TReportPictureFolders* pictures) {
  const auto start = std::chrono::steady_clock::now();
  ExportReportToXLS(report, fileName, "", false, pictures ? *pictures : TReportPictureFolders{});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char line[64];
  std::snprintf(line, sizeof line, "NExcel Report Output in %.3f sec.", seconds);
  Norv_DebugStr(line);
  return seconds;
}

TReportFileResult RunReportToWorkbook(TRVReport& report, bool bridgeFound,
                                      const std::function<std::string(const TWorkbookFileChoice&)>& askFile,
                                      const std::function<bool()>& prepareAndRun,
                                      const TReportPictureFolders* pictures) {
  const std::string fileName = askFile(ReportWorkbookFileChoice(report, bridgeFound));
  if (fileName.empty()) return TReportFileResult::Cancelled;
  if (prepareAndRun && !prepareAndRun()) return TReportFileResult::NotRun;
  WriteReportWorkbook(report, fileName, pictures);
  return TReportFileResult::Written;
}

}  // namespace rv
