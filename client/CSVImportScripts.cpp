/*
 * Supplies the CSV import with its settings and its script: the folder is listed, sorted by name,
 * and one script is picked from that list. An empty pick leaves the choice to the caller.
 */
#include "client/CSVImportScripts.h"

#include <algorithm>
#include <filesystem>

#include "core/settings/Prefs.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace fs = std::filesystem;

TDatabaseOperations::TCsvImportSettings CsvImportSettings(const TRVPrefs& prefs) {
  const TRVClientPrefs& client = prefs.ClientPrefs;
  return {.ScriptsFolder = prefs.Dirs.SystemDir() + "Scripts/",
          .DebugTraceFile = client.DebugFlag ? prefs.Dirs.GetTempDir() + "CSVImportDebug.txt" : std::string(),
          .MaximumPictureResolution = client.MaximumPictureResolution};
}

std::vector<std::string> ListImportScripts(const std::string& folder) {
  std::vector<std::string> scripts;
  std::error_code ec;
  // The error_code forms keep a missing or unreadable folder from raising; an error while stepping
  // ends the listing with what was found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->is_regular_file(kind) && SameText(it->path().extension().string(), ".cis"))
      scripts.push_back(it->path().string());
  }
  // Directory order is unspecified, and PickImportScript takes the first match, so sorting makes
  // that pick repeatable.
  std::sort(scripts.begin(), scripts.end(), [](const std::string& a, const std::string& b) {
    return CompareText(fs::path(a).filename().string(), fs::path(b).filename().string()) < 0;
  });
  return scripts;
}

std::string PickImportScript(const std::vector<std::string>& scripts, const std::string& csvName) {
  // A single script wins even when its name differs from the CSV file's.
  if (scripts.size() == 1) return scripts.front();
  for (const std::string& script : scripts)
    if (SameText(fs::path(script).stem().string(), csvName)) return script;
  return {};
}

}  // namespace rv
