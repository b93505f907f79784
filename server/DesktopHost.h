// What the desktop window needs of the server that loads it, and the names
// by which the server finds the window's module.  No Qt here: the window
// library (server_widgets) is built on this, the server never links it and
// loads its module only in the desktop mode, so that the service starts
// without a display.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rv {

// Every member is called on the main thread only, except that the loop's
// wake hook, once set, may be called from any thread.
struct TRVDesktopHost {
  // Sets the server's OnMessage routine; an empty routine removes it.
  std::function<void(std::function<void(const std::string& msg)>)> SetMessageSink;
  // The connection lines of the server's ListConnections.
  std::function<std::vector<std::string>()> ListConnections;
  // Opens the listener; a failure raises, with the reason, and the window
  // shows it and closes.
  std::function<void()> StartServer;
  // The server's main loop, served by the window's event loop: the hook is
  // called whenever work waits, RunPending runs it (false once the loop
  // quit, when the window closes).
  std::function<void(std::function<void()> wake)> SetWakeHook;
  std::function<bool()> RunPending;
  // Polled: a stop signal closes the window like the user does.
  std::function<bool()> StopRequested;
};

class TdmSockets;
class TRVMainLoop;

// The host over the server module and its main loop: the window's messages
// are the module's OnMessage, its start is startServer.
TRVDesktopHost MakeDesktopHost(TdmSockets& module, TRVMainLoop& loop, std::function<void()> startServer,
                               std::function<bool()> stopRequested);

// The module beside the server program and its two entry points.
inline constexpr const char* kServerWindowModule = "libRVServerWindow.so";
// int RunServerWindow(TRVDesktopHost*, int argc, char** argv): the window
// until it closes; answers the program's exit code.
inline constexpr const char* kRunServerWindowExport = "RVRunServerWindow";
// void ShowServerNotEnabled(int argc, char** argv): the message box of a
// server that is not enabled on this computer.
inline constexpr const char* kShowServerNotEnabledExport = "RVShowServerNotEnabled";
using TRunServerWindowFunc = int (*)(TRVDesktopHost* host, int argc, char** argv);
using TShowServerNotEnabledFunc = void (*)(int argc, char** argv);

}  // namespace rv
