/*
 * Lists, measures, creates and deletes folder trees. The listing functions go through ListEntries,
 * while deletion works on open descriptors in ClearAt and RemoveTreeAt, which call each other down
 * the tree. Links to folders get a kind of their own, so that recursion does not leave the tree
 * through one. Norv_DeleteFolder and Norv_ClearFolder first ask IsRefusedFolder, which consults a
 * process-wide set filled by Norv_ProtectFolder, so protection must be registered before they run.
 */
#include "core/base/FolderUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <filesystem>
#include <set>

#include "core/base/PathText.h"
#include "core/base/TextTrim.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Wildcard.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

enum class TKind { File, Folder, LinkToFolder, Other };

struct TEntry {
  std::string name;
  TKind kind;
};

// The folder's entries without "." and "..", in name order ignoring case.
// Kinds are taken without following links, except to tell a link to a
// folder.
std::vector<TEntry> ListEntries(const std::string& folder) {
  std::vector<TEntry> entries;
  // opendir fails on an empty name; a mask without a folder part means the current folder.
  const std::string dirName = folder.empty() ? "." : folder;
  DIR* dir = ::opendir(dirName.c_str());
  if (!dir) return entries;
  const int fd = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    TKind kind = TKind::Other;
    if (S_ISDIR(st.st_mode)) kind = TKind::Folder;
    else if (S_ISREG(st.st_mode)) kind = TKind::File;
    else if (S_ISLNK(st.st_mode)) {
      struct stat target {};
      const bool ok = ::fstatat(fd, name.c_str(), &target, 0) == 0;
      // A dangling link or a link to a file counts as a file.
      kind = ok && S_ISDIR(target.st_mode) ? TKind::LinkToFolder : TKind::File;
    }
    entries.push_back({name, kind});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    const int c = CompareText(a.name, b.name);
    // Names that differ only in case fall back to byte order, so "A" and "a" keep a fixed order
    // whatever readdir returns.
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return entries;
}

// "folder/mask" -> "folder/" and "mask" (the folder part keeps its '/').
void SplitMask(const std::string& path, std::string& folder, std::string& mask) {
  const std::size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  mask = slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- deletion through open folder descriptors, never following links ------

bool ClearAt(int dirFd, TClearMode mode);

// Removes the sub-folder name of dirFd with everything in it.
bool RemoveTreeAt(int dirFd, const char* name) {
  // O_NOFOLLOW makes the open fail if the name has become a link since it was listed, so deletion
  // is not led elsewhere.
  const int sub = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub < 0) return false;
  const bool cleared = ClearAt(sub, TClearMode::cmEverything);
  ::close(sub);
  return cleared && ::unlinkat(dirFd, name, AT_REMOVEDIR) == 0;
}

// Empties an open folder but keeps the folder itself. cmEverything removes all entries,
// cmSubFoldersOnly leaves the files directly in it, and cmFilesOnly deletes files at every depth
// and keeps the folders. A failed entry does not stop the rest; it only makes the result false.
bool ClearAt(int dirFd, TClearMode mode) {
  // A folder without write permission keeps its entries; make it writable,
  // as deletion clears the read-only attribute on Windows.
  struct stat self {};
  if (::fstat(dirFd, &self) == 0 && (self.st_mode & S_IWUSR) == 0)
    ::fchmod(dirFd, (self.st_mode & 07777) | S_IWUSR | S_IXUSR);

  // closedir also closes its descriptor, and dirFd belongs to the caller, so the stream gets a
  // duplicate.
  const int listFd = ::dup(dirFd);
  if (listFd < 0) return false;
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return false;
  }
  // All names are collected before the first deletion, as removing entries during readdir may
  // disturb the listing.
  std::vector<std::pair<std::string, TKind>> entries;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    TKind kind = S_ISDIR(st.st_mode) ? TKind::Folder : TKind::File;
    struct stat target {};
    if (S_ISLNK(st.st_mode) && ::fstatat(dirFd, name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode))
      kind = TKind::LinkToFolder;
    entries.emplace_back(name, kind);
  }
  ::closedir(dir);

  bool ok = true;
  for (const auto& [name, kind] : entries) {
    if (kind == TKind::LinkToFolder) {
      // Counts as a sub-folder, but only the link itself is ever removed.
      if (mode != TClearMode::cmFilesOnly) ok = ::unlinkat(dirFd, name.c_str(), 0) == 0 && ok;
    } else if (kind == TKind::Folder) {
      if (mode == TClearMode::cmFilesOnly) {
        const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
          ok = false;
          continue;
        }
        // The call stands before ok, here and in the other branches, so an earlier failure does
        // not skip it.
        ok = ClearAt(sub, mode) && ok;
        ::close(sub);
      } else {
        ok = RemoveTreeAt(dirFd, name.c_str()) && ok;
      }
    } else if (mode != TClearMode::cmSubFoldersOnly) {
      ok = ::unlinkat(dirFd, name.c_str(), 0) == 0 && ok;
    }
  }
  return ok;
}

// Function-local statics are built on first use, so Norv_ProtectFolder works even while other
// static objects are being initialised.
std::mutex& ProtectedMutex() {
  static std::mutex m;
  return m;
}

std::set<std::string>& ProtectedFolders() {
  static std::set<std::string> folders;
  return folders;
}

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// True for a folder that must never be deleted or emptied: "", "/" (by any
// spelling) and the protected folders.
bool IsRefusedFolder(const std::string& folder) {
  if (Trim(folder).empty()) return true;
  // Resolving first lets "/tmp/.." or a link to a protected folder be recognised.
  const std::string real = RealPath(folder);
  if (real == "/") return true;
  std::lock_guard lock(ProtectedMutex());
  return !real.empty() && ProtectedFolders().count(real) > 0;
}

}  // namespace

void Norv_ListSubFolders(const std::string& folder, std::vector<std::string>& list,
                         bool includeSelf, bool recursive) {
  std::string self = Norv_StripTrailingSlashes(folder);
  if (self.empty() && !Trim(folder).empty()) self.assign(1, '/');  // the file-system root
  if (self.empty()) return;
  if (includeSelf) list.push_back(self);
  for (const auto& e : ListEntries(self)) {
    if (e.kind != TKind::Folder && e.kind != TKind::LinkToFolder) continue;
    const std::string sub = JoinPath(self, e.name);
    list.push_back(sub);
    // Links to folders are listed but not entered, so a link to a parent cannot cause endless
    // recursion.
    if (recursive && e.kind == TKind::Folder) Norv_ListSubFolders(sub, list, false, true);
  }
}

void Norv_FindFiles(const std::string& pathWithMask, std::vector<std::string>& list, int flags) {
  std::string folder, mask;
  SplitMask(pathWithMask, folder, mask);
  for (const auto& e : ListEntries(folder)) {
    // The mask applies to file names alone; with ffRecursive each real sub-folder is searched
    // whatever its name. Without ffFullPaths, files from sub-folders also come as bare names.
    if (e.kind == TKind::File && MatchesMask(e.name, mask, TMaskSyntax::FileSystem))
      list.push_back(flags & ffFullPaths ? folder + e.name : e.name);
    else if (e.kind == TKind::Folder && (flags & ffRecursive))
      Norv_FindFiles(folder + e.name + '/' + mask, list, flags);
  }
}

bool Norv_DeleteFile(const std::string& fileName) {
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
  if (S_ISDIR(st.st_mode)) return false;
  return ::unlink(fileName.c_str()) == 0 || errno == ENOENT;
}

bool Norv_DeleteFiles(const std::string& pathWithMask) {
  std::vector<std::string> files;
  Norv_FindFiles(pathWithMask, files, ffFullPaths);
  bool ok = true;
  for (const auto& f : files) ok = Norv_DeleteFile(f) && ok;
  return ok;
}

bool Norv_DeleteFolder(const std::string& folder) {
  const std::string path = Norv_StripTrailingSlashes(folder);
  // Stripping turns "/" into "", so the original text is passed to have the root refused.
  if (IsRefusedFolder(path.empty() ? folder : path)) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  // A link is removed itself; the folder it points to stays.
  if (S_ISLNK(st.st_mode)) return ::unlink(path.c_str()) == 0;
  if (!S_ISDIR(st.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool cleared = ClearAt(fd, TClearMode::cmEverything);
  ::close(fd);
  return cleared && ::rmdir(path.c_str()) == 0;
}

bool Norv_ForceFolder(const std::string& folder) {
  const std::string path = Norv_StripTrailingSlashes(folder);
  if (path.empty()) return Trim(folder) == "/";
  struct stat st {};
  // stat follows links, so a link to a folder is accepted; a file of that name gives false.
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::size_t slash = path.rfind('/');
  // Parents come first: for "a/b/c" the calls go down to "a", then mkdir runs for a, b and c in
  // turn. EEXIST is accepted below, as another process may have made the folder in between.
  if (slash != std::string::npos && slash > 0 && !Norv_ForceFolder(path.substr(0, slash)))
    return false;
  return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool Norv_ClearFolder(const std::string& folder, TClearMode mode) {
  const std::string path = Norv_StripTrailingSlashes(folder);
  if (IsRefusedFolder(path.empty() ? folder : path)) return false;
  // A link to a folder fails to open here, so its contents stay.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ClearAt(fd, mode);
  ::close(fd);
  return ok;
}

void Norv_ProtectFolder(const std::string& folder) {
  const std::string real = RealPath(Norv_StripTrailingSlashes(folder));
  // A folder must exist to be protected; one created later is not covered.
  if (real.empty()) return;
  std::lock_guard lock(ProtectedMutex());
  ProtectedFolders().insert(real);
}

std::int64_t Norv_GetFilesSize(const std::string& pathWithMask, std::int64_t startSize) {
  // A negative startSize means this folder only, counted from 0.
  const bool recurse = startSize >= 0;
  std::int64_t total = recurse ? startSize : 0;
  std::string folder, mask;
  SplitMask(pathWithMask, folder, mask);
  for (const auto& e : ListEntries(folder)) {
    if (!MatchesMask(e.name, mask, TMaskSyntax::FileSystem)) continue;
    if (e.kind == TKind::File) {
      struct stat st {};
      if (::stat((folder + e.name).c_str(), &st) == 0) total += st.st_size;
    } else if (e.kind == TKind::Folder && recurse) {
      // The call returns the running total, not an addition: with 100 so far and 50 bytes below it
      // gives 150.
      total = Norv_GetFilesSize(folder + e.name + '/' + mask, total);
    }
  }
  return total;
}

void SaveStringsToFile(const std::vector<std::string>& lines, const std::string& fileName) {
  Norv_ForceFolder(std::filesystem::path(fileName).parent_path().string());
  std::string text;
  // The last line gets its CR LF too; an empty list gives an empty text.
  for (const auto& l : lines) text.append(l).append("\r\n");
  // Written atomically: the old file is replaced only by a complete one.
  WriteFileAtomic(fileName, text);
}

}  // namespace rv
