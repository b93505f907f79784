// The windows of the port's retry handler (client/PortRetry.h): the wait
// cursor, and the client's progress window captioned "Server Locked",
// application-modal while it counts the retries.  When the progress window
// was showing another operation, that display is saved and comes back once
// the server answers.
#pragma once

#include <functional>

#include "client/PortRetry.h"

namespace rv {

class TdlgClientProgress;

class TPortRetryWindows final : public IPortRetryHost {
public:
  struct TSession {
    std::function<bool()> ForcedClose;
    std::function<void()> ForceClose;
    // Shows a message; the client's message box when empty.
    std::function<void(const TClientMessage&)> ShowMessage;
    // Where the main window's progress routine reports: true the progress
    // window (while it shows "Server Locked"), false the status bar again.
    // May be empty.
    std::function<void(bool toProgressWindow)> RouteProgress;
  };
  TPortRetryWindows(TdlgClientProgress& progress, TSession session);
  ~TPortRetryWindows() override;

  bool ForcedClose() const override;
  void BeginWait() override;
  void EndWait() override;
  void NormalCursor() override;
  bool LockedShowing() const override;
  void ReportLocked(int position, int max, const std::string& caption, const std::string& title) override;
  bool LockedAborted() const override;
  void HideLocked() override;
  void ShowMessage(const TClientMessage& message) override;
  void ForceClose() override;
  void ProcessEvents() override;

private:
  void ShowLocked();
  void RouteProgress(bool toProgressWindow);

  TdlgClientProgress& progress_;
  TSession session_;
  bool waitCursor_ = false;
  bool savedOperation_ = false;
};

inline constexpr char kServerLockedCaption[] = "Server Locked";

}  // namespace rv
