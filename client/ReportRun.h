// Running a report from the main window: the products it needs are
// gathered (the product on screen, the chosen products or none), their
// rows fetched, and the report's script run with its query events bound
// to the session's read-only queries and standard fields.  The window is
// reached only through TReportRunHost.
#pragma once

#include <string>
#include <vector>

#include "client/QuotedStatus.h"

namespace rv {

class TRVAddressList;
class TRVDataGrid;
class TRVProductDataGrid;
class TRVQuoteInfo;
class TRVScriptableReport;

class TReportRunHost {
public:
  virtual ~TReportRunHost() = default;
  // The product the active sheet shows; false when it shows none.
  virtual bool CurrentProduct(std::string& model, std::string& dash) = 0;
  virtual void Warn(const std::string& caption, const std::string& text) = 0;
  // The product selection dialog for a report; false when cancelled.
  virtual bool SelectProducts(TProductKeys& chosen) = 0;
  virtual std::string DatabaseName() = 0;
  virtual std::string MainTable() = 0;
  // One picture field name per picture control of the active sheet.
  virtual std::vector<std::string> PictureFields() = 0;
  // The key rows' products (request 1020); raises on failure.
  virtual void FetchProducts(TRVProductDataGrid& grid) = 0;
  // On the master sheet: the active batch's master overrides.
  virtual void ApplyBatchOverrides(TRVProductDataGrid& grid) = 0;
  // The read-only query (request 1097) and the standard fields (1098);
  // both raise the server's error.
  virtual void RunQuery(const std::string& database, const std::string& sql, TRVDataGrid& grid) = 0;
  virtual void GetStandardFields(const TRVDataGrid& keys, TRVDataGrid& result) = 0;
  virtual void SetBusy(bool busy) = 0;
  // The status-bar progress: text at percent; percent < 0 ends it.
  virtual void Progress(const std::string& text, double percent) = 0;
  virtual TRVQuoteInfo* QuoteInfo() = 0;
  virtual TRVAddressList* Companies() = 0;
  virtual TRVAddressList* Contacts() = 0;
};

// The product grid of a report: one column per data name ("Table.Field",
// or a field of the main table) and, for a report that needs pictures, one
// picture column per picture field.
void BuildReportGrid(const TRVScriptableReport& report, const std::string& mainTable,
                     const std::vector<std::string>& pictureFields, TRVProductDataGrid& grid);

// Binds the report's database and query events to the host.  withProgress
// also routes its progress to the host.
void BindReportEvents(TReportRunHost& host, TRVScriptableReport& report, bool withProgress);

// Prepares and runs the report; false when it did not run (no product on
// screen for a one-product report, or the selection was cancelled).  The
// cursor and the progress are put back on every way out; errors of the
// fetch, the queries and the script propagate.
bool PrepareAndRunReport(TReportRunHost& host, TRVScriptableReport& report);

// A report command by the ReportExport preference (0 preview, 1 workbook,
// 2 PDF): the workbook and the PDF ask for their file first, so a
// cancelled save dialog runs and fetches nothing.  "Report complete." is
// shown once a file is written.
void RunReportByPreference(TReportRunHost& host, TRVScriptableReport& report, int reportExport);

}  // namespace rv
