/*
 * Picks the offered sheets by reducing the table entries to their values and then walking the
 * retailer list against them, ignoring case; offered must be another list than retailerSheets,
 * since it is emptied first.
 */
#include "client/ChangeReportSheets.h"

#include "core/data/SheetList.h"
#include "platform/text/AsciiCase.h"

namespace rv {

void ChangeReportSheets(const std::vector<std::string>& tableNames, const TRVQuoteInfoList& retailerSheets,
                        const std::string& masterSheetName, TRVQuoteInfoList& offered) {
  offered.Clear();
  std::vector<std::string> values;
  for (const std::string& entry : tableNames) {
    // Cut at the first "=": "a=b=c" gives "b=c".
    const std::size_t equals = entry.find('=');
    const std::string value = equals == std::string::npos ? entry : entry.substr(equals + 1);
    if (!value.empty() && !SameText(value, masterSheetName)) values.push_back(value);
  }
  for (int i = 0; i < retailerSheets.Count(); ++i) {
    const TRVQuoteInfo& sheet = retailerSheets.GetItem(i);
    if (SameText(sheet.FileName, masterSheetName)) continue;
    for (const std::string& value : values) {
      if (SameText(value, sheet.FileName)) {
        // A value listed twice still offers the sheet once.
        offered.AddCopy(sheet);
        break;
      }
    }
  }
}

}  // namespace rv
