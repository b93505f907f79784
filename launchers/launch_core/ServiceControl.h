// The server's service as the bootstrap sees it: its state, and starting
// and stopping it.  The service manager is systemd, reached through
// systemctl (the user's manager with --user).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

// In this order: later states mean the service exists.
enum class TNorvServiceState {
  srvUnknown,
  srvNotFound,
  srvQueryError,
  srvStopped,
  srvStarting,
  srvStopping,
  srvRunning,
  srvContinueing,
  srvPausing,
  srvPaused,
};

// The state's name; "????" for a value outside the enumeration.
std::string Norv_ServiceStateToStr(TNorvServiceState state);

// The state number a service status reports: 1 stopped, 2 start pending,
// 3 stop pending, 4 running, 5 continue pending, 6 pause pending, 7 paused;
// 0 for a state that no service reports.
int ServiceStateNumber(TNorvServiceState state);

// The state from `systemctl show <unit> -p LoadState,ActiveState`:
// launched false (no systemctl) or output that says there is no bus gives
// srvUnknown; LoadState not-found srvNotFound; a failed query or an
// ActiveState it does not know srvQueryError.
TNorvServiceState ServiceStateFromShow(bool launched, int exitStatus, std::string_view output);

class TServiceControl {
public:
  virtual ~TServiceControl() = default;
  virtual TNorvServiceState Norv_ServiceGetState() = 0;
  // True when the service ends up running.
  virtual bool Norv_ServiceStart() = 0;
  // 0 when the service ends up stopped, else -1.
  virtual int Norv_ServiceStop() = 0;
};

// The command systemctl runs: launched false when it could not be started;
// else its exit status and what it wrote (standard output and error).
struct TCommandResult {
  bool Launched = false;
  int ExitStatus = -1;
  std::string Output;
};
TCommandResult RunCommand(const std::vector<std::string>& arguments);

// TServiceControl over systemctl (from PATH) for one unit.  debug receives
// the stop's progress lines.
class TSystemctlServiceControl : public TServiceControl {
public:
  TSystemctlServiceControl(std::string service, bool userManager, std::function<void(const std::string&)> debug);

  TNorvServiceState Norv_ServiceGetState() override;
  bool Norv_ServiceStart() override;
  int Norv_ServiceStop() override;

private:
  TCommandResult Systemctl(const std::vector<std::string>& words) const;

  std::string service_;
  bool userManager_;
  std::function<void(const std::string&)> debug_;
};

}  // namespace rv
