#include "launchers/launch_core/ProgramRefresh.h"

#include <algorithm>
#include <filesystem>

#include "core/base/FileCopy.h"
#include "core/settings/Prefs.h"
#include "platform/text/Wildcard.h"
#include "platform/win/ProgramNames.h"
#include "platform/win/SignedFileList.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace fs = std::filesystem;

TStagedFileCheck TStagedFileCheck::ForInstall() { return TStagedFileCheck(UpdatePublicKeyFile()); }

bool TStagedFileCheck::Passes(const std::string& stagedFile, std::string& why) const {
  if (publicKeyFile_.empty()) {
    why = "no update key is set";
    return false;
  }
  const fs::path path(stagedFile);
  return IsSignedStagedFile(path.parent_path().string(), path.filename().string(), publicKeyFile_, why);
}

std::uint64_t GetExeVersion(const std::string& fileName) { return Norv_GetFileVersion(fileName); }

namespace {

bool CopyChecked(const std::string& dest, const std::string& source, const TStagedFileCheck& check) {
  std::string why;
  if (!check.Passes(source, why)) {
    TraceWrite("Staged file kept: " + source + ": " + why);
    return false;
  }
  try {
    return Norv_CopyFile(source, dest, true);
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

std::vector<std::string> StagedFileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void RefreshProgramsFolder(const std::string& programsFolder, const std::string& stagingFolder,
                           const TStagedFileCheck& check) {
  // One walk of the folder serves every mask: a start reads it once.
  const std::vector<std::string> names = StagedFileNames(stagingFolder);
  for (const char* mask : {"*.dll", "*.rtp"}) {
    const std::string linuxMask = LinuxProgramName(mask);
    for (const std::string& name : names)
      if (MatchesMask(name, linuxMask, TMaskSyntax::FileSystem))
        CopyIfNewer(programsFolder + name, stagingFolder + name, check);
  }
  const std::string helpMask = LinuxProgramName("*.chm");
  for (const std::string& name : names)
    if (MatchesMask(name, helpMask, TMaskSyntax::FileSystem))
      CopyStagedFile(programsFolder + name, stagingFolder + name, check);
}

}  // namespace rv
