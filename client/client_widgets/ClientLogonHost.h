// TClientLogonHost: what the main window gives the log-on: the current
// user, the event log's boot line, the debug switches of its groups and
// menu, ForceClose and the "Update from Internet" command, which the
// window's session runs (BindUpdateCommand); unbound, the reminder's
// "Update" does nothing.
#pragma once

#include <functional>

#include "client/LogonController.h"

namespace rv {

class TClientMainWindow;
class TMainWindowSession;

class TClientLogonHost : public TLogonHost {
public:
  explicit TClientLogonHost(TClientMainWindow& window) : window_(window) {}

  TRVUserDef& CurrentUser() override { return user_; }
  void LoggedOn(const std::string& userName) override;
  void ApplyDebugMode(bool on) override;
  void ForceClose() override;
  bool UpdateFromInternet() override;

  // Runs the update; false when the program is ending afterwards.
  std::function<bool()> RunUpdateFromInternet;
  // RunUpdateFromInternet as the window's session runs the command.
  void BindUpdateCommand(TMainWindowSession& shell);
  bool ForceClosed() const { return forceClosed_; }

private:
  TClientMainWindow& window_;
  TRVUserDef user_;
  bool forceClosed_ = false;
};

}  // namespace rv
