/*
 * Moves the sheets between the user's own defaults file and another user's. An empty
 * AlternateDefaultsUser means the own file is in use. Both entry points set that field before the
 * shared reload.
 */
#include "client/DefaultsSwitch.h"

#include "sheets/controls/RVLinkList.h"

namespace rv {

namespace {

// Every link's default cleared, then the defaults file's values applied.
void ReloadDefaults(TClientOptionFiles& files, std::vector<TSheetDefaultsTarget>& sheets, bool allowSet) {
  files.OpenDefaultsFile();
  for (TSheetDefaultsTarget& sheet : sheets) {
    sheet.AllowSetDefaults = allowSet;
    // A sheet without links still takes the new AllowSetDefaults; only clearing and loading are
    // skipped.
    if (!sheet.Links) continue;
    sheet.Links->ClearAllDefaults();
    files.LoadSheetDefaults(sheet);
  }
}

}  // namespace

bool UseOwnDefaults(TClientOptionFiles& files, std::vector<TSheetDefaultsTarget>& sheets,
                    TAlternateDefaultsAction& action) {
  if (files.AlternateDefaultsUser.empty()) return false;
  files.AlternateDefaultsUser.clear();
  ReloadDefaults(files, sheets, true);
  action = TAlternateDefaultsAction{};
  return true;
}

void UseOtherDefaults(TClientOptionFiles& files, std::vector<TSheetDefaultsTarget>& sheets, const std::string& user,
                      const std::string& display, TAlternateDefaultsAction& action) {
  // Saves only when leaving the own defaults, and before the user changes. Going from one
  // alternate user to another saves nothing.
  if (files.AlternateDefaultsUser.empty()) files.SaveDefaultsFile(sheets);
  files.AlternateDefaultsUser = user;
  ReloadDefaults(files, sheets, false);
  action.Caption = "Alternate Defaults in Use (" + display + ")";
  action.Enabled = false;
}

}  // namespace rv
