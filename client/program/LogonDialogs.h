// The update side's dialogs in the log-on form: the licence agreement shown
// before a first account is made, and the choice of the next update
// reminder after the reminder's Cancel.
#pragma once

#include <string>

namespace rv {

class TFmRVLauncher;

// agreementFile: the agreement as rich text (HTML); when it cannot be read
// the dialog says where it was looked for, and the user can still decline.
void BindLogonDialogs(TFmRVLauncher& launcher, const std::string& agreementFile);

}  // namespace rv
