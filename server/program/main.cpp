// RVEnterpriseServer: serves the engine library to clients over TCP.
//
//   RVEnterpriseServer -rs [--root <folder>] [--port <n>] [--bind <address>] [--trace]
//   RVEnterpriseServer --install-service <folder> [--root <folder>]
//
// "-rs" (letters in any case) is the service mode: headless in the
// foreground until SIGINT or SIGTERM; exits 0 then, after handing over to
// the bootstrap, and at once when the server is not enabled; 1 when it cannot
// start.  --install-service writes the systemd unit "RVEServer.service" into
// the folder.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "core/settings/Prefs.h"
#include "engine/protocol/Connection.h"
#include "platform/win/TraceSink.h"
#include "server/InstallRoot.h"
#include "server/MainLoop.h"
#include "server/ServerModule.h"
#include "server/ServiceUnit.h"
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
    "usage: RVEnterpriseServer -rs [--root <folder>] [--port <n>] [--bind <address>] [--trace]\n"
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

}  // namespace

int main(int argc, char** argv) {
  using namespace rv;
  TArguments args;
  if (std::string error; !ParseArguments(argc, argv, args, error)) return Fail(error + "\n" + kUsage);
  // Without --trace the trace goes nowhere; with it, to stderr.
  if (!args.Trace) SetTraceSink([](std::string_view) {});
  auto trace = [](const std::string& line) { TraceWrite(line); };

  const std::string program = RunningProgram();
  if (!args.InstallFolder.empty()) {
    try {
      const std::string root = args.Root.empty() ? std::string() : std::filesystem::absolute(args.Root).string();
      std::cout << "Wrote " << InstallServiceUnit(args.InstallFolder, program, root) << std::endl;
      return 0;
    } catch (const std::exception& e) {
      return Fail("the service unit cannot be written: " + std::string(e.what()));
    }
  }
  if (!args.ServiceMode)
    return Fail("the desktop window is not part of this build; run the service mode with -rs\n" +
                std::string(kUsage));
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

  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  const TRVServerPrefs& server = prefs->ServerPrefs;
  // A server that is not enabled on this computer ends at once, quietly.
  if (!server.ServerEnabled) return 0;
  TRVServerOptions options;
  options.BindAddress = args.Bind;
  options.EngineTrace = args.Trace;
  options.Port = args.Port >= 0 ? args.Port : server.ServerPort;
  options.ProgramFolder = std::filesystem::path(program).parent_path().string();
  if (server.MaxRequestSize > 0) options.Limits.MaxTotal = server.MaxRequestSize;
  if (server.RequestTimeLimit > 0) options.Limits.MaxRequestMs = server.RequestTimeLimit;
  if (server.MaxConnections > 0) options.MaxConnections = server.MaxConnections;

  TRVMainLoop loop;
  TdmSockets module(prefs->Dirs, loop, options, trace);
  module.Create();
  if (module.HandOver()) {
    module.ServerMessage("Halting Server");
    return 0;
  }
  try {
    module.Listen();
  } catch (const ERVConnectionError& e) {
    module.ServerMessage(std::string("The listener cannot be opened: ") + e.what());
    return Fail("cannot listen on port " + std::to_string(options.Port) + ": " + e.what());
  }
  module.ServerMessage("Listening on port " + std::to_string(module.Port()));
  std::cout << "RVEnterpriseServer listening on port " << module.Port() << ", root " << root << "\n"
            << "Stop it with Ctrl+C (SIGINT) or SIGTERM." << std::endl;
  NotifyServiceReady();

  loop.Run([] { return gStopRequested.load(); });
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
