#include "core/codec/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rv {

namespace {

[[noreturn]] void Fail(const std::string& fileName) {
  throw EStreamError("Cannot write file \"" + fileName + "\": " + std::strerror(errno));
}

}  // namespace

TAtomicFile::TAtomicFile(std::string target) : target_(std::move(target)) {
  const auto slash = target_.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : target_.substr(0, slash);
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  temp_ = folder + "/." + base + ".XXXXXX";
  const int fd = ::mkstemp(temp_.data());
  if (fd < 0) Fail(target_);
  ::close(fd);
  // A replaced file keeps its permissions; a new one gets 0644 less umask.
  // They are given at Commit, since a read-only mode would stop the writing.
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0) {
    mode_ = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0644 & ~mask;
  }
  try {
    stream_ = std::make_unique<TFileStream>(temp_, TFileMode::fmOpenReadWrite);
  } catch (...) {
    ::unlink(temp_.c_str());
    throw;
  }
}

TAtomicFile::~TAtomicFile() {
  stream_.reset();
  if (!committed_) ::unlink(temp_.c_str());
}

void TAtomicFile::Commit() {
  stream_->Sync();
  stream_.reset();
  if (::chmod(temp_.c_str(), mode_) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) Fail(target_);
  committed_ = true;
}

}  // namespace rv
