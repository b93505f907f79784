#include <zip.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <vector>

#include "core/base/FolderUtils.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

namespace rv {

void TRVUserDefList::SaveToFile(const std::string& fileName) {
  TWriteLock lock(Sync());
  HashClearPasswords();
  TMemoryStream m;
  SaveToStream(m, false, 5, false, true);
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

bool ZipOneFile(const std::string& archive, const std::string& file, const std::string& entryName) {
  int error = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) return false;
  zip_source_t* src = zip_source_file(z, file.c_str(), 0, -1);
  if (!src || zip_file_add(z, entryName.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
    if (src) zip_source_free(src);
    zip_discard(z);
    return false;
  }
  return zip_close(z) == 0;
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
    if (!ZipOneFile(archive, usersFile, std::filesystem::path(usersFile).filename().string())) return false;
    std::filesystem::permissions(archive, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
    PruneBackups(backupsDir, keep);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace rv
