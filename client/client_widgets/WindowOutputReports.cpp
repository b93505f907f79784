/*
 * Connects the workbook's attachment reports to the window's report host and puts the active
 * batch's overrides into a grid. One host serves both the script runner and the report events, so
 * they work with the same sheet header.
 */
#include "client/client_widgets/WindowOutputReports.h"

#include <memory>

#include "client/ReportRun.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/WindowReportHost.h"
#include "core/data/BatchFiles.h"
#include "core/settings/Prefs.h"
#include "client/ClientSession.h"
#include "output/reports/RVScriptableReports.h"
#include "sheets/form/RVForm.h"

namespace rv {

TExcelAttachmentSource AttachmentSource(TClientMainWindow& window, TRVReportList* reports, TRVForm* sheet,
                                        TRVAddressList* companies, TRVAddressList* contacts,
                                        const std::string& database) {
  auto host = std::make_shared<TWindowReportHost>(window, sheet ? &sheet->QuoteInfo() : nullptr, database);
  host->SetSheet(sheet);
  host->SetAddressLists(companies, contacts);
  TAttachmentReportRun runner = ReportScriptRunner(database, host->QuoteInfo(), companies, contacts);
  TExcelAttachmentSource source;
  source.Reports = reports;
  source.ReportsDir = window.Session().Prefs.Dirs.GetUserReportsDir();
  // The closure holds a share of host, which keeps it alive after this function returns. Events
  // are bound before each run because every call may bring a different report.
  source.Run = [host, runner](TRVScriptableReport& report, TRVProductDataGrid* products, int row) {
    BindReportEvents(*host, report, false);
    runner(report, products, row);
  };
  return source;
}

void ApplyActiveBatchOverrides(TRVProductDataGrid& grid) {
  TRVBatch& batch = GlobalBatch();
  if (!batch.BatchID.empty()) batch.ApplyOverrides(grid);
}

}  // namespace rv
