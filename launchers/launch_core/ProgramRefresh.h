// Bringing the programs folder up to date from the staging folder.  A staged
// file is taken only when its folder's signed list vouches for its bytes
// (platform/win/SignedFileList.h): the staging folder is written by
// downloads, and whatever is copied from it is run or loaded by the
// launched programs.  A file that fails stays where it is and is traced
// with why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

// Whether a staged file may be copied: the signed list of its own folder,
// checked with the update site's public key, holds it with the SHA-256 of
// its bytes.  Without a key file nothing passes.
class TStagedFileCheck {
public:
  explicit TStagedFileCheck(std::string publicKeyFile) : publicKeyFile_(std::move(publicKeyFile)) {}
  // The check with the key the install names (UpdatePublicKeyFile()).
  static TStagedFileCheck ForInstall();

  // Whether copiedFile, a copy of stagedFile, holds the bytes the list
  // vouches for under stagedFile's name.
  bool PassesCopy(const std::string& stagedFile, const std::string& copiedFile, std::string& why) const;

private:
  std::string publicKeyFile_;
};

// The file's 64-bit version (major and minor in the high half), 0 when it
// has none or does not exist.
std::uint64_t GetExeVersion(const std::string& fileName);

// Copies source over dest when source's version is higher than dest's, each
// counting 0 when unreadable: an unstamped source never replaces a file, and
// a missing dest is made only when source carries a version.  The copy is a
// new file renamed into place with source's mode, so a program or library
// that a running process has mapped keeps its bytes.  True when copied;
// a refused or failed copy is traced, never raised.  The check is made on
// the bytes copied, so a staged file changed after any earlier check is
// never installed.
bool CopyIfNewer(const std::string& dest, const std::string& source, const TStagedFileCheck& check);

// Copies source over dest whatever the versions (help files carry none);
// true when copied, failures traced.
bool CopyStagedFile(const std::string& dest, const std::string& source, const TStagedFileCheck& check);

// The bootstrap's update of a program: copies source over dest when dest is
// missing or source's version is higher (unreadable counting 0).  1 copied,
// 0 nothing to copy (also without a source), -1 refused or failed (traced).
int UpdateSignedFileIfNewer(const std::string& dest, const std::string& source, const TStagedFileCheck& check);

// The names of the regular files in folder, sorted.
std::vector<std::string> StagedFileNames(const std::string& folder);

// The client launcher's refresh of programsFolder from stagingFolder
// (both ending in "/"): libraries and task plug-ins by version, help files
// on every start.
void RefreshProgramsFolder(const std::string& programsFolder, const std::string& stagingFolder,
                           const TStagedFileCheck& check);

}  // namespace rv
