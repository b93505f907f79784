// The code lists of the XML output: the GPC list (columns "GPC", "name",
// "definition") and the country list (columns "RVName", "Code").  They are
// read at start-up from the system's bin folder, "GPC.csv" and
// "ISO3166.csv" (UTF-8, or 1252 when not valid UTF-8), and only read after
// that.  A missing file leaves its list empty, so its lookups answer "".
#pragma once

#include <string>

#include "output/export/CSVUtils.h"

namespace rv {

inline constexpr const char* kGPCCodesFile = "GPC.csv";
inline constexpr const char* kCountryCodesFile = "ISO3166.csv";

const TCSVGrid& GPCCodes();
const TCSVGrid& CountryCodes();

// Replaces both lists by the files in binDir.  Call before scripts run:
// the lists are shared by every thread without a lock.
void LoadXMLCodeLists(const std::string& binDir);

// The programs' start-up: loads from the bin folder of the preferences
// when there are preferences.  A failure raises
// "RVXMLOutput.initialization Error: <message>".
void InitXMLCodeLists();

}  // namespace rv
