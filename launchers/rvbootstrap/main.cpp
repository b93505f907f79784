// RVBootStrap: replaces the running server program by the newer one staged
// in System/bin/ and starts the server again.
//
//   RVBootStrap [--root <root>] [--server <program>] [--user-service] [-- <server arguments>...]
//
// The server's hand-over starts it with the install's root, the program
// that ran and that program's own arguments.  It ends that server, stops
// the "RVEServer" unit when there is one (the user's manager's with
// --user-service), installs the staged program when it is newer and the
// staging folder's signed list vouches for the bytes copied, and starts the
// unit again; without a unit it starts the server with the arguments given.
// It has no window: its lines go to standard error, which is the journal
// under systemd.  Exits 0 when the server was started again, 1 otherwise,
// 2 for a wrong command line.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "core/base/DebugTrace.h"
#include "launchers/launch_core/BootStrap.h"
#include "launchers/launch_core/LaunchFolders.h"
#include "platform/win/TraceSink.h"

namespace {

struct TOptions {
  std::string Root;
  std::string Server;
  bool UserService = false;
  std::vector<std::string> ServerArguments;
};

// False for a word it does not know, with the word in bad.
bool ParseOptions(int argc, char** argv, TOptions& options, std::string& bad) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") {
      options.ServerArguments.assign(argv + i + 1, argv + argc);
      return true;
    }
    if ((word == "--root" || word == "--server") && i + 1 < argc) {
      (word == "--root" ? options.Root : options.Server) = argv[++i];
    } else if (word == "--user-service") {
      options.UserService = true;
    } else {
      bad = word;
      return false;
    }
  }
  return true;
}

int RunBootStrap(const TOptions& options) {
  // The lines are the bootstrap's only report: they go to standard error
  // even when the server that started it switched its trace off.
  rv::SetTraceSink([](std::string_view line) { std::cerr << line << std::endl; });
  const auto debug = [](const std::string& line) { rv::Norv_DebugStr(line); };
  const rv::TLaunchFolders folders = rv::FindLaunchFolders(rv::RunningLauncherFile(), options.Root);
  rv::TSystemctlServiceControl service("RVEServer", options.UserService, debug);
  const rv::TBootStrapRequest request{folders.Programs, folders.Staging, options.Server, options.ServerArguments};
  return rv::RunBootStrap(request, service, rv::TStagedFileCheck::ForInstall(), debug) ==
                 rv::TBootStrapResult::brDone
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  std::string bad;
  if (!ParseOptions(argc, argv, options, bad)) {
    std::cerr << "RVBootStrap: unknown argument " << bad
              << "\nusage: RVBootStrap [--root <root>] [--server <program>] [--user-service] [-- <arguments>...]\n";
    return 2;
  }
  try {
    return RunBootStrap(options);
  } catch (const std::exception& e) {
    std::cerr << "RVBootStrap: " << e.what() << std::endl;
    return 1;
  }
}
