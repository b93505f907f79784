// The bootstrap's main routine: after a server handed over because a newer
// server program is staged, make sure the install's server has ended, stop
// its service when there is one, install the staged program when it is
// newer and the signed list vouches for the bytes copied, and start the
// server again: as the service when it exists, else through the launch
// routine with the arguments the server had.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "launchers/launch_core/ProcessHelpers.h"
#include "launchers/launch_core/ProgramRefresh.h"
#include "launchers/launch_core/ServiceControl.h"

namespace rv {

struct TBootStrapRequest {
  std::string Programs;    // the programs folder, ending in "/"
  std::string Staging;     // the staging folder, ending in "/"
  std::string ServerFile;  // the server that handed over; "" means Programs + the server's name
  std::vector<std::string> ServerArguments;  // for a server started without a service
};

struct TBootStrapWaits {
  std::chrono::milliseconds Settle{2000};  // for the server that started the bootstrap to end
  std::chrono::milliseconds ServicePoll{2000};
  TCloseRounds Close;
};

enum class TBootStrapResult {
  brDone,              // the server was started again (or its start was tried)
  brOtherInstance,     // another bootstrap holds the lock
  brServerStillRuns,   // the install's server did not end: nothing copied
  brServiceNotStopped, // the service could not be stopped: nothing copied or started
  brLaunchFailed,      // the server without a service could not be started
};

// Runs the bootstrap.  debug receives every line; service is the "RVEServer"
// service's control.
TBootStrapResult RunBootStrap(const TBootStrapRequest& request, TServiceControl& service,
                              const TStagedFileCheck& check, const std::function<void(const std::string&)>& debug,
                              const TBootStrapWaits& waits = {});

}  // namespace rv
