#include "core/base/FileCopy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/NorvError.h"
#include "core/base/SystemFolders.h"
#include "platform/win/VersionStamp.h"

namespace rv {

namespace {

class TFd {
public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int get() const { return fd_; }
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

private:
  int fd_;
};

bool CopyBytes(int from, int to) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(from, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

// Writes a complete copy of the source (bytes, permissions, last-write time)
// into a new temporary file beside target; returns its name, or "" on failure.
std::string WriteTemporaryCopy(int sourceFd, const struct stat& st, const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string temp;
  int fd = -1;
  try {
    fd = Norv_CreateTempFile(folder, ".rvcopy", &temp);
  } catch (const ENorvError&) {
    return "";
  }
  TFd out(fd);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  const bool ok = CopyBytes(sourceFd, out.get()) && ::fchmod(out.get(), st.st_mode & 07777) == 0 &&
                  ::futimens(out.get(), times) == 0 && ::fsync(out.get()) == 0;
  if (out.Close() && ok) return temp;
  ::unlink(temp.c_str());
  return "";
}

}  // namespace

bool Norv_CopyFile(const std::string& source, const std::string& target, bool overwrite) {
  TFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (in.get() < 0 || ::fstat(in.get(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      throw ENorvError("Norv_CopyFile: " + source + " does not exist.");
    return false;
  }
  if (!S_ISREG(st.st_mode)) return false;
  struct stat existing {};
  if (!overwrite && ::lstat(target.c_str(), &existing) == 0) return false;

  const std::string temp = WriteTemporaryCopy(in.get(), st, target);
  if (temp.empty()) return false;
  // Without overwrite the rename refuses a target that appeared meanwhile.
  const unsigned flags = overwrite ? 0 : RENAME_NOREPLACE;
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), flags) == 0) return true;
  if (!overwrite && errno == EINVAL && ::link(temp.c_str(), target.c_str()) == 0) {
    ::unlink(temp.c_str());  // a file system without RENAME_NOREPLACE
    return true;
  }
  ::unlink(temp.c_str());
  return false;
}

std::uint64_t Norv_GetFileVersion(const std::string& fileName) {
  const auto version = ReadVersionStamp(fileName);
  return version ? version->Value() : 0;
}

int Norv_UpdateFileIfNewer(const std::string& target, const std::string& source) {
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) return 0;
  if (::stat(target.c_str(), &st) == 0 && Norv_GetFileVersion(source) <= Norv_GetFileVersion(target))
    return 0;
  try {
    return Norv_CopyFile(source, target, true) ? 1 : -1;
  } catch (const ENorvError&) {
    return -1;  // the source went away meanwhile
  }
}

}  // namespace rv
