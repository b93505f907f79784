#include "launchers/launch_core/LaunchApplication.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "launchers/launch_core/LaunchTexts.h"

namespace rv {
namespace fs = std::filesystem;

namespace {

// A file that is not there, or a folder, is missing; any other failure to
// look at it (a file used as a folder, no right to a folder) is left to the
// start, whose errno names it.
bool IsMissing(const std::string& file) {
  struct stat info;
  if (stat(file.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  return errno == ENOENT;
}

void AddLog(std::vector<std::string>* log, std::string line) {
  if (log) log->push_back(std::move(line));
}

}  // namespace

std::string LaunchApplication(const TLaunchRequest& request, const TStagedFileCheck& check,
                              std::vector<std::string>* log, pid_t* started) {
  const std::string& exe = request.ExeFile;
  try {
    const std::string name = fs::path(exe).filename().string();
    AddLog(log, "getting processes");
    if (IsExeRunning(name) && !request.AllowMultiple) return name + std::string(kAlreadyRunningText);
    AddLog(log, "copy " + request.SourceFile);
    CopyIfNewer(exe, request.SourceFile, check);
    if (IsMissing(exe)) return LaunchErrorText(kCannotFindFileText, exe);
    AddLog(log, "start " + exe);
    pid_t pid = 0;
    const int error = StartProgram(exe, request.Params, pid);
    AddLog(log, "Getting Result");
    if (error) return StartErrorText(error, exe);
    if (started) *started = pid;
    return {};
  } catch (const std::exception& e) {
    AddLog(log, e.what());
    return LaunchErrorText(kErrorRunningText, exe);
  }
}

}  // namespace rv
