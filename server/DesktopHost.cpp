/*
 * Wraps the server module and its main loop in the callbacks that the desktop window is given.
 */
#include "server/DesktopHost.h"

#include "server/base/MainLoop.h"
#include "server/ServerModule.h"

namespace rv {

// The callbacks hold module and loop by reference, so both must outlive the returned host and
// every copy of it.
TRVDesktopHost MakeDesktopHost(TdmSockets& module, TRVMainLoop& loop, std::function<void()> startServer,
                               std::function<bool()> stopRequested) {
  TRVDesktopHost host;
  host.SetMessageSink = [&module](std::function<void(const std::string&)> sink) { module.OnMessage = std::move(sink); };
  host.ListConnections = [&module] {
    std::vector<std::string> lines;
    module.ListConnections(lines);
    return lines;
  };
  host.StartServer = std::move(startServer);
  host.SetWakeHook = [&loop](std::function<void()> wake) { loop.SetWakeHook(std::move(wake)); };
  host.RunPending = [&loop] { return loop.RunPending(); };
  host.StopRequested = std::move(stopRequested);
  return host;
}

}  // namespace rv
