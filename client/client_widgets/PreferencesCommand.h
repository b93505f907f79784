// The main window's "Preferences" command (Tools menu, F12): the
// preferences dialog on the window's session, made on first use and kept
// with the window.
#pragma once

namespace rv {

class TClientMainWindow;
class TRVUserDef;

void ShowPreferences(TClientMainWindow& window, const TRVUserDef& user);

}  // namespace rv
