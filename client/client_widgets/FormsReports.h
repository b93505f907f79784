// The report definitions of the forms folder, read for the report menus and
// the report-preferences dialog.  Apart from the window's code: the report
// library's alignment names and the message mark-up's may not meet in one
// unit.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace rv {

class TRVReportList;

// An owned report list, made and freed where its type is known.
struct TReportListDeleter {
  void operator()(TRVReportList* reports) const;
};
using TReportListPtr = std::unique_ptr<TRVReportList, TReportListDeleter>;
TReportListPtr NewReportList();

// Empties reports and loads every ".rvr" file of the folder into it, in
// name order; a file that cannot be read is reported and skipped.  Answers
// whether a report has parameters to show (a page of the preferences).
bool LoadFormsReports(const std::string& formsFolder, TRVReportList& reports,
                      const std::function<void(const std::string& error)>& report);

}  // namespace rv
