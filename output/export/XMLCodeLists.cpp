/*
 * Holds the two code lists for the whole process and hands them out as const references, so that
 * only LoadXMLCodeLists can change them.
 */
#include "output/export/XMLCodeLists.h"

#include <stdexcept>

#include "core/settings/Prefs.h"
#include "platform/text/WinPath.h"

namespace rv {
namespace {

// Built at the first call, so it does not depend on the order in which other globals are
// initialised.
TCSVGrid& MutableGPC() {
  static TCSVGrid grid;
  return grid;
}

TCSVGrid& MutableCountries() {
  static TCSVGrid grid;
  return grid;
}

}  // namespace

const TCSVGrid& GPCCodes() { return MutableGPC(); }
const TCSVGrid& CountryCodes() { return MutableCountries(); }

void LoadXMLCodeLists(const std::string& binDir) {
  const std::string dir = IncludeTrailingSeparator(FromWindowsPath(binDir));
  MutableGPC().LoadFromFile(dir + kGPCCodesFile);
  MutableCountries().LoadFromFile(dir + kCountryCodesFile);
}

void InitXMLCodeLists() {
  try {
    if (TRVPrefs* prefs = RVPrefs()) LoadXMLCodeLists(prefs->Dirs.GetBinDir());
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("RVXMLOutput.initialization Error: ") + e.what());
  }
}

}  // namespace rv
