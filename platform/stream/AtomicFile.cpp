#include "platform/stream/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/check/Invariant.h"
#include "platform/stream/SystemError.h"

namespace rv {

namespace {

// A leftover younger than this may belong to a writer that has made its
// file but not locked it yet.
constexpr std::time_t kStaleSeconds = 60;
constexpr std::size_t kTempSuffix = 6;  // mkstemp's XXXXXX

[[noreturn]] void Fail(const std::string& fileName, int error) { ThrowSystemError("Cannot write file", fileName, error); }

struct TSplitName {
  std::string Folder;
  std::string Base;
};

TSplitName Split(const std::string& target) {
  const auto slash = target.find_last_of('/');
  if (slash == std::string::npos) return {".", target};
  return {slash == 0 ? "/" : target.substr(0, slash), target.substr(slash + 1)};
}

bool IsTempCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// True for ".<base>.XXXXXX".
bool IsTempOf(const char* entry, const std::string& base) {
  const std::size_t n = std::strlen(entry);
  if (n != base.size() + 2 + kTempSuffix || entry[0] != '.') return false;
  if (base.compare(0, base.size(), entry + 1, base.size()) != 0 || entry[base.size() + 1] != '.') return false;
  for (std::size_t i = n - kTempSuffix; i < n; ++i)
    if (!IsTempCharacter(entry[i])) return false;
  return true;
}

// Removes the temporary files of target that no live writer holds.
void RemoveStaleTemps(const TSplitName& name, const std::string& own) {
  DIR* dir = ::opendir(name.Folder.c_str());
  if (!dir) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTempOf(entry->d_name, name.Base)) continue;
    const std::string path = name.Folder + "/" + entry->d_name;
    if (path == own) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st {};
    // A writer holds its lock from the start to the rename.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= kStaleSeconds &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

unsigned DefaultMode(const std::string& target) {
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) return old.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0644 & ~mask;
}

}  // namespace

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const bool failed = ::fsync(fd) != 0 && errno == EIO;
  const int error = errno;
  ::close(fd);
  if (failed) Fail(folder, error);
}

TAtomicFile::TAtomicFile(std::string target, unsigned mode) : target_(std::move(target)) {
  const TSplitName name = Split(target_);
  temp_ = name.Folder + "/." + name.Base + ".XXXXXX";
  const int fd = ::mkstemp(temp_.data());
  if (fd < 0) Fail(target_, errno);
  // The lock tells a later writer that this file is not a leftover.
  ::flock(fd, LOCK_EX | LOCK_NB);
  mode_ = mode != 0 ? (mode & 07777) : DefaultMode(target_);
  stream_ = std::make_unique<TFileStream>(fd, temp_);
}

TAtomicFile::~TAtomicFile() {
  stream_.reset();
  if (!committed_) ::unlink(temp_.c_str());
}

void TAtomicFile::Commit() {
  RV_ASSERT(!committed_);
  Finish(true);
}

bool TAtomicFile::CommitNew() {
  RV_ASSERT(!committed_);
  return Finish(false);
}

bool TAtomicFile::Finish(bool replace) {
  // The mode is given last, since a read-only mode must not stop the writing.
  int error = 0;
  try {
    stream_->Sync();
  } catch (const EStreamError&) {
    error = errno ? errno : EIO;
  }
  if (!error && ::fchmod(stream_->Handle(), static_cast<mode_t>(mode_)) != 0) error = errno;
  stream_.reset();  // closes, and so unlocks, only once the file is complete
  if (!error) {
    const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), flags) != 0) {
      if (!replace && errno == EEXIST) {
        ::unlink(temp_.c_str());
        return false;
      }
      if (!replace && errno == EINVAL) {
        // A file system without RENAME_NOREPLACE: a hard link refuses too.
        if (::link(temp_.c_str(), target_.c_str()) != 0) {
          const int linkError = errno;
          ::unlink(temp_.c_str());
          if (linkError == EEXIST) return false;
          Fail(target_, linkError);
        }
        ::unlink(temp_.c_str());
      } else {
        error = errno;
      }
    }
  }
  if (error) {
    ::unlink(temp_.c_str());
    Fail(target_, error);
  }
  committed_ = true;
  const TSplitName name = Split(target_);
  SyncFolder(name.Folder);
  RemoveStaleTemps(name, temp_);
  return true;
}

void WriteFileAtomic(const std::string& fileName, const std::string& bytes, unsigned mode) {
  TAtomicFile file(fileName, mode);
  file.Stream().WriteBytes(bytes);
  file.Commit();
}

}  // namespace rv
