// Attachment reports of the Excel output: after each product the reports the
// user chose for the export follow the product's worksheet, each section a
// worksheet of its own (ExportToExcelApplication).
//
// A report run for one product (roSingleItemReport) is run for every
// product with that product's row of the attachment products and lands on
// a sheet named model + "_" + report name; any other report runs once per
// export, the first time a product asks for it (the exporter's
// AppendedReports remembers it).
#pragma once

#include <functional>
#include <string>

namespace rv {

class TRVAddressList;
class TRVExcelExporter;
class TRVProductDataGrid;
class TRVQuoteInfo;
class TRVReportList;
class TRVScriptableReport;

// Fills a report for the export: over products, for its row (-1 when the
// report is not run for one product).  Raises when the report fails.
using TAttachmentReportRun = std::function<void(TRVScriptableReport& report, TRVProductDataGrid* products, int row)>;

// The runner of the client: the report's script runs on database (which
// becomes the report's database) with the sheet's header and the address
// lists; the report's query events are the caller's to set.
TAttachmentReportRun ReportScriptRunner(std::string database, TRVQuoteInfo* quoteInfo, TRVAddressList* companies,
                                        TRVAddressList* contacts);

struct TExcelAttachmentSource {
  TRVReportList* Reports = nullptr;  // where the chosen titles are found
  TAttachmentReportRun Run;
  // The user-reports folder, where report templates are looked up.
  std::string ReportsDir;
};

// The exporter's after-product work for (modelNumber, dashCode): appends
// every title of the exporter's AttachmentReports that names a report of the
// list (its DisplayTitle, else its Title).  A report that cannot be found or
// run, or a single-product report whose product is not among the
// attachment products, is traced and listed in the exporter's Errors; the
// export goes on.  The exporter's current sheet stays current.
void AppendExcelAttachmentReports(TRVExcelExporter& job, const std::string& modelNumber, const std::string& dashCode,
                                  const TExcelAttachmentSource& source);

}  // namespace rv
