/*
 * Turns the links of the server's master sheet into the field list offered to an administrator.
 * FetchMasterFields drives it: the sheet is retrieved into a temporary folder, SheetLinkDataNames
 * loads it and collects the data names, and MasterFieldList sorts and thins them. The folder lives
 * as long as the call, so the names are copied out before it goes.
 */
#include "admin/admin_core/ChangeMasterFields.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "admin/admin_core/ChangeReportPrefs.h"
#include "core/base/DebugTrace.h"
#include "core/base/SystemFolders.h"
#include "core/codes/RequestCodes.h"
#include "engine/clientport/ClientPort.h"
#include "platform/text/AsciiCase.h"
#include "sheets/form/RVForm.h"

namespace rv {

namespace {

constexpr const char* kMasterSheet = "RVMaster";

// The length test comes first, so a three-letter name such as "Add" does not match, while "ADDR1"
// and "Address" do.
bool IsAddressName(const std::string& name) { return name.size() >= 4 && SameText(name.substr(0, 4), "Addr"); }

// Removes the folder however the fetch ends.
struct TPrivateFolder {
  // FetchMasterFields appends the sheet's file name directly to this, so it has to end in a
  // separator.
  std::string Path;
  TPrivateFolder() : Path(Norv_CreateTempFolder(Norv_GetTempDir(), "rvmaster_")) {}
  ~TPrivateFolder() {
    // With an error_code a failed removal raises no filesystem_error, which would end the program
    // if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  void Empty() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Path, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  }
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;
};

void RetrieveMaster(TRVClientPort& port, const std::string& folder) {
  // The folder is new, so only a sent sheet counts.
  if (port.RetrieveForm(kMasterSheet, folder) != RESULT_OK)
    throw std::runtime_error("Cannot retrieve the master sheet " + std::string(kMasterSheet));
}

}  // namespace

std::vector<std::string> MasterFieldList(std::vector<std::string> names) {
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  std::vector<std::string> list;
  list.reserve(names.size() + 1);
  list.push_back(kAddressesField);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (IsAddressName(names[i])) continue;
    // Sorting has put equal names side by side, so one look back is enough: "Zone", "PRICE",
    // "price" becomes kAddressesField, "PRICE", "Zone".
    if (i > 0 && SameText(names[i], names[i - 1])) continue;
    list.push_back(names[i]);
  }
  return list;
}

std::vector<std::string> SheetLinkDataNames(const std::string& sheetFile) {
  TRVForm sheet;
  LoadOptions options;
  options.WithGraphics = false;
  sheet.LoadFromFile(sheetFile, options);
  std::vector<std::string> names;
  TRVControlLinkList& links = sheet.GetLinks();
  for (int i = 0; i < links.Count(); ++i) {
    const TRVLinkList& list = *links.GetLinkList(i);
    for (int k = 0; k < list.Count(); ++k) names.push_back(list.GetLink(k)->DataName());
  }
  return names;
}

std::vector<std::string> FetchMasterFields(TRVClientPort& port) {
  TPrivateFolder folder;
  try {
    RetrieveMaster(port, folder.Path);
  } catch (const std::exception&) {
    // Clears what a broken first attempt may have left, so that the existence test below sees the
    // second attempt's file and no remnant.
    folder.Empty();
    RetrieveMaster(port, folder.Path);
  }
  // A server without a master sheet answers without a file: there are no
  // fields to offer yet, and the next log-on asks again.
  const std::string file = folder.Path + kMasterSheet + ".rvx";
  if (!std::filesystem::exists(file)) {
    Norv_DebugStr("The server sent no master sheet: no master fields");
    return {};
  }
  return MasterFieldList(SheetLinkDataNames(file));
}

}  // namespace rv
