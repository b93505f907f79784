#include "engine_library/ServerHandOver.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/base/DebugTrace.h"
#include "core/base/FileCopy.h"
#include "platform/stream/SystemError.h"
#include "platform/win/ProgramNames.h"
#include "platform/win/Registry.h"
#include "platform/win/SignedFileList.h"

extern char** environ;

namespace rv {
namespace {

bool Exists(const std::string& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

// Whether the staging folder's signed list vouches for file (a bare name).
bool Vouched(const std::string& binDir, const std::string& file) {
  std::string why;
  if (IsSignedStagedFile(binDir, file, UpdatePublicKeyFile(), why)) return true;
  Norv_DebugStr("Ignoring staged " + file + ": " + why);
  return false;
}

// This process's arguments after the program name (/proc/self/cmdline).
std::vector<std::string> OwnArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> words;
  for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
  if (!words.empty()) words.erase(words.begin());
  return words;
}

// Whether this process runs under a user's service manager: its cgroup
// lies below "user@<uid>.service".
bool UnderUserManager() {
  std::ifstream in("/proc/self/cgroup");
  for (std::string line; std::getline(in, line);)
    if (line.find("user@") != std::string::npos) return true;
  return false;
}

// The bootstrap's command line.  A unit that systemd starts gets neither
// this process's environment nor its arguments: the root, the program that
// runs and its arguments travel on the command line, and the registry store
// (for the update key) as the one variable the unit is given.
std::vector<std::string> BootStrapCommand(const std::string& program, const TRVDirs& dirs,
                                          const std::string& runningProgram, bool underSystemd) {
  std::vector<std::string> args;
  const bool userManager = underSystemd && UnderUserManager();
  if (underSystemd) {
    args = {"systemd-run"};
    if (userManager) args.push_back("--user");
    args.insert(args.end(), {"--no-block", "--collect", "--setenv=RAVLEN_REGISTRY=" + RegistryFileName()});
  }
  args.insert(args.end(), {program, "--root", dirs.RootDir(), "--server", runningProgram});
  if (userManager) args.push_back("--user-service");
  args.push_back("--");
  const std::vector<std::string> own = OwnArguments();
  args.insert(args.end(), own.begin(), own.end());
  return args;
}

// Starts program in a session of its own; under systemd as a unit of its
// own, so that stopping the server's unit does not stop the bootstrap.
// Answers "" or why it could not start.
std::string StartDetached(const std::string& program, const TRVDirs& dirs, const std::string& runningProgram) {
  const bool underSystemd = std::getenv("INVOCATION_ID") != nullptr;
  std::vector<std::string> args = BootStrapCommand(program, dirs, runningProgram, underSystemd);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = underSystemd ? posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ)
                              : posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return SystemText(rc);
  if (underSystemd) {
    // systemd-run --no-block returns at once; its status says whether the unit was queued.
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      return "systemd-run failed";
  }
  return {};
}

}  // namespace

TRVHandOver HandOverToBootStrap(const TRVDirs& dirs, const std::string& runningProgram) {
  const std::string binDir = dirs.GetBinDir();
  const std::string serverName = LinuxProgramName("RVEnterpriseServer.exe");
  const std::string bootName = LinuxProgramName("RVBootStrap.exe");
  const std::string staged = binDir + serverName;
  if (!Exists(staged)) return TRVHandOver::hoNone;
  if (Exists(runningProgram) && Norv_GetFileVersion(staged) <= Norv_GetFileVersion(runningProgram))
    return TRVHandOver::hoNone;
  if (!Exists(binDir + bootName) || Exists(dirs.GetProgramsDir() + "NoBootStrap.txt")) return TRVHandOver::hoNone;
  if (!Vouched(binDir, serverName) || !Vouched(binDir, bootName)) return TRVHandOver::hoNone;

  Norv_DebugStr("Creating BootStrap Process");
  if (const std::string why = StartDetached(binDir + bootName, dirs, runningProgram); !why.empty()) {
    Norv_DebugStr("The BootStrap could not be started (" + why + "); the server goes on with its engine");
    return TRVHandOver::hoNone;
  }
  Norv_DebugStr("Halting Server");
  return TRVHandOver::hoStarted;
}

}  // namespace rv
