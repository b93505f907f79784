/*
 * Copies a regular file through a TAtomicFile, which takes the target's place only after bytes,
 * times, mode and the optional check have all succeeded; an early return leaves it uncommitted.
 * Both public copy functions are thin calls of CopyInto, and the update function puts a version
 * comparison in front. CopyInto throws ENorvError for a missing source and returns false for other
 * failures.
 */
#include "core/base/FileCopy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/NorvError.h"
#include "platform/stream/AtomicFile.h"
#include "platform/win/VersionStamp.h"

namespace rv {

namespace {

// Owns a descriptor and closes it on every exit path; copying is deleted, as two owners would
// close the same number twice.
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
    // write may take fewer bytes than asked, so the rest is offered again from where it stopped.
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

}  // namespace

namespace {

// The one copy: without overwrite an existing target stays; accept, when
// given, sees the finished temporary file before it replaces the target.
bool CopyInto(const std::string& source, const std::string& target, bool overwrite,
              const std::function<bool(const std::string&)>* accept) {
  TFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (in.get() < 0 || ::fstat(in.get(), &st) != 0) {
    // ENOTDIR means a parent in the path is not a folder, so the source cannot exist either.
    if (errno == ENOENT || errno == ENOTDIR)
      throw ENorvError("Norv_CopyFile: " + source + " does not exist.");
    return false;
  }
  if (!S_ISREG(st.st_mode)) return false;
  struct stat existing {};
  // lstat, not stat, so a dangling link at the target also counts as existing.
  if (!overwrite && ::lstat(target.c_str(), &existing) == 0) return false;

  // The copy keeps the source's bytes, permissions and last-write time.
  try {
    TAtomicFile copy(target);
    const int out = copy.Stream().Handle();
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // The times are set after the bytes, since each write would move the last-write time again.
    if (!CopyBytes(in.get(), out) || ::futimens(out, times) != 0) return false;
    copy.SetMode(st.st_mode);
    if (accept && !(*accept)(copy.TempName())) return false;
    // Without overwrite a target that appeared meanwhile is not replaced.
    if (overwrite) {
      copy.Commit();
      return true;
    }
    return copy.CommitNew();
  } catch (const EStreamError&) {
    return false;
  }
}

}  // namespace

bool Norv_CopyFile(const std::string& source, const std::string& target, bool overwrite) {
  return CopyInto(source, target, overwrite, nullptr);
}

bool Norv_CopyFileAccepted(const std::string& source, const std::string& target,
                           const std::function<bool(const std::string& copiedFile)>& accept) {
  return CopyInto(source, target, true, &accept);
}

std::uint64_t Norv_GetFileVersion(const std::string& fileName) {
  const auto version = ReadVersionStamp(fileName);
  return version ? version->Value() : 0;
}

int Norv_UpdateFileIfNewer(const std::string& target, const std::string& source) {
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) return 0;
  // Two files without a readable version compare 0 <= 0, so an existing target is kept.
  if (::stat(target.c_str(), &st) == 0 && Norv_GetFileVersion(source) <= Norv_GetFileVersion(target))
    return 0;
  try {
    return Norv_CopyFile(source, target, true) ? 1 : -1;
  } catch (const ENorvError&) {
    return -1;  // the source went away meanwhile
  }
}

}  // namespace rv
