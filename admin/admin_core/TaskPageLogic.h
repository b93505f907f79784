// The tasks page's plain steps: its title bar, the outcome of a manual
// start, the status poll and the upgrade of the Update task.  The server
// is reached through TTaskRequests so the sequences run against a
// scripted server as well as the administration port.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/text/DateTime.h"

namespace rv {

class TRVAdminClientPort;

// The task requests the page sends (1090-1096); each raises for a failed
// reply as the port does.
class TTaskRequests {
public:
  virtual ~TTaskRequests() = default;
  virtual std::string RunningTask(std::vector<std::string>& messages) = 0;       // 1090
  virtual void GetInfo(const std::string& task, std::string& descriptions, std::string& values,
                       std::string& schedule) = 0;                                // 1091
  virtual void ChangeInfo(const std::string& task, const std::string& values,
                          const std::string& schedule) = 0;                       // 1092
  virtual int Start(const std::string& task) = 0;                                 // 1093
  virtual void Cancel(const std::string& task) = 0;                               // 1096
};

// The administration port's requests.
class TPortTaskRequests : public TTaskRequests {
public:
  explicit TPortTaskRequests(TRVAdminClientPort& port) : port_(port) {}
  std::string RunningTask(std::vector<std::string>& messages) override;
  void GetInfo(const std::string& task, std::string& descriptions, std::string& values,
               std::string& schedule) override;
  void ChangeInfo(const std::string& task, const std::string& values, const std::string& schedule) override;
  int Start(const std::string& task) override;
  void Cancel(const std::string& task) override;

private:
  TRVAdminClientPort& port_;
};

// "MMM d, yyyy h:nn am/pm" in English whatever the user's locale.
std::string TaskPageDate(TDateTime when);
// On loading: "<task> - LastUpdated: <date>" once the schedule has fired
// (LastFired at least 1.0), else "<task> - Never run".
std::string TaskPageTitle(const std::string& task, TDateTime lastFired);
// After a manual start: "<task> - Last Updated: <now>".
std::string TaskStartedTitle(const std::string& task, TDateTime now);

struct TTaskStartOutcome {
  bool Started = false;  // the title bar shows the start time
  bool Error = false;    // shown as an error, else as information
  std::string Text;
};
// What a manual start's result code tells the administrator.
TTaskStartOutcome TaskStartOutcome(const std::string& task, int result);

inline constexpr const char* kTaskCancellingText = "Task is in the process of cancelling.";

// The status poll.  The window gives it the timer's interval, the status
// bar and the log page; every failure of a poll is swallowed.
class TTaskStatusPoll {
public:
  static constexpr int kLogOnInterval = 5000;
  static constexpr int kRunningInterval = 2500;
  static constexpr int kIdleInterval = 10000;

  std::function<void(int ms)> SetInterval;
  std::function<int()> Interval;
  std::function<void(int panel, const std::string& text)> SetStatus;
  // The name of the log the log page shows, "" when it is not showing.
  std::function<std::string()> ShownLog;
  std::function<void()> RefreshLog;

  void Poll(TTaskRequests& server) noexcept;

  // The running task's name as the status bar shows it (" NAME"), "" when
  // none runs: the cancel item is enabled only then.
  const std::string& RunningPanel() const { return panel_; }

private:
  void PollOnce(TTaskRequests& server);
  std::string panel_;
};

// Cancel Task: 1096 with the status bar's name trimmed.  False when no task
// is shown as running.
bool CancelShownTask(TTaskRequests& server, const std::string& runningPanel);

// The upgrade of the Update task: AltUpdateSite set to site, the task run
// once through run, and AltUpdateSite emptied again, also when the change
// or the run fails (the failure then propagates after the reset).  site
// must be an http or https address: any other raises before 1092.
inline constexpr const char* kUpgradeTask = "Update";
inline constexpr const char* kUpgradeSiteParam = "AltUpdateSite";
void UpgradeVersion(TTaskRequests& server, const std::string& site, const std::function<void()>& run);
// True for "http://..." or "https://..." with a host.
bool IsWebAddress(const std::string& site);

}  // namespace rv
