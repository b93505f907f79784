#include "platform/text/PathGuard.h"

#include "platform/text/WinPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace rv {

namespace {

[[noreturn]] void Refuse(std::string_view name, const std::string& folder, const char* why) {
  throw EPathRefused("The path \"" + std::string(name) + "\" is refused for the folder \"" + folder +
                     "\": " + why);
}

std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(pos, slash - pos);
    if (!part.empty() && part != ".") parts.push_back(part);
    pos = slash + 1;
  }
  return parts;
}

bool HasDrivePrefix(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The real path of the longest existing prefix of path: "" when not even the
// first component exists, nullopt when that prefix is a link that leads
// nowhere (or round in a loop), since a file created through it could land
// anywhere.
std::optional<std::string> RealExistingPrefix(const std::string& path) {
  std::string probe = path;
  for (;;) {
    struct stat st {};
    if (::lstat(probe.c_str(), &st) == 0) {
      char buf[PATH_MAX];
      if (!::realpath(probe.c_str(), buf)) return std::nullopt;
      return std::string(buf);
    }
    const auto slash = probe.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return std::string();
    probe.resize(slash);
  }
}

bool IsSameOrBelow(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

}  // namespace

std::string ResolveInside(const std::string& folder, std::string_view outsideName, TNameCase nameCase) {
  const std::string shown(outsideName);
  if (outsideName.find('\0') != std::string_view::npos) Refuse(shown, folder, "it holds a NUL byte");
  const std::string path = FromWindowsPath(outsideName);
  if (!path.empty() && path[0] == '/') Refuse(shown, folder, "it is an absolute path");
  if (HasDrivePrefix(path)) Refuse(shown, folder, "it names a drive");

  const auto parts = SplitComponents(path);
  if (parts.empty()) Refuse(shown, folder, "it names no file in the folder");
  std::string relative;
  for (const auto part : parts) {
    if (part == "..") Refuse(shown, folder, "it leads out of the folder");
    if (!relative.empty()) relative += '/';
    relative += part;
  }

  const std::string base = ExcludeTrailingSeparators(folder.empty() ? "." : folder);
  const std::string result =
      nameCase == TNameCase::IgnoreCase ? ResolvePathIgnoringCase(base, relative) : JoinPath(base, relative);

  // Symbolic links: the existing part of the result must stay below the
  // folder's own real path.
  char rootBuf[PATH_MAX];
  if (!::realpath(base.c_str(), rootBuf)) Refuse(shown, folder, "the folder does not exist");
  const auto real = RealExistingPrefix(result);
  if (!real) Refuse(shown, folder, "it passes through a link that leads nowhere");
  if (!real->empty() && !IsSameOrBelow(*real, rootBuf))
    Refuse(shown, folder, "it leads out of the folder through a link");
  return result;
}

bool IsOnePathComponent(std::string_view name) {
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  // Control characters are gone: what is left to trim is blanks.
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos || name == ".") return false;
  return name.substr(first, name.find_last_not_of(' ') - first + 1) != "..";
}

}  // namespace rv
