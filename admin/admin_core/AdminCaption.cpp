/*
 * Builds the window's caption and the upgrade command's texts from plain values, and decides from
 * two dates whether that command shows.
 */
#include "admin/admin_core/AdminCaption.h"

namespace rv {

namespace {
constexpr double kUpgradeLeadDays = 30;
constexpr const char* kUpgradeYear = "2025";
}  // namespace

std::string AdminVersionText(const TFileVersion& version) {
  return std::to_string(version.Major) + "." + std::to_string(version.Minor) + " (Build " +
         std::to_string(version.Build) + ")";
}

std::string AdminCaption(const std::string& edition, const std::string& versionText, const std::string& host) {
  std::string caption = "Ravlen" + edition + "Administration " + versionText;
  if (!host.empty()) caption += " - [" + host + "]";
  return caption;
}

std::string RunningAdminVersionText() {
  return AdminVersionText(ReadVersionStamp("/proc/self/exe").value_or(TFileVersion{}));
}

bool UpgradeCommandVisible(double versionDate, TDateTime now) {
  // Dates count in days, so a version date of 45000 shows the command from 44970 on. The test
  // against 0 keeps an unset date hidden, since now would otherwise pass the comparison with -30.
  return versionDate > 0 && now >= versionDate - kUpgradeLeadDays;
}

std::string UpgradeCommandCaption() { return std::string("Easy Upgrade to ") + kUpgradeYear + " Version..."; }

std::string UpgradeQuestion() {
  return std::string("Are you sure you would like to upgrade to ") + kUpgradeYear + " Version.";
}

}  // namespace rv
