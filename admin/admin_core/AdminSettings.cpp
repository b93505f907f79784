/*
 * Finds and makes the administrator's folder, and reads and writes the settings file in it. Each
 * method opens the file anew and keeps no copy, except for the EULA users and the new-user flag,
 * which live in public members. LoadAdminSettings must therefore run before SaveAdminSettings, or
 * the save replaces the stored list with an empty one.
 */
#include "admin/admin_core/AdminSettings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "admin/admin_core/StoredPassword.h"
#include "admin/admin_core/UserAccounts.h"
#include "platform/stream/SystemError.h"
#include "platform/text/WinPath.h"
#include "platform/win/IniFile.h"

namespace rv {

namespace {

constexpr const char* kConnection = "Connection";
constexpr const char* kEula = "EULA";
constexpr const char* kNewUser = "NewUser";

// An unset variable and an empty one read the same, so both lead AdminFolder to its next choice.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Makes each missing folder of path with mode 0700.
void MakePrivateFolders(const std::string& path) {
  // mkdir makes one level at a time, so parents come first: "/a/b" gives "/a", then "/a/b". The
  // search starts at 1 to pass over a leading slash.
  for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    // A folder that already exists is accepted and keeps its mode.
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      ThrowSystemError("Cannot create folder", part);
    if (slash == std::string::npos) break;
  }
}

}  // namespace

std::string AdminFolder() {
  std::string folder = Env("RAVLEN_ADMIN_DIR");
  if (folder.empty()) {
    std::string data = Env("XDG_DATA_HOME");
    if (data.empty()) data = Env("HOME") + "/.local/share";
    folder = IncludeTrailingSeparator(data) + "ravlen/RVAdmin/";
  }
  folder = IncludeTrailingSeparator(folder);
  // With the closing slash cut off, the last pass makes the folder itself.
  MakePrivateFolders(folder.substr(0, folder.size() - 1));
  return folder;
}

// FileName joins folder and name directly, so the separator has to be there.
TAdminSettings::TAdminSettings(std::string folder) : folder_(IncludeTrailingSeparator(folder)) {}

TAdminConnection TAdminSettings::LoadConnection() const {
  TIniFile ini(FileName());
  TAdminConnection connection;
  connection.LastUser = ini.ReadString(kConnection, "LastUser", "");
  connection.HostName = ini.ReadString(kConnection, "HostName", "");
  connection.Port = ini.ReadInteger(kConnection, "Port", 11000);
  return connection;
}

void TAdminSettings::SaveConnection(const TAdminConnection& connection) const {
  TIniFile ini(FileName());
  ini.WriteString(kConnection, "LastUser", connection.LastUser);
  ini.WriteString(kConnection, "HostName", connection.HostName);
  ini.WriteInteger(kConnection, "Port", connection.Port);
}

void TAdminSettings::LoadAdminSettings() {
  TIniFile ini(FileName());
  EulaUsers.clear();
  for (const std::string& line : ini.ReadSectionValues(kEula)) {
    const std::size_t equals = line.find('=');
    // Split at the first equals sign, so a value may hold more of them; a line without one still
    // adds an empty entry.
    EulaUsers.push_back(equals == std::string::npos ? std::string() : line.substr(equals + 1));
  }
  NewUserIsAdmin = ini.ReadBool(kNewUser, "IsAdmin", true);
}

void TAdminSettings::SaveAdminSettings() const {
  TIniFile ini(FileName());
  // Without the erase, a list cut from three users to one would leave User001 and User002 in the
  // file.
  ini.EraseSection(kEula);
  for (std::size_t i = 0; i < EulaUsers.size(); ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "User%03zu", i);
    ini.WriteString(kEula, key, EulaUsers[i]);
  }
  ini.WriteBool(kNewUser, "IsAdmin", NewUserIsAdmin);
}

std::string TAdminSettings::ChangeReportPassPhrase() const {
  TIniFile ini(FileName());
  return ini.ReadString("ChangeReports", "PassPhrase", kDefaultChangeReportPassPhrase);
}

std::string TAdminSettings::GroupPlaceholder() const {
  TIniFile ini(FileName());
  return ini.ReadString("NewGroup", "Placeholder", kDefaultGroupPlaceholder);
}

std::string TAdminSettings::UpgradeSiteAddress() const {
  TIniFile ini(FileName());
  return ini.ReadString("Upgrade", "SiteAddress", "");
}

}  // namespace rv
