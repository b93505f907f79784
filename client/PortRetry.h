// What the client does while the server is busy (3035, suspended by the
// administrator) or locked (3039) and the port retries a request: for the
// first 5 seconds only the hourglass, then the "Server Locked" window
// counting the retries, and after 120 seconds (or an Abort in that window)
// "Server Not Responding" and the end of the session.  Seconds are counted
// in retries of the port's RetryDelay, so the handler needs no clock; a
// RetryDelay of 0 counts as 1 ms.
//
// The handler runs inside the port's request and lets events run.  The
// window is application-modal, so no command of the main window starts
// meanwhile, and the port refuses any request made from an event while one
// is inside it.
#pragma once

#include <string>

#include "client/SessionCommands.h"
#include "engine/clientport/BaseClientPort.h"

namespace rv {

// The window side of the handler, given by the main window.
class IPortRetryHost {
public:
  virtual ~IPortRetryHost() = default;
  // The window is closing on its own (ForceClose): no more retries.
  virtual bool ForcedClose() const = 0;
  // The first retry: the cursor becomes the hourglass (the old one kept).
  virtual void BeginWait() = 0;
  // Retrying is over: the kept cursor back, the "Server Locked" window
  // hidden and what it covered shown again.
  virtual void EndWait() = 0;
  // The normal cursor while the window waits for the user.
  virtual void NormalCursor() = 0;
  // The "Server Locked" window: shown on the first report, covering the
  // progress window of an operation that showed one.
  virtual bool LockedShowing() const = 0;
  virtual void ReportLocked(int position, int max, const std::string& caption, const std::string& title) = 0;
  virtual bool LockedAborted() const = 0;
  virtual void HideLocked() = 0;
  virtual void ShowMessage(const TClientMessage& message) = 0;
  virtual void ForceClose() = 0;
  virtual void ProcessEvents() = 0;
};

struct TRetryLimits {
  int Short = 0;  // retries of the first 5 seconds
  int Long = 0;   // retries of 120 seconds
};
TRetryLimits RetryLimits(unsigned retryDelay);

// The handler for one call of the port's OnRetry (retryNumber -1: over).
void PortRetry(IPortRetryHost& host, unsigned retryDelay, int retryNumber, const std::string& retryInfo,
               bool& retryAgain);
// The port's OnRetry: port.OnRetry = PortRetryHandler(host).  The host
// outlives the port's requests.
TRVBaseClientPort::TRetryEvent PortRetryHandler(IPortRetryHost& host);

TClientMessage ServerNotRespondingMessage();

}  // namespace rv
