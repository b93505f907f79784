// The attachment reports of the print and PDF jobs: after each product
// the reports the user ticked follow its pages.  A report made for one
// product runs with that product's row of the attachment rows; any other
// runs once per job, the first time a product asks for it.  A report that
// cannot be found or run, or whose product the rows lack, is traced and
// the output goes on.  (The workbook job's attachments are the workbook
// library's own.)
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "output/excel/AttachmentReports.h"

namespace rv {

class TRVProductDataGrid;
class TRVScriptableReport;

struct TOutputAttachments {
  std::vector<std::string> Titles;  // the ticked entries' texts
  TExcelAttachmentSource Source;    // where the reports are found and how they run
};

// The report's pages appended to the job's output.
using TAttachmentEmit = std::function<void(TRVScriptableReport& report, const std::string& modelNumber,
                                           const std::string& dashCode)>;

// The after-product work for (modelNumber, dashCode); done lists the
// once-per-job reports already emitted.  Answers the traced failures.
std::vector<std::string> AppendAttachmentReports(const TOutputAttachments& attachments, TRVProductDataGrid* rows,
                                                 const std::string& modelNumber, const std::string& dashCode,
                                                 std::vector<std::string>& done, const TAttachmentEmit& emit);

}  // namespace rv
