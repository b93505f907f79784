#include "engine_library/ServerHandOver.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/base/DebugTrace.h"
#include "core/base/FileCopy.h"
#include "platform/stream/SystemError.h"
#include "platform/win/ProgramNames.h"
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

// Starts program in a session of its own; under systemd as a unit of its
// own, so that stopping the server's unit does not stop the bootstrap.
// Answers "" or why it could not start.
std::string StartDetached(const std::string& program) {
  std::vector<std::string> args;
  const bool underSystemd = std::getenv("INVOCATION_ID") != nullptr;
  if (underSystemd) args = {"systemd-run", "--no-block", "--collect", program};
  else args = {program};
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
  if (const std::string why = StartDetached(binDir + bootName); !why.empty()) {
    Norv_DebugStr("The BootStrap could not be started (" + why + "); the server goes on with its engine");
    return TRVHandOver::hoNone;
  }
  Norv_DebugStr("Halting Server");
  return TRVHandOver::hoStarted;
}

}  // namespace rv
