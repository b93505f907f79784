/*
 * Gathers a report's products into a grid, has the host fetch them and runs the report's script,
 * whose queries come back to the host through bound events. The steps that can stop a run, a
 * missing product or a cancelled selection, precede the fetch. A preference then decides whether
 * the result goes to a workbook, a PDF or the preview, and the PDF and preview paths continue only
 * when preparing returns true.
 */
#include "client/ReportRun.h"

#include "core/data/ProductDataGrid.h"
#include "output/excel/ReportFileOutput.h"
#include "output/reports/RVReportOutputUI.h"
#include "output/reports/RVScriptableReports.h"

namespace rv {

namespace {

bool HasOption(const TRVScriptableReport& report, TRVReportOption option) {
  return (report.Options & ReportOptionBit(option)) != 0;
}

// Restores the cursor and ends the progress however the run ends.
class TBusyScope {
public:
  explicit TBusyScope(TReportRunHost& host) : host_(host) { host_.SetBusy(true); }
  ~TBusyScope() {
    host_.SetBusy(false);
    host_.Progress({}, -1);
  }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

private:
  TReportRunHost& host_;
};

// The hourglass of one request, off again on every way out.
class THourglass {
public:
  explicit THourglass(TReportRunHost& host) : host_(host) { host_.SetBusy(true); }
  ~THourglass() { host_.SetBusy(false); }
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;

private:
  TReportRunHost& host_;
};

}  // namespace

void BuildReportGrid(const TRVScriptableReport& report, const std::string& mainTable,
                     const std::vector<std::string>& pictureFields, TRVProductDataGrid& grid) {
  grid.Clear();
  for (const std::string& name : report.DataNames) {
    // Only the first dot separates table and field, so "Orders.Item.Code" becomes field
    // "Item.Code" of table "Orders".
    const auto dot = name.find('.');
    if (dot == std::string::npos)
      grid.AddColumn(mainTable, name, dtString);
    else
      grid.AddColumn(name.substr(0, dot), name.substr(dot + 1), dtString);
  }
  if (HasOption(report, roNeedPictures))
    for (const std::string& field : pictureFields) grid.AddPictureColumn(field);
}

// The handlers stay in the report after this returns and hold a reference to host, which must
// therefore outlive their use. Without withProgress an earlier progress handler is left in place.
void BindReportEvents(TReportRunHost& host, TRVScriptableReport& report, bool withProgress) {
  report.DatabaseName = host.DatabaseName();
  report.OnRunQuery = [&host](TRVReport& sender, const std::string& sql, TRVDataGrid& grid) {
    THourglass hourglass(host);
    host.RunQuery(sender.DatabaseName, sql, grid);
  };
  report.OnGetStandardFields = [&host](TRVReport&, const TRVDataGrid& keys, TRVDataGrid& result) {
    THourglass hourglass(host);
    host.GetStandardFields(keys, result);
  };
  if (withProgress)
    report.OnUpdateProgress = [&host](TRVReport&, const std::string& text, double percent) {
      host.Progress(text, percent);
    };
}

bool PrepareAndRunReport(TReportRunHost& host, TRVScriptableReport& report) {
  const bool single = HasOption(report, roSingleItemReport);
  std::string model, dash;
  // Asked for every report, not just a one-product one, because the product on screen also
  // determines the row passed to the script.
  const bool shows = host.CurrentProduct(model, dash);
  if (single && !shows) {
    host.Warn("Cannot Create " + report.Title, "<Bfs9>Could not create " + report.Title + " report" +
                                                   "<><fs9>You must select a product before creating this report.");
    return false;
  }
  BindReportEvents(host, report, true);
  TRVProductDataGrid grid;
  BuildReportGrid(report, host.MainTable(), host.PictureFields(), grid);
  const bool noProducts = HasOption(report, roNoProductsNeeded);
  if (!noProducts) {
    TProductKeys keys;
    if (single)
      keys.emplace_back(model, dash);
    else if (!host.SelectProducts(keys))
      return false;
    for (const auto& [m, d] : keys) grid.AddKeyRow(m, d, true);
  }
  // An accepted selection without products is not a cancel: it returns true, with nothing fetched
  // and no script run.
  if (!noProducts && grid.RowCount() == 0) return true;
  // Begins after the selection dialog, so the busy cursor does not cover the time the user is
  // choosing.
  TBusyScope busy(host);
  host.Progress("Getting Report Data", 0);
  int row = 0;
  if (!noProducts) {
    host.FetchProducts(grid);
    // Must follow the fetch, as the overrides apply to the fetched rows.
    host.ApplyBatchOverrides(grid);
    // With no product on screen the row is -1. A report that needs no products skips this and
    // passes row 0 with an empty grid.
    row = shows ? grid.FindProduct(model, dash) : -1;
  }
  report.Run(report.DatabaseName, &grid, host.QuoteInfo(), host.Companies(), host.Contacts(), row);
  return true;
}

void RunReportByPreference(TReportRunHost& host, TRVScriptableReport& report, int reportExport) {
  const auto prepareAndRun = [&host, &report] { return PrepareAndRunReport(host, report); };
  if (reportExport == 1) {
    RunReportToWorkbook(report, prepareAndRun);
    return;
  }
  if (reportExport == 2) {
    TReportFileRequest request{".pdf", "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*", report.GetDefaultFileName() + ".pdf"};
    const std::string file = ReportOutputUI().AskSaveFileName(request);
    if (file.empty() || !prepareAndRun()) return;
    {
      // The inner block ends the busy state before the message waits for the user.
      TReportBusyScope busy;
      report.ExportToPDF(nullptr, file, {}, {}, false);
    }
    ReportOutputUI().ShowMessage("Report complete.");
    return;
  }
  // Reached for every preference other than 1 and 2, so an unknown value previews as well.
  if (prepareAndRun()) report.Preview();
}

}  // namespace rv
