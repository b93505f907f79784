#include "launchers/launch_core/LaunchApplication.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "core/base/ProcessUtils.h"
#include "launchers/launch_core/LaunchTexts.h"
#include "platform/text/AsciiCase.h"

extern char** environ;

namespace rv {
namespace fs = std::filesystem;

namespace {

// What the kernel keeps of a process's name (TASK_COMM_LEN less the NUL).
constexpr std::size_t kShortNameLength = 15;

std::string TrimmedFileName(std::string_view file) {
  const std::size_t slash = file.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

bool IsRunning(const std::string& name) {
  std::vector<std::string> processes;
  GetProcessList(processes, false);
  for (const std::string& process : processes)
    if (SameExeName(name, process)) return true;
  return false;
}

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

void GetProcessList(std::vector<std::string>& lines, bool fullPaths) {
  if (!fullPaths) {
    Norv_ListProcesses(lines);
    return;
  }
  // Another user's program cannot be read: it is named by its short name.
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string pid = it->path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    const fs::path exe = fs::read_symlink(it->path() / "exe", linkError);
    if (!linkError) {
      lines.push_back(exe.string());
      continue;
    }
    std::ifstream comm(it->path() / "comm");
    std::string name;
    if (std::getline(comm, name) && !name.empty()) lines.push_back(name);
  }
}

bool SameExeName(std::string_view wanted, std::string_view processName) {
  const std::string name = TrimmedFileName(wanted);
  if (SameText(name, processName)) return true;
  return name.size() > kShortNameLength && processName.size() == kShortNameLength &&
         SameText(std::string_view(name).substr(0, kShortNameLength), processName);
}

int StartProgram(const std::string& exeFile, const std::vector<std::string>& arguments, pid_t& pid) {
  std::vector<std::string> argv{exeFile};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  posix_spawnattr_t attributes;
  if (int error = posix_spawnattr_init(&attributes)) return error;
  int error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  if (!error) error = posix_spawn(&pid, exeFile.c_str(), nullptr, &attributes, pointers.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return error;
}

std::string LaunchApplication(const TLaunchRequest& request, const TStagedFileCheck& check,
                              std::vector<std::string>* log, pid_t* started) {
  const std::string& exe = request.ExeFile;
  try {
    const std::string name = TrimmedFileName(exe);
    AddLog(log, "getting processes");
    if (IsRunning(name) && !request.AllowMultiple) return name + std::string(kAlreadyRunningText);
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
