/*
 * Carries an edited custom report from the dialog to its file. The edit works on a copy, and the
 * caller's report takes it over only after the last question is answered, so leaving at any
 * earlier point returns "" and keeps the report as it was.
 */
#include "client/CustomReportSave.h"

#include "client/OutputFileNames.h"
#include "client/ReportMenus.h"
#include "core/data/QuoteInfo.h"
#include "output/reports/RVCustomReports.h"

namespace rv {

namespace {

// The sheet key of a new report; false when the user saves nothing.
bool ChooseSheetKey(TCustomReportSaveHost& host, const TRVQuoteInfo& sheet, std::string& key) {
  // With no template there is only one possible scope, so the question is skipped and the key is
  // made for this sheet.
  if (sheet.Template.empty()) {
    key = CustomReportSheetKey(sheet, false);
    return true;
  }
  const TReportScopeAnswer scope = host.AskScope();
  if (scope == TReportScopeAnswer::DontSave) return false;
  key = CustomReportSheetKey(sheet, scope == TReportScopeAnswer::AllSheetsOfTemplate);
  return true;
}

}  // namespace

std::string CustomizeCustomReport(TCustomReportSaveHost& host, TRVCustomReport& report, const TRVQuoteInfo& sheet,
                                  const std::string& rootFolder, std::string& reportFile) {
  TRVCustomReport copy;
  copy.Assign(report);
  // Confirming the dialog without changing a setting ends here too, just like cancelling it.
  if (!host.EditReport(copy) || copy.SameSettings(report)) return {};
  const TReportSaveAnswer answer = host.AskSave();
  if (answer == TReportSaveAnswer::Discard) return {};
  // "Save changes" for a report that has no file yet falls through and is saved as a new report.
  if (answer == TReportSaveAnswer::SaveChanges && !reportFile.empty()) {
    report.Assign(copy);
    report.SaveToFile(reportFile);
    host.RunReport(report);
    return reportFile;
  }
  std::string key, name;
  if (!ChooseSheetKey(host, sheet, key) || !host.AskName(name)) return {};
  report.Assign(copy);
  report.SheetFile = key;
  report.Title = name;
  reportFile = CustomReportFileName(rootFolder, key, name);
  report.SaveToFile(reportFile);
  host.ReportSaved();
  host.RunReport(report);
  return reportFile;
}

}  // namespace rv
