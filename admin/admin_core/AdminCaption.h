// The administration window's caption and the "Upgrade Version" command's
// date rule.
#pragma once

#include <string>

#include "platform/text/DateTime.h"
#include "platform/win/VersionStamp.h"

namespace rv {

// major + "." + minor + " (Build " + build + ")"; the release is not shown.
std::string AdminVersionText(const TFileVersion& version);
// "Ravlen" + edition + "Administration " + versionText, and " - [host]"
// when host is not empty.  The window passes " " logged off and
// " Enterprise " logged on.
std::string AdminCaption(const std::string& edition, const std::string& versionText, const std::string& host);
// The running program's version text ("0.0 (Build 0)" without a stamp).
std::string RunningAdminVersionText();

// "Upgrade Version" is shown when the edition's version date is set and
// now is not earlier than that date less 30 days.
bool UpgradeCommandVisible(double versionDate, TDateTime now);
std::string UpgradeCommandCaption();
// "Are you sure you would like to upgrade to 2025 Version."
std::string UpgradeQuestion();

}  // namespace rv
