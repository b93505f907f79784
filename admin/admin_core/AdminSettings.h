// The administration program's settings file, AdminSettings.Ini, and the
// folder it lives in with the change-report folders.  Users cannot write
// beside the program here, so the folder is the administrator's own:
// $RAVLEN_ADMIN_DIR, else $XDG_DATA_HOME/ravlen/RVAdmin/ (made with mode
// 0700).  Every read looks at the file and every write goes to it at once.
// The password is never among the settings.
#pragma once

#include <string>
#include <vector>

namespace rv {

// The admin folder, ending in '/'; made (mode 0700) when missing.  Raises
// EStreamError naming the folder when it cannot be made.
std::string AdminFolder();

struct TAdminConnection {
  std::string LastUser;
  std::string HostName;
  int Port = 11000;
  friend bool operator==(const TAdminConnection&, const TAdminConnection&) = default;
};

class TAdminSettings {
public:
  // folder ends in '/'.
  explicit TAdminSettings(std::string folder);

  const std::string& Folder() const { return folder_; }
  std::string FileName() const { return folder_ + "AdminSettings.Ini"; }

  // [Connection]: missing keys and a Port that is no number give the
  // defaults ("", "", 11000).
  TAdminConnection LoadConnection() const;
  void SaveConnection(const TAdminConnection& connection) const;

  // [EULA] as a list (every value in file order; the key names mean
  // nothing) and [NewUser] IsAdmin, loaded by LoadAdminSettings.
  std::vector<std::string> EulaUsers;
  bool NewUserIsAdmin = true;
  void LoadAdminSettings();
  // Erases and rewrites [EULA] whole (User000, User001, ...) and writes
  // [NewUser] IsAdmin.
  void SaveAdminSettings() const;

  // [ChangeReports] PassPhrase, the default when missing.
  std::string ChangeReportPassPhrase() const;
  // [NewGroup] Placeholder: the password new groups are made with (never
  // shown); kDefaultGroupPlaceholder when missing.
  std::string GroupPlaceholder() const;
  // [Upgrade] SiteAddress: the update site "Upgrade Version" points the
  // Update task at; empty (the command does nothing) when missing.
  std::string UpgradeSiteAddress() const;

private:
  std::string folder_;
};

}  // namespace rv
