// RVEnterpriseServer: serves the engine library to clients over TCP.
//
//   RVEnterpriseServer [-rs | /rs | rs] [--root <folder>] [--port <n>] [--bind <address>] [--trace]
//   RVEnterpriseServer --install-service <folder> [--root <folder>]
//
// "-rs" (letters in any case) is the service mode: headless in the
// foreground until SIGINT or SIGTERM; exits 0 then, after handing over to
// the bootstrap, and at once when the server is not enabled; 1 when it cannot
// start.  Without it (or with "/rs" or "rs") the program shows the desktop
// window "Ravlen Server", loaded from the module beside the program only in
// this mode, until the window closes or a stop signal arrives.
// --install-service writes the systemd unit "RVEServer.service" into the
// folder.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/VersionInfo.h"
#include "core/settings/Prefs.h"
#include "engine/protocol/Connection.h"
#include "platform/stream/SystemError.h"
#include "platform/win/TraceSink.h"
#include "server/InstallRoot.h"
#include "server/base/MainLoop.h"
#include "server/ServerModule.h"
#include "server/ServiceUnit.h"
#include "server/DesktopHost.h"
#include "platform/text/AsciiCase.h"

namespace {

std::atomic<bool> gStopRequested{false};

void OnStopSignal(int) { gStopRequested = true; }

struct TArguments {
  bool ServiceMode = false;
  std::string Root, Bind;
  int Port = -1;
  bool Trace = false;
  std::string InstallFolder;  // --install-service
};

const char* const kUsage =
    "usage: RVEnterpriseServer [-rs | /rs] [--root <folder>] [--port <n>] [--bind <address>] [--trace]\n"
    "       RVEnterpriseServer --install-service <folder> [--root <folder>]\n";

bool ParseArguments(int argc, char** argv, TArguments& args, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (rv::SameText(a, "-rs")) {
      args.ServiceMode = true;
    } else if (rv::SameText(a, "/rs") || rv::SameText(a, "rs")) {
      // The desktop mode's forms of the switch: not the service.
    } else if (a == "--install-service") {
      if (!value(args.InstallFolder)) return false;
    } else if (a == "--root") {
      if (!value(args.Root)) return false;
    } else if (a == "--bind") {
      if (!value(args.Bind)) return false;
    } else if (a == "--port") {
      std::string text;
      if (!value(text)) return false;
      char* end = nullptr;
      const long port = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || port < 0 || port > 65535) {
        error = "--port wants a number from 0 to 65535, not \"" + text + "\"";
        return false;
      }
      args.Port = static_cast<int>(port);
    } else if (a == "--trace") {
      args.Trace = true;
    } else {
      error = "unknown argument \"" + a + "\"";
      return false;
    }
  }
  return true;
}

std::string RunningProgram() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

int Fail(const std::string& message) {
  std::cerr << "RVEnterpriseServer: " << message << std::endl;
  return 1;
}

// Opens the listener and says so; a failure goes to the server log.
bool OpenListener(rv::TdmSockets& module, const std::string& root) {
  try {
    module.Listen();
  } catch (const rv::ERVConnectionError& e) {
    module.ServerMessage(std::string("The listener cannot be opened: ") + e.what());
    std::cerr << "RVEnterpriseServer: " << e.what() << std::endl;
    return false;
  }
  module.ServerMessage("Listening on port " + std::to_string(module.Port()));
  std::cout << "RVEnterpriseServer listening on port " << module.Port() << ", root " << root << "\n"
            << "Stop it with Ctrl+C (SIGINT) or SIGTERM." << std::endl;
  return true;
}

// After the main loop: the hand-over to the bootstrap, or the server's end.
int EndServer(rv::TdmSockets& module) {
  if (module.HandOver()) {
    const int inside = module.Shutdown(std::chrono::seconds(10));
    module.ServerMessage("Halting Server");
    if (inside > 0) std::_Exit(0);
    return 0;
  }
  module.ServerMessage("Server stopping");
  if (const int inside = module.Shutdown(std::chrono::seconds(30)); inside > 0) {
    module.ServerMessage("Server stopped with " + std::to_string(inside) + " requests still inside the engine");
    std::cout << "RVEnterpriseServer stopped." << std::endl;
    std::_Exit(0);  // the engine's threads may not outlive what they use
  }
  module.ServerMessage("Server stopped");
  std::cout << "RVEnterpriseServer stopped." << std::endl;
  return 0;
}

// The desktop window's module, beside the program.  It stays loaded until
// the process ends: Qt's globals live in it.
struct TDesktopModule {
  rv::TRunServerWindowFunc Run = nullptr;
  rv::TShowServerNotEnabledFunc ShowNotEnabled = nullptr;
};

bool LoadDesktopModule(const std::string& program, TDesktopModule& desktop, std::string& error) {
  const std::string path = (std::filesystem::path(program).parent_path() / rv::kServerWindowModule).string();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = why ? why : path;
    return false;
  }
  desktop.Run = reinterpret_cast<rv::TRunServerWindowFunc>(dlsym(handle, rv::kRunServerWindowExport));
  desktop.ShowNotEnabled = reinterpret_cast<rv::TShowServerNotEnabledFunc>(dlsym(handle, rv::kShowServerNotEnabledExport));
  if (desktop.Run && desktop.ShowNotEnabled) return true;
  error = path + " lacks the window's entry points";
  dlclose(handle);
  return false;
}

rv::TRVServerOptions ServerOptions(const TArguments& args, const rv::TRVServerPrefs& server, const std::string& program) {
  rv::TRVServerOptions options;
  options.BindAddress = args.Bind;
  options.EngineTrace = args.Trace;
  options.Port = args.Port >= 0 ? args.Port : server.ServerPort;
  options.ProgramFolder = std::filesystem::path(program).parent_path().string();
  if (server.MaxRequestSize > 0) options.Limits.MaxTotal = server.MaxRequestSize;
  if (server.RequestTimeLimit > 0) options.Limits.MaxRequestMs = server.RequestTimeLimit;
  if (server.MaxConnections > 0) options.MaxConnections = server.MaxConnections;
  return options;
}

int ServeService(rv::TdmSockets& module, rv::TRVMainLoop& loop, const std::string& root, int port) {
  if (!OpenListener(module, root)) return Fail("cannot listen on port " + std::to_string(port));
  rv::NotifyServiceReady();
  loop.Run([] { return gStopRequested.load(); });
  return EndServer(module);
}

// The window's start opens the listener; its event loop serves the main
// loop until the window closes.
int ServeDesktop(const TDesktopModule& desktop, rv::TdmSockets& module, rv::TRVMainLoop& loop, const std::string& root,
                 int port, int argc, char** argv) {
  rv::TRVDesktopHost host = rv::MakeDesktopHost(
      module, loop,
      [&module, root, port] {
        if (!OpenListener(module, root))
          throw std::runtime_error("the listener cannot be opened on port " + std::to_string(port));
      },
      [] { return gStopRequested.load(); });
  const int code = desktop.Run(&host, argc, argv);
  loop.Quit();  // as the service's loop does when it ends
  const int ended = EndServer(module);
  return code != 0 ? code : ended;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rv;
  TArguments args;
  if (std::string error; !ParseArguments(argc, argv, args, error)) return Fail(error + "\n" + kUsage);
  // The server's build is its own edition: the update site keeps its file
  // list under this application type.
  RVVersionInfo().AppType = "RVServer";
  // Without --trace the trace goes nowhere; with it, to stderr.
  if (!args.Trace) DiscardTrace();
  auto trace = [](const std::string& line) { TraceWrite(line); };

  const std::string program = RunningProgram();
  if (!args.InstallFolder.empty()) {
    try {
      const std::string root = args.Root.empty() ? std::string() : std::filesystem::absolute(args.Root).string();
      // Written first: a unit that cannot be written must not be announced.
      const std::string unit = InstallServiceUnit(args.InstallFolder, program, root);
      std::cout << "Wrote " << unit << std::endl;
      return 0;
    } catch (const ESystemError& e) {
      // It names the action and the unit's file already.
      return Fail(e.what());
    } catch (const std::exception& e) {
      return Fail("the service unit cannot be written: " + std::string(e.what()));
    }
  }
  TDesktopModule desktop;
  if (!args.ServiceMode) {
    if (std::string error; !LoadDesktopModule(program, desktop, error))
      return Fail("the desktop window cannot be loaded (" + error + "); run the service mode with -rs");
  }
  std::string root;
  try {
    root = ResolveRootFolder(args.Root);
    if (!HasInstall(root)) {
      std::cout << "Making a new install in " << root << " from the default root" << std::endl;
      MakeDefaultRoot(root, program);
    }
  } catch (const std::exception& e) {
    return Fail("the root folder cannot be used: " + std::string(e.what()));
  }
  if (const std::string error = InitRVPrefsAt({}, root); !error.empty()) return Fail(error);
  TRVPrefs* prefs = RVPrefs();
  if (!prefs) return Fail("the root folder " + root + " holds no settings");

  const TRVServerPrefs& server = prefs->ServerPrefs;
  // A server that is not enabled on this computer: the service ends at
  // once, quietly; the desktop says so first.
  if (!server.ServerEnabled) {
    if (!args.ServiceMode) desktop.ShowNotEnabled(argc, argv);
    return 0;
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  const TRVServerOptions options = ServerOptions(args, server, program);
  TRVMainLoop loop;
  TdmSockets module(prefs->Dirs, loop, options, trace);
  module.Create();
  if (module.HandOver()) {
    module.ServerMessage("Halting Server");
    return 0;
  }
  return args.ServiceMode ? ServeService(module, loop, root, options.Port)
                          : ServeDesktop(desktop, module, loop, root, options.Port, argc, argv);
}
