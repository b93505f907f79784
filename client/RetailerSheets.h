// The retailer tree's sheets of the current database: the engine's sheet
// list with the sheets the user's rights hide taken out.  A stand-in for
// the full sheet list (the edition filter, the user's sheets file and the
// pruned defaults), which replaces it.
#pragma once

#include <functional>
#include <string>

#include "client/SessionCommands.h"

namespace rv {

class TRVClientPort;
class TRVQuoteInfoList;
class TRVUserDef;

// 2000, or 3013 after "Cannot Find Quote Forms" when no sheet is left.
// The master sheet always stays; a database without a rights entry gives
// every other sheet rights 0.
int LoadRetailerSheets(TRVClientPort& port, const TRVUserDef& user, const std::string& database,
                       TRVQuoteInfoList& sheets, const std::function<void(const TClientMessage&)>& show);

}  // namespace rv
