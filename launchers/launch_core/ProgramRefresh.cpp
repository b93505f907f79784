#include "launchers/launch_core/ProgramRefresh.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/base/FileCopy.h"
#include "core/settings/Prefs.h"
#include "platform/text/Wildcard.h"
#include "platform/win/Digest.h"
#include "platform/win/ProgramNames.h"
#include "platform/win/SignedFileList.h"
#include "platform/win/TraceSink.h"
#include "platform/win/VersionStamp.h"

namespace rv {
namespace fs = std::filesystem;

TStagedFileCheck TStagedFileCheck::ForInstall() { return TStagedFileCheck(UpdatePublicKeyFile()); }

bool TStagedFileCheck::PassesCopy(const std::string& stagedFile, const std::string& copiedFile,
                                  std::string& why) const {
  if (publicKeyFile_.empty()) {
    why = "no update key is set";
    return false;
  }
  const fs::path path(stagedFile);
  return IsSignedStagedDigest(path.parent_path().string(), path.filename().string(), FileSha256Hex(copiedFile),
                              publicKeyFile_, why);
}

std::uint64_t GetExeVersion(const std::string& fileName) { return Norv_GetFileVersion(fileName); }

namespace {

bool CopyChecked(const std::string& dest, const std::string& source, const TStagedFileCheck& check) {
  std::string why;
  try {
    const bool copied = Norv_CopyFileAccepted(source, dest, [&](const std::string& copy) {
      return check.PassesCopy(source, copy, why);
    });
    if (!why.empty()) TraceWrite("Staged file kept: " + source + ": " + why);
    else if (!copied) TraceWrite("Staged file not copied: " + source);
    return copied;
  } catch (const std::exception& e) {
    // A file that cannot be copied leaves the installed one in use; the
    // launch goes on with it.
    TraceWrite("Staged file not copied: " + source + ": " + e.what());
    return false;
  }
}

}  // namespace

bool CopyIfNewer(const std::string& dest, const std::string& source, const TStagedFileCheck& check) {
  if (GetExeVersion(source) <= GetExeVersion(dest)) return false;
  return CopyChecked(dest, source, check);
}

bool CopyStagedFile(const std::string& dest, const std::string& source, const TStagedFileCheck& check) {
  return CopyChecked(dest, source, check);
}

int UpdateSignedFileIfNewer(const std::string& dest, const std::string& source, const TStagedFileCheck& check) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return 0;
  if (fs::exists(dest, ec) && GetExeVersion(source) <= GetExeVersion(dest)) return 0;
  return CopyChecked(dest, source, check) ? 1 : -1;
}

std::vector<std::string> StagedFileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// An open folder whose files' versions are read by name: a refresh reads
// two stamps for every staged library on each start, and the folder's path
// is then walked once instead of for each of them.
class TVersionFolder {
public:
  explicit TVersionFolder(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~TVersionFolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  TVersionFolder(const TVersionFolder&) = delete;
  TVersionFolder& operator=(const TVersionFolder&) = delete;

  // GetExeVersion of the folder's file name.
  std::uint64_t Version(const std::string& name) const {
    if (fd_ < 0) return 0;
    const auto version = ReadVersionStampAt(fd_, name);
    return version ? version->Value() : 0;
  }

private:
  int fd_;
};

}  // namespace

void RefreshProgramsFolder(const std::string& programsFolder, const std::string& stagingFolder,
                           const TStagedFileCheck& check) {
  // One walk of the folder serves every mask: a start reads it once.
  const std::vector<std::string> names = StagedFileNames(stagingFolder);
  const TVersionFolder programs(programsFolder), staging(stagingFolder);
  for (const char* mask : {"*.dll", "*.rtp"}) {
    const std::string linuxMask = LinuxProgramName(mask);
    for (const std::string& name : names)
      // CopyIfNewer's rule, with the versions read through the open folders.
      if (MatchesMask(name, linuxMask, TMaskSyntax::FileSystem) && staging.Version(name) > programs.Version(name))
        CopyChecked(programsFolder + name, stagingFolder + name, check);
  }
  const std::string helpMask = LinuxProgramName("*.chm");
  for (const std::string& name : names)
    if (MatchesMask(name, helpMask, TMaskSyntax::FileSystem))
      CopyStagedFile(programsFolder + name, stagingFolder + name, check);
}

}  // namespace rv
