/*
 * Carries the log-on's results into the main window: the user name into the event log, the debug
 * switch into the action groups, and a forced close into the window itself. The forced-close flag
 * is kept because the update's answer depends on it.
 */
#include "client/client_widgets/ClientLogonHost.h"

#include "client/ClientMenuLayout.h"
#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/MainWindowSession.h"
#include "platform/win/TraceSink.h"

namespace rv {

void TClientLogonHost::LoggedOn(const std::string& userName) {
  TClientLogEvents& log = window_.Session().EventLog;
  log.UserName = userName;
  // The name is set before Load, and the boot line is added to the log after it.
  log.Load();
  log.Add("***** BOOTED ***** Client Log In Success", lkProcess);
}

void TClientLogonHost::ApplyDebugMode(bool on) {
  TRvUIGroupManager& groups = window_.Actions().Groups();
  groups.SetGroupEnabled("DebugMode", on);
  groups.SetGroupVisible("DebugMode", on);
  groups.SetMenuVisible(kDebugMenuName, on);
}

void TClientLogonHost::ForceClose() {
  forceClosed_ = true;
  window_.close();
}

void TClientLogonHost::BindUpdateCommand(TMainWindowSession& shell) {
  RunUpdateFromInternet = [&shell] {
    shell.UpdateFromInternet();
    return !shell.ForcedClose();
  };
}

bool TClientLogonHost::UpdateFromInternet() {
  if (!RunUpdateFromInternet) {
    TraceWrite("Update from Internet is not bound in this program");
    return true;
  }
  // The flag is read after the update has run, so a ForceClose during the update also gives false.
  return RunUpdateFromInternet() && !forceClosed_;
}

}  // namespace rv
