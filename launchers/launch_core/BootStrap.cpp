/*
 * Swaps in a staged server program while the server is down and brings the server up again.
 * RunBootStrap takes the instance lock, waits, closes the running server and lets the settled
 * service state pick one of two ways: RestartService stops, updates and starts the service, while
 * LaunchRegularServer leaves copy and start to LaunchApplication. Nothing is copied before the
 * server has been closed, and both ways pass the same check for the staged file.
 */
#include "launchers/launch_core/BootStrap.h"

#include <thread>

#include "launchers/launch_core/LaunchApplication.h"
#include "platform/win/ProgramNames.h"

namespace rv {

namespace {

using TDebug = std::function<void(const std::string&)>;

void Sleep(const TDebug& debug, std::chrono::milliseconds wait) {
  debug("RVBootStrap: Going to sleep");
  std::this_thread::sleep_for(wait);
  debug("RVBootStrap: Waking up");
}

TNorvServiceState SettledState(TServiceControl& service, const TDebug& debug, std::chrono::milliseconds poll) {
  debug("RVBootStrap: Querying Service");
  TNorvServiceState state = service.Norv_ServiceGetState();
  debug("RVBootStrap Service Queried");
  // Only the two passing states are waited out. A service that reports srvStopping twice before it
  // settles costs two waits, 4 seconds with the default ServicePoll of 2000 ms.
  while (state == TNorvServiceState::srvStarting || state == TNorvServiceState::srvStopping) {
    debug("ServiceQuery:" + Norv_ServiceStateToStr(state));
    Sleep(debug, poll);
    state = service.Norv_ServiceGetState();
  }
  debug("ServiceQuery:" + Norv_ServiceStateToStr(state));
  return state;
}

TBootStrapResult RestartService(const TBootStrapRequest& request, const std::string& serverName,
                                TServiceControl& service, const TStagedFileCheck& check, const TDebug& debug) {
  debug("RVBootStrap: Stopping Service");
  if (service.Norv_ServiceStop() == -1) {
    debug("RVBootStrap: Could not stop service; the server stays down until it is started");
    return TBootStrapResult::brServiceNotStopped;
  }
  debug("RVBootStrap: Service Stopped");
  debug("RVBootStrap: Updating EXE");
  // A failed update is only traced: the service is started all the same, so that the server does
  // not stay down for it.
  switch (UpdateSignedFileIfNewer(request.Programs + serverName, request.Staging + serverName, check)) {
    case 0: debug("RVBootStrap: EXE Up-to-date"); break;
    case 1: debug("RVBootStrap: Updated EXE"); break;
    default: debug("RVBootStrap: Could not update EXE"); break;
  }
  debug("RVBootStrap: Starting Service");
  // A failed start is traced too, and the result is still brDone.
  debug(service.Norv_ServiceStart() ? "RVBootStrap: Service Started" : "RVBootStrap: Could not start service");
  return TBootStrapResult::brDone;
}

TBootStrapResult LaunchRegularServer(const TBootStrapRequest& request, const std::string& serverName,
                                     const TStagedFileCheck& check, const TDebug& debug) {
  debug("RVBootStrap: Launching Regular Server");
  // This install's server has ended above; a server of the same name from
  // another install must not keep this one down, so the name check of the
  // launch is not asked for.
  const TLaunchRequest launch{request.Programs + serverName, request.Staging + serverName,
                              request.ServerArguments, true};
  const std::string error = LaunchApplication(launch, check);
  if (error.empty()) return TBootStrapResult::brDone;
  debug("RVBootStrap: " + error);
  return TBootStrapResult::brLaunchFailed;
}

}  // namespace

TBootStrapResult RunBootStrap(const TBootStrapRequest& request, TServiceControl& service,
                              const TStagedFileCheck& check, const TDebug& debug, const TBootStrapWaits& waits) {
  debug("RVBootStrap Started");
  // Taken before the first wait and kept in scope until the routine returns, so it spans the
  // closing, the copy and the start.
  const TInstanceLock lock(request.Programs + "RVBootStrap.lock");
  if (!lock.Held()) return TBootStrapResult::brOtherInstance;
  Sleep(debug, waits.Settle);

  const std::string serverName = LinuxProgramName("RVEnterpriseServer.exe");
  // ServerFile only tells which server to close; the program updated and started is Programs +
  // serverName either way.
  const std::string serverFile = request.ServerFile.empty() ? request.Programs + serverName : request.ServerFile;
  if (!CloseDesktopServer(serverFile, debug, waits.Close)) {
    debug("RVBootStrap: The server still runs; nothing was copied");
    return TBootStrapResult::brServerStillRuns;
  }
  const TNorvServiceState state = SettledState(service, debug, waits.ServicePoll);
  // Relies on the order of the enumerators: srvQueryError and the states declared after it go the
  // service way, those before it the direct launch.
  if (state >= TNorvServiceState::srvQueryError) return RestartService(request, serverName, service, check, debug);
  return LaunchRegularServer(request, serverName, check, debug);
}

}  // namespace rv
