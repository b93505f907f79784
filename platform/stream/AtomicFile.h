// The one way a file is replaced.  A TAtomicFile is written as a temporary
// file beside its target (".<name>.XXXXXX", made by mkstemp), synced, given
// its permissions, renamed over the target, and the folder is synced, so a
// crash or a power loss leaves the old file or the new one, never neither
// and never a mix.  Until Commit() the old file stays as it was; a file that
// is never committed (an error, an abandoned archive) leaves nothing behind.
//
// Permissions: a replaced file keeps its mode; a new file gets 0644 less the
// umask; a writer of secrets asks for its mode explicitly (0600), which then
// holds whether the file is new or replaced.
//
// A writer that was killed leaves its temporary file; the next Commit() of
// the same target removes such leftovers (each temporary file is locked
// while its writer lives, so a live writer's file is never taken).
#pragma once

#include <memory>
#include <string>

#include "platform/stream/Stream.h"

namespace rv {

class TAtomicFile {
public:
  // Raises EStreamError when the temporary file cannot be made (for
  // instance when the target's folder does not exist).  mode 0 chooses the
  // permissions as described above.
  explicit TAtomicFile(std::string target, unsigned mode = 0);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  TFileStream& Stream() { return *stream_; }
  const std::string& Target() const { return target_; }
  const std::string& TempName() const { return temp_; }
  // The permissions the file will get (for a copy that keeps its source's).
  void SetMode(unsigned mode) { mode_ = mode & 07777; }

  // Syncs the file and renames it over the target.  Raises EStreamError on
  // failure; the target is then unchanged and the temporary file is gone.
  void Commit();
  // The same, but never replaces a target that exists (it may have appeared
  // meanwhile): answers false and discards the file then.
  bool CommitNew();

private:
  bool Finish(bool replace);

  std::string target_;
  std::string temp_;
  std::unique_ptr<TFileStream> stream_;
  unsigned mode_ = 0644;
  bool committed_ = false;
};

// The whole of bytes as the new content of fileName, through TAtomicFile.
void WriteFileAtomic(const std::string& fileName, const std::string& bytes, unsigned mode = 0);

// Syncs a folder, so that a rename or a new entry in it survives a power
// loss.  File systems that cannot sync a folder are let be.
void SyncFolder(const std::string& folder);

}  // namespace rv
