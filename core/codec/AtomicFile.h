// A file that replaces its target only once it is complete: it is written
// as a temporary file beside the target, flushed and renamed over it by
// Commit().  Until then the old file stays as it was; a file that is never
// committed (an error, an abandoned archive) leaves nothing behind.
#pragma once

#include <memory>
#include <string>

#include "platform/stream/Stream.h"

namespace rv {

class TAtomicFile {
public:
  // Raises EStreamError when the temporary file cannot be made (for
  // instance when the target's folder does not exist).
  explicit TAtomicFile(std::string target);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  TFileStream& Stream() { return *stream_; }
  const std::string& Target() const { return target_; }
  // Flushes the file to the disk and renames it over the target.  Raises
  // EStreamError on failure; the target is then unchanged.
  void Commit();

private:
  std::string target_;
  std::string temp_;
  std::unique_ptr<TFileStream> stream_;
  unsigned mode_ = 0644;  // permissions the file gets when committed
  bool committed_ = false;
};

}  // namespace rv
