/*
 * Loads the quote forms from the port, drops those the user may not see, and shows an error when
 * nothing is left.
 */
#include "client/RetailerSheets.h"

#include "client/DatabaseActivation.h"
#include "core/codes/RequestCodes.h"
#include "core/data/SheetList.h"
#include "core/data/VersionInfo.h"
#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"
#include "platform/text/AsciiCase.h"

namespace rv {

int LoadRetailerSheets(TRVClientPort& port, const TRVUserDef& user, const std::string& database,
                       TRVQuoteInfoList& sheets, const std::function<void(const TClientMessage&)>& show) {
  sheets.Clear();
  port.GetQuoteList(sheets);
  const std::string master = RVVersionInfo().MasterSheetName;
  // Runs backwards because a deletion moves the later items down. The master sheet stays whatever
  // the rights, so it alone makes the load succeed; another sheet needs the view right and is
  // dropped if also marked deleted.
  for (int i = sheets.Count() - 1; i >= 0; --i) {
    const TRVQuoteInfo& sheet = sheets.GetItem(i);
    if (SameText(sheet.FileName, master)) continue;
    const int rights = TDatabaseActivation::SheetRights(user, database, sheet.FileName);
    if ((rights & srView) == 0 || (rights & srDeleted) != 0) sheets.Delete(i);
  }
  if (sheets.Count() > 0) return RESULT_OK;
  show({0, "Cannot Find Quote Forms",
        "<>No valid quote forms installed<><>Please contact Norvane Software for assistance", {"Abort"}});
  return ERROR_INVALIDFILENAME;
}

}  // namespace rv
