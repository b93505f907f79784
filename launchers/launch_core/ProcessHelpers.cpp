/*
 * Reads /proc to learn which programs run, and starts programs, stops a server and holds a lock
 * file. ForEachProcess walks the processes; the full-path list and the search by executable each
 * pass it a visitor, while the name-only list comes from Norv_ListProcesses and feeds
 * IsExeRunning. Names are matched loosely by SameExeName, so CloseDesktopServer picks the process
 * it signals by executable path instead. It repeats that search on each round and carries no
 * process id over to the next. TInstanceLock stands apart: its open descriptor is the lock.
 */
#include "launchers/launch_core/ProcessHelpers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/base/ProcessUtils.h"
#include "platform/text/AsciiCase.h"

extern char** environ;

namespace rv {
namespace fs = std::filesystem;

namespace {

// What the kernel keeps of a process's name (TASK_COMM_LEN less the NUL).
constexpr std::size_t kShortNameLength = 15;
// What readlink shows for a program whose file was replaced or removed.
constexpr std::string_view kDeletedSuffix = " (deleted)";

std::string TrimmedFileName(std::string_view file) {
  const std::size_t slash = file.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

bool IsProcessId(const std::string& entry) {
  return !entry.empty() && entry.find_first_not_of("0123456789") == std::string::npos;
}

// Calls visit(pid entry, its /proc folder) for every process until it
// answers true.
template <typename F>
void ForEachProcess(F visit) {
  // The error code keeps an unreadable /proc from raising: the walk just ends, and callers keep
  // what was found so far.
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string pid = it->path().filename().string();
    // /proc also holds entries such as "self" and "sys", which are not process ids.
    if (IsProcessId(pid) && visit(pid, it->path())) return;
  }
}

bool SameExecutable(const std::string& link, const std::string& exeFile) {
  if (link == exeFile) return true;
  // The length check leaves no room for anything between path and suffix: for the 13 characters of
  // "/r/Programs/S" only the 23 of "/r/Programs/S (deleted)" match.
  return link.size() == exeFile.size() + kDeletedSuffix.size() && link.starts_with(exeFile) &&
         link.ends_with(kDeletedSuffix);
}

}  // namespace

void GetProcessList(std::vector<std::string>& lines, bool fullPaths) {
  if (!fullPaths) {
    Norv_ListProcesses(lines);
    return;
  }
  // Another user's program cannot be read: it is named by its short name.
  ForEachProcess([&](const std::string&, const fs::path& folder) {
    std::error_code linkError;
    const fs::path exe = fs::read_symlink(folder / "exe", linkError);
    if (!linkError) {
      lines.push_back(exe.string());
      return false;
    }
    std::ifstream comm(folder / "comm");
    std::string name;
    if (std::getline(comm, name) && !name.empty()) lines.push_back(name);
    return false;
  });
}

bool SameExeName(std::string_view wanted, std::string_view processName) {
  const std::string name = TrimmedFileName(wanted);
  if (SameText(name, processName)) return true;
  // The cut applies only to names over 15 characters: "RVEnterpriseServer" (18) matches
  // "RVEnterpriseSer", and so would any other long name with the same first 15.
  return name.size() > kShortNameLength && processName.size() == kShortNameLength &&
         SameText(std::string_view(name).substr(0, kShortNameLength), processName);
}

bool IsExeRunning(const std::string& exeName) {
  std::vector<std::string> processes;
  GetProcessList(processes, false);
  const std::string name = TrimmedFileName(exeName);
  for (const std::string& process : processes)
    if (SameExeName(name, process)) return true;
  return false;
}

pid_t GetProcessIdByExeName(const std::string& exeFile) {
  pid_t found = 0;
  char link[4096];
  ForEachProcess([&](const std::string& pid, const fs::path& folder) {
    // readlink straight away: this runs over every process of the machine.
    const ssize_t n = ::readlink((folder / "exe").c_str(), link, sizeof link);
    // readlink adds no NUL, so n gives the length; a link that cannot be read gives -1 and its
    // process is passed over.
    if (n <= 0 || !SameExecutable(std::string(link, static_cast<std::size_t>(n)), exeFile)) return false;
    found = static_cast<pid_t>(std::stol(pid));
    return true;
  });
  return found;
}

int StartProgram(const std::string& exeFile, const std::vector<std::string>& arguments, pid_t& pid) {
  std::vector<std::string> argv{exeFile};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // The pointers are taken only once argv is complete, since a growing vector moves its strings;
  // argv must also outlive the spawn call.
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  posix_spawnattr_t attributes;
  if (int error = posix_spawnattr_init(&attributes)) return error;
  int error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  if (!error) error = posix_spawn(&pid, exeFile.c_str(), nullptr, &attributes, pointers.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return error;
}

TInstanceLock::TInstanceLock(const std::string& lockFile) {
  // Close-on-exec matters: a started program that inherited the descriptor would keep the flock
  // after this object is gone.
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

TInstanceLock::~TInstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool CloseDesktopServer(const std::string& serverFile, const std::function<void(const std::string&)>& debug,
                        const TCloseRounds& rounds) {
  int round = 0;
  while (const pid_t pid = GetProcessIdByExeName(serverFile)) {
    // With the default rounds SIGKILL joins in after the sixth SIGTERM, and a server that outlasts
    // everything costs 10 x 2 s + 5 x 3 s = 35 s of waiting before false.
    if (round == rounds.GiveUpAfter) {
      debug("RVBootStrap: The server did not end after " + std::to_string(round) + " rounds");
      return false;
    }
    debug("Server Is Running");
    ::kill(pid, SIGTERM);
    debug("Sending App a close message");
    std::this_thread::sleep_for(rounds.RoundWait);
    ++round;
    if (round >= rounds.KillFromRound) {
      // The pid is looked up again: the one signalled may have ended and
      // its number gone to another program meanwhile.
      if (const pid_t still = GetProcessIdByExeName(serverFile)) ::kill(still, SIGKILL);
      std::this_thread::sleep_for(rounds.KillWait);
    }
  }
  return true;
}

}  // namespace rv
