// What the output commands take from the report library: the workbook's
// attachment reports run with their queries bound to the window's report
// host, and the active batch's master overrides.  Apart from the window's
// output code: the report library's alignment names and the message
// mark-up's may not meet in one unit.
#pragma once

#include <string>

#include "output/excel/AttachmentReports.h"

namespace rv {

class TClientMainWindow;
class TRVAddressList;
class TRVForm;
class TRVProductDataGrid;
class TRVReportList;

// The attachment reports of a workbook export over sheet: found in
// reports, their scripts run on database with the sheet's header and the
// address lists, their queries (1097) and standard fields (1098) through
// the window's report host, which the source keeps.
TExcelAttachmentSource AttachmentSource(TClientMainWindow& window, TRVReportList* reports, TRVForm* sheet,
                                        TRVAddressList* companies, TRVAddressList* contacts,
                                        const std::string& database);

// The active batch's master override values into grid; nothing without a
// batch.
void ApplyActiveBatchOverrides(TRVProductDataGrid& grid);

}  // namespace rv
