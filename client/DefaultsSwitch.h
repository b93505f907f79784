// "Reset Defaults" and "Use Alternate Defaults": both sheets take their
// default values from the user's own defaults file or from another user's.
// While another user's defaults are in use nothing may be stored as a
// default, so that user's file is never changed from this session; the
// own file is saved before it is left, so nothing typed as a default is
// lost.
#pragma once

#include <string>
#include <vector>

#include "client/OptionFiles.h"

namespace rv {

// What the command leaves on its action.
struct TAlternateDefaultsAction {
  std::string Caption = "Use Alternate Defaults";
  bool Enabled = true;
};

// Back to the own defaults; nothing (and false) while they are in use.
bool UseOwnDefaults(TClientOptionFiles& files, std::vector<TSheetDefaultsTarget>& sheets,
                    TAlternateDefaultsAction& action);
// user's defaults on both sheets; display is the dialog's text for the user.
void UseOtherDefaults(TClientOptionFiles& files, std::vector<TSheetDefaultsTarget>& sheets, const std::string& user,
                      const std::string& display, TAlternateDefaultsAction& action);

}  // namespace rv
