/*
 * Turns names written by Windows rules into native paths and finds their entries on a file system
 * that tells letter case apart. The string helpers touch no disk. FindNameInFolder and
 * ResolvePathIgnoringCase do: the second asks the first about one component after another and adds
 * the answer with JoinPath. Separators have to be converted beforehand, because the lookup splits
 * at "/" and would take "\" as part of a name.
 */
#include "platform/text/WinPath.h"

#include "platform/text/AsciiCase.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace rv {

std::string FromWindowsPath(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string ToWindowsPath(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

std::string ExcludeTrailingSeparators(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0 && (path[end - 1] == '/' || path[end - 1] == '\\')) --end;
  // A path made of slashes alone has been cut down to nothing here, so "///" gives the root and
  // not "", which would mean no folder.
  if (end == 0 && !path.empty() && path[0] == '/') return "/";
  return std::string(path.substr(0, end));
}

std::string IncludeTrailingSeparator(std::string_view path) {
  if (path.empty()) return {};
  std::string out = ExcludeTrailingSeparators(path);
  if (out != "/") out += '/';
  return out;
}

std::string SafeFileNamePart(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  }
  return out;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::size_t start = 0;
  while (start < name.size() && name[start] == '/') ++start;
  return IncludeTrailingSeparator(folder) + std::string(name.substr(start));
}

std::optional<std::string> FindNameInFolder(const std::string& folder, std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  const std::string dir = folder.empty() ? "." : folder;
  struct stat st {};
  const std::string exact = JoinPath(dir, name);
  // lstat does not follow links, so a link whose target is gone still counts as an entry. A hit
  // here also spares the directory scan.
  if (::lstat(exact.c_str(), &st) == 0) return std::string(name);

  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(d.get())) {
    const std::string_view entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    // The name is copied because the next readdir may overwrite the text behind entry.
    if (SameText(entry, name) && (!best || entry < *best)) best = std::string(entry);
  }
  return best;
}

std::string ResolvePathIgnoringCase(const std::string& folder, std::string_view relativePath) {
  std::string current = folder;
  bool exists = true;
  std::size_t pos = 0;
  while (pos <= relativePath.size()) {
    std::size_t slash = relativePath.find('/', pos);
    if (slash == std::string_view::npos) slash = relativePath.size();
    const std::string_view part = relativePath.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty()) continue;
    std::optional<std::string> found;
    if (exists) found = FindNameInFolder(current, part);
    // Once a component is missing this stays false: nothing can exist below it, so the rest is
    // joined without a lookup.
    exists = found.has_value();
    current = JoinPath(current, found ? *found : std::string(part));
  }
  return current;
}

}  // namespace rv
