/*
 * Turns each retry notice of the port into one stage of waiting: quiet, reported in the window, or
 * given up. Nothing is remembered here: the count comes with the call and the window's state from
 * the host. retryAgain is only ever set to false; leaving it alone lets the caller's value stand.
 */
#include "client/PortRetry.h"

#include <algorithm>

#include "client/LogonMessages.h"
#include "core/data/VersionInfo.h"
#include "core/base/DebugTrace.h"

namespace rv {
namespace {

constexpr unsigned kQuietMs = 5000;
constexpr unsigned kGiveUpMs = 120000;
constexpr char kLockedCaption[] = "Please Wait... Server Busy";

}  // namespace

// Whole retries, rounded down: a delay of 250 ms gives 20 and 480. A delay above 5000 gives a
// Short of 0, so the first retry is already reported.
TRetryLimits RetryLimits(unsigned retryDelay) {
  const unsigned delay = std::max(retryDelay, 1u);
  return {static_cast<int>(kQuietMs / delay), static_cast<int>(kGiveUpMs / delay)};
}

TClientMessage ServerNotRespondingMessage() {
  const std::string& title = RVVersionInfo().ProductTitle;
  return {logon::mkError, "Server Not Responding",
          "<Bfs9>Timed out! Server is not responding"
          "<fs9>The server may be too busy to respond to your request,"
          "<fs9>has been locked by the administrator, or is not started"
          "<><fs8>Run " + title + " again, or contact your network"
          "<fs8>administrator for further assistance",
          {"Abort"}};
}

void PortRetry(IPortRetryHost& host, unsigned retryDelay, int retryNumber, const std::string& retryInfo,
               bool& retryAgain) {
  Norv_DebugStr("Retried Port: " + std::to_string(retryNumber));
  // Tested first, so that once the window is closing no later notice, not even -1, touches the
  // cursor or the windows.
  if (host.ForcedClose()) {
    retryAgain = false;
    return;
  }
  if (retryNumber == -1) {
    host.EndWait();
    retryAgain = false;
    return;
  }
  const TRetryLimits limits = RetryLimits(retryDelay);
  if (retryNumber >= limits.Long || (host.LockedShowing() && host.LockedAborted())) {
    host.NormalCursor();
    host.HideLocked();
    host.ShowMessage(ServerNotRespondingMessage());
    retryAgain = false;
    host.ForceClose();
    host.ProcessEvents();
    return;
  }
  if (retryNumber == 1) host.BeginWait();
  // With a delay of 250 ms retries 1 to 20 pass quietly, 21 is the first reported, and 480 gives
  // up above.
  if (retryNumber > limits.Short) {
    host.NormalCursor();
    host.ReportLocked(retryNumber, limits.Long, kLockedCaption, retryInfo);
  }
  host.ProcessEvents();
}

TRVBaseClientPort::TRetryEvent PortRetryHandler(IPortRetryHost& host) {
  return [&host](TRVBaseClientPort& port, int, int, const std::string& retryInfo, int retryNumber, bool& retryAgain) {
    // RetryDelay is read at each call, so a changed delay moves the limits from the next retry on.
    PortRetry(host, port.RetryDelay, retryNumber, retryInfo, retryAgain);
  };
}

}  // namespace rv
