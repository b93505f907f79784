/*
 * Saves and loads the users file and keeps zipped backups of it. A save runs under the list's
 * write lock: clear passwords are hashed, the list is written to memory, and the finished bytes
 * then replace the file. A load reads the file into memory before the list parses it.
 * BackupUsersFile works on the file on disk, not on a list, and prunes only after the new archive
 * has been written.
 */
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <vector>

#include "core/base/FolderUtils.h"
#include "core/codec/ZipFiles.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

namespace rv {

void TRVUserDefList::SaveToFile(const std::string& fileName) {
  TWriteLock lock(Sync());
  HashClearPasswords();
  TMemoryStream m;
  SaveToStream(m, false, 5, false, true);
  // An empty list streams as no bytes at all, so the file gets the ULST tag and a length of zero
  // instead.
  if (m.Size() == 0) {
    m.WriteBuffer("ULST", 4);
    m.WriteI32(0);
  }
  // Password hashes: readable by the owner only.
  WriteFileAtomic(fileName, m.Bytes(), 0600);
}

void TRVUserDefList::LoadFromFile(const std::string& fileName) {
  TMemoryStream m;
  m.LoadFromFile(fileName);
  LoadFromStream(m, false);
}

namespace {

std::string BackupStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y_%m_%d_%H_%M_%S", &local);
  return buf;
}

void PruneBackups(const std::string& backupsDir, int keep) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(backupsDir, ec)) {
    const std::string n = e.path().filename().string();
    if (n.starts_with("RVUsers_") && n.ends_with(".zip")) names.push_back(n);
  }
  // The stamp sorts in time order.
  std::sort(names.begin(), names.end());
  // With 5 names and keep 3, i takes 0 and 1, the two oldest. Adding keep to i avoids an unsigned
  // wrap when there are fewer names than keep.
  for (std::size_t i = 0; i + static_cast<std::size_t>(std::max(keep, 1)) < names.size(); ++i)
    fs::remove(fs::path(backupsDir) / names[i], ec);
}

}  // namespace

bool BackupUsersFile(const std::string& usersFile, const std::string& backupsDir, int keep) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(usersFile, ec)) return false;
  try {
    Norv_ForceFolder(backupsDir);
    const std::string archive = (std::filesystem::path(backupsDir) / ("RVUsers_" + BackupStamp() + ".zip")).string();
    // The users file holds password hashes: so does its backup, readable by
    // its owner alone from the moment it exists.
    ZipFileList({usersFile}, archive, 0600);
    PruneBackups(backupsDir, keep);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace rv
