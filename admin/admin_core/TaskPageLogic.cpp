/*
 * Carries the tasks page's requests to the administration port, words its titles and start
 * results, follows the running task by polling and runs the upgrade. The poll and the upgrade
 * reach the server only through TTaskRequests. Each poll sets the timer interval, and the next one
 * reads it back to tell whether a task was running before. The upgrade reads the task's values
 * once and builds both of its changes from that reading.
 */
#include "admin/admin_core/TaskPageLogic.h"

#include <stdexcept>

#include "core/codes/RequestCodes.h"
#include "core/settings/TaskParams.h"
#include "engine/clientport/AdminClientPort.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"

namespace rv {

namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Only blanks are trimmed, not tabs or line ends. Once a first non-blank exists the search for
  // the last one must succeed, so the length is at least 1.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void SendWithSite(TTaskRequests& server, const std::string& values, const std::string& schedule,
                  const std::string& site) {
  // Parses the given values afresh on each call, so the request that sets the site and the one
  // that empties it differ in nothing else.
  TTaskParamList params;
  params.LoadFromXML(values);
  params.SetString(kUpgradeSiteParam, site);
  server.ChangeInfo(kUpgradeTask, params.GetXML(false, false), schedule);
}

}  // namespace

std::string TPortTaskRequests::RunningTask(std::vector<std::string>& messages) {
  std::string name;
  port_.TasksGetRunning(name, &messages);
  return name;
}

void TPortTaskRequests::GetInfo(const std::string& task, std::string& descriptions, std::string& values,
                                std::string& schedule) {
  port_.TasksGetInfo(task, descriptions, values, schedule);
}

void TPortTaskRequests::ChangeInfo(const std::string& task, const std::string& values, const std::string& schedule) {
  port_.TasksChangeInfo(task, values, schedule);
}

int TPortTaskRequests::Start(const std::string& task) {
  std::string unused;
  return port_.TasksStart(task, unused);
}

void TPortTaskRequests::Cancel(const std::string& task) { port_.TasksCancel(task); }

std::string TaskPageDate(TDateTime when) { return FormatDateTime("mmm d, yyyy h:nn am/pm", when, TFormatSettings()); }

std::string TaskPageTitle(const std::string& task, TDateTime lastFired) {
  if (lastFired >= 1.0) return task + " - LastUpdated: " + TaskPageDate(lastFired);
  return task + " - Never run";
}

std::string TaskStartedTitle(const std::string& task, TDateTime now) {
  return task + " - Last Updated: " + TaskPageDate(now);
}

TTaskStartOutcome TaskStartOutcome(const std::string& task, int result) {
  if (result == RESULT_OK) return {true, false, task + " started on server."};
  // A delayed start sets neither flag: the title keeps its old time and the text shows as
  // information.
  if (result == RESULT_TASK_DELAYED) return {false, false, task + " has been delayed by another running task."};
  return {false, true, "Untrapped ERROR number " + std::to_string(result)};
}

void TTaskStatusPoll::Poll(TTaskRequests& server) noexcept {
  try {
    PollOnce(server);
  } catch (...) {
    // The poll runs on a timer behind whatever the administrator does; a
    // lost answer shows at the next tick, never as a message box.
  }
}

void TTaskStatusPoll::PollOnce(TTaskRequests& server) {
  std::vector<std::string> messages;
  const std::string running = server.RunningTask(messages);
  // Holds the last message while a task runs; the idle path below clears this panel again.
  SetStatus(0, messages.empty() ? std::string() : messages.back());
  const std::string shownLog = ShownLog ? ShownLog() : std::string();
  if (!running.empty()) {
    SetInterval(kRunningInterval);
    // CancelShownTask takes the leading blank off again: a running Update shows as " UPDATE" and
    // is cancelled as "UPDATE".
    panel_ = " " + UpperCase(running);
    SetStatus(1, panel_);
    if (!shownLog.empty() && SameText(shownLog, running) && RefreshLog) RefreshLog();
    return;
  }
  // The task ended since the last poll: its log gets its last lines once.
  if (Interval() == kRunningInterval && !shownLog.empty() && RefreshLog) RefreshLog();
  // Must come after the check above, which reads the old interval. Once it is 10000 instead of
  // 2500, later idle polls no longer refresh the log.
  SetInterval(kIdleInterval);
  panel_.clear();
  SetStatus(0, {});
  SetStatus(1, {});
}

bool CancelShownTask(TTaskRequests& server, const std::string& runningPanel) {
  const std::string name = Trimmed(runningPanel);
  if (name.empty()) return false;
  server.Cancel(name);
  return true;
}

bool IsWebAddress(const std::string& site) {
  const std::string lower = LowerCase(site);
  for (const char* scheme : {"http://", "https://"}) {
    const std::string s = scheme;
    if (lower.rfind(s, 0) == 0 && lower.size() > s.size() && lower[s.size()] != '/' &&
        site.find_first_of(" \t\r\n") == std::string::npos)
      return true;
  }
  return false;
}

void UpgradeVersion(TTaskRequests& server, const std::string& site, const std::function<void()>& run) {
  if (!IsWebAddress(site)) throw std::runtime_error("The upgrade site \"" + site + "\" is no http or https address.");
  std::string descriptions, values, schedule;
  server.GetInfo(kUpgradeTask, descriptions, values, schedule);
  // The first change stands inside the try, so the site is emptied even when that request raises.
  // A failure of GetInfo above needs no reset, as nothing was changed yet.
  try {
    SendWithSite(server, values, schedule, site);
    run();
  } catch (...) {
    SendWithSite(server, values, schedule, "");
    throw;
  }
  SendWithSite(server, values, schedule, "");
}

}  // namespace rv
