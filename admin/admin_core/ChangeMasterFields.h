// The master field list of the change-report preferences: the fields an
// administrator may pick per database on the field pages.  It is built
// from the data names of the master sheet's links, once per session when
// the preferences hold none yet.
#pragma once

#include <string>
#include <vector>

namespace rv {

class TRVClientPort;

// The list from data names in link order: sorted ignoring case (names that
// compare equal keep their order), a name equal to its predecessor
// ignoring case dropped, every name beginning with "Addr" dropped, and
// kAddressesField first, standing for all address fields.
std::vector<std::string> MasterFieldList(std::vector<std::string> dataNames);

// The data names of every link of the sheet file, loaded without windows.
// Raises what loading the sheet raises.
std::vector<std::string> SheetLinkDataNames(const std::string& sheetFile);

// Retrieves "RVMaster" (1042) into a private temporary folder, made for
// the call and removed afterwards, and gives its master field list.  A
// failed retrieval empties the folder and is tried once more; a second
// failure propagates.  Empty when the server has no master sheet.
std::vector<std::string> FetchMasterFields(TRVClientPort& port);

}  // namespace rv
