// Which ".cis" script imports a CSV file: the only one in the system
// folder's Scripts/ folder, else the one named like the CSV file; when
// neither settles it, the user chooses.
#pragma once

#include <string>
#include <vector>

#include "client/DatabaseOperations.h"

namespace rv {

class TRVPrefs;

// The import's folders and preferences on an install: the system folder's
// Scripts/, the trace file in Temp/ when the client is in debug mode, the
// picture size.
TDatabaseOperations::TCsvImportSettings CsvImportSettings(const TRVPrefs& prefs);

// The full paths of the "*.cis" files (extension in any case) directly in
// folder, sorted by name; none when the folder is missing.
std::vector<std::string> ListImportScripts(const std::string& folder);

// The script for the CSV file csvName (its name without folder and
// extension): the only listed one, else the first whose name without folder
// and extension equals csvName ignoring case; empty when the user must
// choose.
std::string PickImportScript(const std::vector<std::string>& scripts, const std::string& csvName);

}  // namespace rv
