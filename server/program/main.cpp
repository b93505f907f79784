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
// folder.  RV_ROOT, RV_PORT and RV_BIND in the environment stand for
// --root, --port and --bind when those are not given (scripts/run.sh passes
// its settings so, and the messages name the variable that was used).
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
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
#include "core/settings/InstallRoot.h"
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
  std::string PortGivenBy;  // "--port" or "RV_PORT"; "" for the install's ServerPort
  bool Trace = false;
  std::string InstallFolder;  // --install-service
};

const char* const kUsage =
    "usage: RVEnterpriseServer [-rs | /rs] [--root <folder>] [--port <n>] [--bind <address>] [--trace]\n"
    "       RVEnterpriseServer --install-service <folder> [--root <folder>]\n"
    "RV_ROOT, RV_PORT and RV_BIND in the environment stand for the options not given.\n";

// A port number in text, given as name (the option or the variable).
bool ParsePort(const std::string& text, const std::string& name, int& port, std::string& error) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0 || value > 65535) {
    error = name + " wants a number from 0 to 65535, not \"" + text + "\"";
    return false;
  }
  port = static_cast<int>(value);
  return true;
}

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
      if (!value(text) || !ParsePort(text, a, args.Port, error)) return false;
      args.PortGivenBy = a;
    } else if (a == "--trace") {
      args.Trace = true;
    } else {
      error = "unknown argument \"" + a + "\"";
      return false;
    }
  }
  return true;
}

// The environment's stand-ins for the options not given.
bool ReadEnvironment(TArguments& args, std::string& error) {
  auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  if (args.Root.empty()) args.Root = variable("RV_ROOT");
  if (args.Bind.empty()) args.Bind = variable("RV_BIND");
  if (const std::string port = variable("RV_PORT"); args.Port < 0 && !port.empty()) {
    args.PortGivenBy = "RV_PORT";
    return ParsePort(port, args.PortGivenBy, args.Port, error);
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

// Opens the listener and says so; a failure goes to the server log and, in
// one line with what chooses another port, to stderr.
bool OpenListener(rv::TdmSockets& module, const std::string& root, const std::string& portGivenBy) {
  try {
    module.Listen();
  } catch (const rv::ERVConnectionError& e) {
    module.ServerMessage(std::string("The listener cannot be opened: ") + e.what());
    std::string why = e.what();
    // The socket's message starts a sentence; here it follows the program's name.
    if (!why.empty()) why[0] = rv::AsciiLower(why[0]);
    std::cerr << "RVEnterpriseServer: " << why << "; choose another port with "
              << (portGivenBy.empty() ? "RV_PORT or --port" : portGivenBy) << std::endl;
    return false;
  }
  module.ServerMessage("Listening on port " + std::to_string(module.Port()));
  // How it stops is said by what started it (scripts/run.sh, the service unit).
  std::cout << "RVEnterpriseServer listening on port " << module.Port() << ", root " << root << std::endl;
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
  if (server.ReadTimeout > 0) options.ReadTimeoutMs = server.ReadTimeout;
  if (server.SendTimeout > 0) options.SendTimeoutMs = server.SendTimeout;
  if (server.AddressConnectionShare > 0 && server.AddressConnectionShare <= 100)
    options.MaxAddressSharePercent = server.AddressConnectionShare;
  if (server.MaxReceivingSize > 0) options.MaxReceiveBytes = server.MaxReceivingSize;
  // The largest request must fit, with the buffer it grows from beside it.
  options.MaxReceiveBytes = std::max(options.MaxReceiveBytes, options.Limits.MaxTotal / 2 * 3);
  return options;
}

int ServeService(rv::TdmSockets& module, rv::TRVMainLoop& loop, const std::string& root,
                 const std::string& portGivenBy) {
  if (!OpenListener(module, root, portGivenBy)) return 1;
  rv::NotifyServiceReady();
  loop.Run([] { return gStopRequested.load(); });
  return EndServer(module);
}

// The window's start opens the listener; its event loop serves the main
// loop until the window closes.
int ServeDesktop(const TDesktopModule& desktop, rv::TdmSockets& module, rv::TRVMainLoop& loop, const std::string& root,
                 int port, const std::string& portGivenBy, int argc, char** argv) {
  rv::TRVDesktopHost host = rv::MakeDesktopHost(
      module, loop,
      [&module, root, port, portGivenBy] {
        if (!OpenListener(module, root, portGivenBy))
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
  if (std::string error; !ReadEnvironment(args, error)) return Fail(error);
  // The server's build is its own edition: the update site keeps its file
  // list under this application type.
  RVVersionInfo().AppType = "RVServer";
  // Without --trace the trace goes nowhere, the task plug-ins' included;
  // with it, to stderr.  Off, this process drops its lines before the
  // trace's lock.
  SetProcessTrace(args.Trace);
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
    root = OpenInstallRoot(args.Root, program, [](const std::string& folder) {
             std::cout << "Making a new install in " << folder << " from the default root" << std::endl;
           });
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
  return args.ServiceMode ? ServeService(module, loop, root, args.PortGivenBy)
                          : ServeDesktop(desktop, module, loop, root, options.Port, args.PortGivenBy, argc, argv);
}
