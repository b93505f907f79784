// The sheets a change report may be run over: those of the retailer list
// whose file name is a table value of the current database (the engine's
// "name=value" list of request 1102).  The master sheet is never offered.
#pragma once

#include <string>
#include <vector>

namespace rv {

class TRVQuoteInfoList;

// Copies of the offered sheets' headers, in the retailer list's order.
void ChangeReportSheets(const std::vector<std::string>& tableNames, const TRVQuoteInfoList& retailerSheets,
                        const std::string& masterSheetName, TRVQuoteInfoList& offered);

}  // namespace rv
