/*
 * Keeps the databases under one root folder: opens and closes them, lists their folders, and locks
 * or renames them by name. Names are trimmed and compared ignoring case, and FolderOf turns a name
 * into the path of its folder as spelled on disk. Open databases sit in the base list, while
 * available_ and lockedNames_ hold plain names. Public methods that search or change these lists
 * take the lock of Sync() first and then call private lookups that take none. Only
 * RefreshAvailable changes available_, so opening, closing or renaming leaves it as last listed.
 */
#include "engine/storage/RVDatabaseList.h"

#include "core/base/FolderUtils.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"
#include "platform/text/Wildcard.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace rv {

namespace fs = std::filesystem;

namespace {

// A database name is one folder name directly below the root: names that
// hold separators, or that the path guard refuses, are no database names.
bool IsDatabaseName(const std::string& root, const std::string& name) {
  if (name.empty() || name.find_first_of("/\\") != std::string::npos) return false;
  try {
    // Called for its exception alone: the resolved path is dropped, and a refusal becomes false
    // instead of reaching OpenDatabase's or RenameDatabase's caller.
    ResolveInside(root, name + kDatabaseFolderExt);
  } catch (const EPathRefused&) {
    return false;
  }
  return true;
}

bool EraseName(std::vector<std::string>& names, const std::string& name) {
  auto it = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
  if (it == names.end()) return false;
  names.erase(it);
  return true;
}

}  // namespace

// The root is stored with a trailing separator, so methods that join or list paths strip it again
// first.
TRVDatabaseList::TRVDatabaseList(const std::string& databaseRoot, const std::string& tempFolder)
    : root_(IncludeTrailingSeparator(FromWindowsPath(Trim(databaseRoot)))), tempFolder_(tempFolder) {}

std::vector<std::string> TRVDatabaseList::Available() const {
  TReadLock lock(Sync());
  return available_;
}

std::vector<std::string> TRVDatabaseList::LockedNames() const {
  TReadLock lock(Sync());
  return lockedNames_;
}

std::string TRVDatabaseList::FolderOf(const std::string& name) const {
  const std::string wanted = Trim(name) + kDatabaseFolderExt;
  const std::string root = ExcludeTrailingSeparators(root_);
  // Without a match on disk the wanted spelling is used, so the path may name a folder that does
  // not exist; RenameDatabase probes a new name this way.
  return JoinPath(root, FindNameInFolder(root, wanted).value_or(wanted));
}

// The caller must hold Sync() already: "Locked" means that lock here, whereas IndexOfLockedName
// searches the names locked for maintenance.
int TRVDatabaseList::IndexOfNameLocked(const std::string& name) const {
  const std::string wanted = Trim(name);
  const auto& items = Items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (SameText(items[i]->Name, wanted)) return static_cast<int>(i);
  return -1;
}

int TRVDatabaseList::IndexOfLockedName(const std::string& name) const {
  const std::string wanted = Trim(name);
  for (std::size_t i = 0; i < lockedNames_.size(); ++i)
    if (SameText(lockedNames_[i], wanted)) return static_cast<int>(i);
  return -1;
}

int TRVDatabaseList::IndexOfName(const std::string& name) const {
  TReadLock lock(Sync());
  return IndexOfNameLocked(name);
}

std::shared_ptr<TRVDatabase> TRVDatabaseList::FindDatabase(const std::string& name) const {
  TReadLock lock(Sync());
  const int i = IndexOfNameLocked(name);
  return i < 0 ? nullptr : Get(i);
}

int TRVDatabaseList::OpenDatabase(const std::string& name) {
  TWriteLock lock(Sync());
  const std::string trimmed = Trim(name);
  if (IndexOfLockedName(trimmed) >= 0) return -3;
  // Besides a blank name, -2 covers names with a separator and names the path guard refuses.
  if (!IsDatabaseName(ExcludeTrailingSeparators(root_), trimmed)) return -2;
  if (IndexOfNameLocked(trimmed) >= 0) return -1;
  // Opening "demo" when the disk holds "Demo.RV5" passes "Demo.RV5" on, extension included.
  const std::string folderName = fs::path(FolderOf(trimmed)).filename().string();
  return Add(std::make_shared<TRVDatabase>(root_, folderName, tempFolder_));
}

void TRVDatabaseList::RefreshAvailable() {
  TWriteLock lock(Sync());
  std::vector<std::string> folders;
  Norv_ListSubFolders(ExcludeTrailingSeparators(root_), folders, false, false);
  available_.clear();
  const std::string mask = std::string("*") + kDatabaseFolderExt;
  for (const std::string& folder : folders) {
    const std::string name = fs::path(folder).filename().string();
    // "Demo.RV5" has 8 characters and the extension 4, so "Demo" remains; the mask ensures the
    // name is no shorter than the extension, so the subtraction cannot wrap.
    if (MatchesMask(name, mask)) available_.push_back(name.substr(0, name.size() - std::string(kDatabaseFolderExt).size()));
  }
}

std::int32_t TRVDatabaseList::CloseDatabase(const std::string& name) {
  TWriteLock lock(Sync());
  const int i = IndexOfNameLocked(name);
  if (i >= 0) Delete(i);
  return RESULT_OK;
}

void TRVDatabaseList::SetStatus(const std::string& name, std::uint8_t status) {
  if (status != dbsEnabled && status != dbsLocked)
    throw std::runtime_error("TRVDatabaseList.SetStatus - Unknown TRVDatabaseStatus");
  TWriteLock lock(Sync());
  const int i = IndexOfNameLocked(name);
  if (status == dbsEnabled) {
    // Unlocking clears both places that can hold a lock: the name list and the open database's own
    // status.
    EraseName(lockedNames_, Trim(name));
    if (i >= 0) Get(i)->SetStatus(dbsEnabled);
  } else if (i >= 0) {
    Get(i)->SetStatus(dbsLocked);
  } else if (IndexOfLockedName(name) < 0) {
    lockedNames_.push_back(Trim(name));
  }
}

bool TRVDatabaseList::RenameDatabase(const std::string& oldName, const std::string& newName) {
  TWriteLock lock(Sync());
  const std::string root = ExcludeTrailingSeparators(root_);
  const std::string from = Trim(oldName), to = Trim(newName);
  if (!IsDatabaseName(root, from) || !IsDatabaseName(root, to)) return false;
  const std::string source = FolderOf(from);
  const std::string target = JoinPath(root, to + kDatabaseFolderExt);
  std::error_code error;
  if (!fs::is_directory(source, error)) return false;
  // Another folder of the new name (ignoring case) is never replaced; a
  // change of case alone moves the folder onto its own new spelling.
  const std::string existing = FolderOf(to);
  // Renaming "demo" to "Demo" finds the source folder itself under the new name, so the paths are
  // equal and the move goes on.
  if (fs::exists(existing, error) && existing != source) return false;
  auto move = [&] {
    std::error_code moveError;
    fs::rename(source, target, moveError);
    return !moveError;
  };
  const int i = IndexOfNameLocked(from);
  // An open database is handed the move as a callback, so its own Rename decides when the folder
  // moves; otherwise the move runs at once.
  const bool moved = i >= 0 ? Get(i)->Rename(to, move) : move();
  if (!moved) return false;
  // Done only after the move succeeded, so a failed rename leaves the maintenance lock under the
  // old name.
  const int locked = IndexOfLockedName(from);
  if (locked >= 0) lockedNames_[static_cast<std::size_t>(locked)] = to;
  return true;
}

}  // namespace rv
