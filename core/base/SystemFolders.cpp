/*
 * Finds folders through environment variables, the XDG user-dirs file and fixed Linux paths, and
 * makes uniquely named temporary files and folders. A special folder index is first turned into a
 * candidate path, which is handed out only if a folder exists there. Both creation functions build
 * their names from one template, which the C library completes in place.
 */
#include "core/base/SystemFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/base/NorvError.h"
#include "platform/stream/SystemError.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An unset variable and an empty one both give "", so callers need only test for empty.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string Home() { return Env("HOME"); }

std::string ConfigHome() {
  const std::string xdg = Env("XDG_CONFIG_HOME");
  return xdg.empty() ? Home() + "/.config" : xdg;
}

std::string DataHome() {
  const std::string xdg = Env("XDG_DATA_HOME");
  return xdg.empty() ? Home() + "/.local/share" : xdg;
}

// A user folder of the XDG user-dirs settings (XDG_DOCUMENTS_DIR, ...): the
// environment first, then ~/.config/user-dirs.dirs, then ~/<fallback>.
std::string UserDir(const char* key, const char* fallback) {
  std::string value = Env(key);
  if (value.empty()) {
    std::ifstream in(ConfigHome() + "/user-dirs.dirs");
    const std::string prefix = std::string(key) + "=";
    // The loop does not stop at a match: when a key appears more than once, its last line wins.
    for (std::string line; std::getline(in, line);) {
      if (line.compare(0, prefix.size(), prefix) != 0) continue;
      value = line.substr(prefix.size());
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      // With HOME=/home/u, "$HOME/Docs" becomes /home/u/Docs; the slash comes from the rest of the
      // line.
      if (value.compare(0, 5, "$HOME") == 0) value = Home() + value.substr(5);
    }
  }
  if (value.empty()) value = Home() + "/" + fallback;
  return value;
}

std::string Candidate(int index) {
  switch (index) {
    case 0: return UserDir("XDG_DOCUMENTS_DIR", "Documents");
    case 1: return UserDir("XDG_DESKTOP_DIR", "Desktop");
    case 4: return ConfigHome() + "/autostart";
    case 5: return DataHome() + "/applications";
    case 6: return "/opt";
    case 7: return DataHome() + "/fonts";
    case 10: return "/etc/xdg/autostart";
    case 11:
    case 12: return "/usr/share/applications";
    // An empty path fails IsFolder, so these indexes take the same route as a missing folder.
    default: return "";  // Windows, its system folder, favourites, common desktop
  }
}

// mkostemp and mkdtemp require the six X characters at the very end and overwrite them, so nothing
// may be appended here.
std::string MakeTemplate(const std::string& folder, const std::string& prefix) {
  return IncludeTrailingSeparator(folder.empty() ? "." : folder) + prefix + "XXXXXX";
}

}  // namespace

std::string Norv_GetTempDir() {
  const std::string tmp = Env("TMPDIR");
  return IncludeTrailingSeparator(IsFolder(tmp) ? tmp : "/tmp");
}

std::string Norv_GetSpecialFolder(int index, bool currentAsDefault) {
  const std::string folder = Candidate(index);
  if (IsFolder(folder)) return IncludeTrailingSeparator(folder);
  if (!currentAsDefault) return "";
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? IncludeTrailingSeparator(buf) : "";
}

// The caller owns the returned descriptor and must close it; name may be null. O_CLOEXEC keeps the
// descriptor from being inherited by programs this process executes.
int Norv_CreateTempFile(const std::string& folder, const std::string& prefix, std::string* name) {
  std::string path = MakeTemplate(folder, prefix);
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0)
    throw ENorvError(SystemErrorText("Cannot create a temporary file in", folder, errno));
  if (name) *name = path;
  return fd;
}

std::string Norv_CreateTempFolder(const std::string& folder, const std::string& prefix) {
  std::string path = MakeTemplate(folder, prefix);
  if (!::mkdtemp(path.data()))
    throw ENorvError(SystemErrorText("Cannot create a temporary folder in", folder, errno));
  return path + '/';
}

}  // namespace rv
