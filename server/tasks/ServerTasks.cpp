// The task operations of the server and the task requests.  A secret
// parameter's value never leaves the server (1091 answers it empty, and an
// empty one in 1092 keeps what is stored), and no parameter value is traced.
#include "server/tasks/ServerTasks.h"

#include <cctype>

#include "core/codes/RequestCodes.h"
#include "core/data/ServerAccount.h"
#include "core/data/VersionInfo.h"
#include "core/settings/FolderRegistry.h"
#include "core/settings/Prefs.h"
#include "core/settings/TaskParams.h"
#include "engine/protocol/TaskBodies.h"
#include "engine/tasklib/TaskLibrary.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/text/PathGuard.h"
#include "platform/win/VersionStamp.h"

namespace rv {

namespace {

// How often the schedules are looked at; each checks on its own interval.
constexpr auto kTimerTick = std::chrono::seconds(1);

// A parameter counts as secret by its own flag or by its name, so one that a plug-in left
// unflagged can still be protected.
bool IsSecret(const TTaskParam& p) { return p.Secret || LooksLikeSecret(p.Name); }

// The plug-in's own parameters with the stored values, as a list.
TTaskParamList StoredParams(const std::string& description, const std::string& pluginsDir) {
  // The description must be loaded first: it defines the parameters that the stored values are
  // then laid over.
  TTaskParamList list;
  list.LoadFromXML(description);
  list.LoadValues(pluginsDir);
  return list;
}

// "5.2 (Build 17)" from the plug-in's version stamp.
std::string PluginVersionText(const std::string& file) {
  const auto v = ReadVersionStamp(file);
  if (!v) return "0.0 (Build 0)";
  return std::to_string(v->Major) + "." + std::to_string(v->Minor) + " (Build " + std::to_string(v->Build) + ")";
}

}  // namespace

// A task name becomes part of the log's file path in InitTasks, so it must be a single path
// component. StartTask applies the same test to names it is asked for.
bool IsUsableTaskName(const std::string& name) { return IsOnePathComponent(name); }

TRVServerTasks::TRVServerTasks(TRVMainLoop& loop, TRVServerTasksHost host) : loop_(loop), host_(std::move(host)) {
  // The tick is registered once and goes on while the tasks are shut down; CheckTimers returns at
  // once when there are no timers.
  loop_.EnableTimer(loop_.AddTimer(kTimerTick, [this] { CheckTimers(Now()); }), true);
}

TRVServerTasks::~TRVServerTasks() { ShutDownTasks(); }

// Builds the manager, the logs and one timer slot for each task name it accepts. It appends to
// timers_ without clearing it, so a rebuild must call ShutDownTasks first.
void TRVServerTasks::InitTasks() {
  Message("Init Tasks");
  manager_ = std::make_unique<TTaskManager>(loop_, host_.PublicKeyFile, host_.Trace);
  taskLogs_ = std::make_unique<TRVServerLogList>();
  manager_->OnTaskLog = [this](std::int32_t pos, std::int32_t max, const std::string& msg, std::uint8_t kind) {
    TaskLog(pos, max, msg, kind);
  };
  manager_->OnTaskComplete = [this](const std::string& task, std::int32_t result) { TaskCompleted(task, result); };
  manager_->SetProgramsDir(host_.ProgramsDir, host_.BinDir);
  TNorvRegFolder folder;
  folder.SetRootFolder(host_.PluginsDir);
  for (int i = 0; i < manager_->TaskCount(); ++i) {
    const std::string name = manager_->GetTaskName(i);
    if (!IsUsableTaskName(name)) {
      Message("WARNING! Task name refused: " + manager_->GetTaskFileName(i));
      // A refused task gets neither timer nor log, and the requests that look up a timer then
      // answer ERROR_NONEXISTENT_TASK for it.
      continue;
    }
    // Of two plug-ins with one task name, the first found serves.
    if (FindTimer(name)) continue;
    Message("...Init " + name);
    auto timer = std::make_unique<TNorvTaskTimer>();
    timer->TaskName = name;
    try {
      // A task with a stored schedule takes it over, and the enabled state is applied after the
      // fields are loaded. A task seen for the first time has its described parameters and a fresh
      // schedule written out, so the next start finds them.
      if (timer->ExistsInRegFolder(folder)) {
        const bool enabled = timer->LoadFromRegFolder(folder);
        timer->SetEnabled(enabled);
      } else {
        TTaskParamList params;
        params.LoadFromXML(manager_->GetParameterDescriptions(i));
        params.SaveValues(host_.PluginsDir);
        timer->SaveToRegFolder(folder);
      }
    } catch (const std::exception& e) {
      // The failure is only reported: the slot and the log are still added below, so the task can
      // be started by hand.
      Message("WARNING! The schedule of " + name + " could not be read: " + e.what());
    }
    // The first check is due at once; CheckTimers then spaces later ones by the timer's own
    // interval.
    timers_.push_back({std::move(timer), std::chrono::steady_clock::now()});
    taskLogs_->AddLog(name, host_.ServerLogsDir + name + ".log");
  }
}

void TRVServerTasks::ShutDownTasks() {
  // Makes a repeated call silent, such as the destructor's after an explicit shutdown.
  if (!manager_ && timers_.empty() && !taskLogs_) return;
  Message("Stopping Tasks");
  // This pass only reports the timers, last one first; they are freed together by the clear below.
  for (auto it = timers_.rbegin(); it != timers_.rend(); ++it) {
    Message("Deleting TaskTimer: " + it->Timer->TaskName);
    if (host_.Trace) host_.Trace("Freeing TaskTimer: " + it->Timer->TaskName);
  }
  if (!timers_.empty()) Message("Freeing TaskTimer");
  timers_.clear();
  if (manager_) {
    Message("Freeing TaskMgr");
    manager_.reset();
  }
  if (taskLogs_) {
    Message("Freeing TaskLogs");
    taskLogs_.reset();
  }
  if (host_.Trace) host_.Trace("ShutDownTasks Done");
}

// Names match without regard to case. The pointer stays good while timers_ grows, since each slot
// owns its timer through a pointer, but not past ShutDownTasks.
TNorvTaskTimer* TRVServerTasks::FindTimer(const std::string& taskName) {
  for (TTimerSlot& slot : timers_)
    if (SameText(slot.Timer->TaskName, taskName)) return slot.Timer.get();
  return nullptr;
}

// Answers null when the logs are shut down or none has this name, so callers must test it. The
// result must not be kept across ShutDownTasks, which frees the logs.
TRVServerLog* TRVServerTasks::FindLog(const std::string& name) {
  if (!taskLogs_) return nullptr;
  const int i = taskLogs_->IndexOfLog(name);
  return i < 0 ? nullptr : &taskLogs_->GetLog(i);
}

void TRVServerTasks::SaveTimer(const TNorvTaskTimer& timer) {
  TNorvRegFolder folder;
  folder.SetRootFolder(host_.PluginsDir);
  timer.SaveToRegFolder(folder);
}

// Builds the parameter XML handed to a task and gives its priority back through the reference. The
// order of the steps decides which values win: Priority is added before LoadValues so that a
// stored choice can replace the default of 1, while the server's own values are added after it so
// that stored ones do not replace them. The index must be a valid one of the manager.
std::string TRVServerTasks::ComposeParams(int index, TTaskPriority& priority) {
  TTaskParamList params;
  params.LoadFromXML(manager_->GetParameterDescriptions(index));
  params.AddParam("Priority", "1", tptEnum, true, {}, {}, "Normal;Lower;Lowest;Idle");
  params.LoadValues(host_.PluginsDir);
  params.AddParam("ServerName", "localhost", tptString, false);
  // Tasks that log on to this server (XML Import) reach it on its own port.
  if (host_.ListenPort) params.AddParam("Port", std::to_string(host_.ListenPort()), tptInteger, false);
  params.AddParam("UserName", kServerAccountName, tptString, false);
  params.AddParam("Password", host_.AccountToken, tptString, false).Secret = true;
  params.AddParam("ShowProgress", "False", tptBoolean, false);
  params.AddParam("AppType", RVVersionInfo().AppType, tptString, false);
  params.AddParam("FTPUserName", RVVersionInfo().UpdateUserName, tptString, false);
  params.AddParam("FTPPassword", RVVersionInfo().UpdatePassword, tptString, false).Secret = true;
  TTaskParam& userMem = params.AddParam("UserMem", "", tptBinary, false);
  TMemoryStream users;
  try {
    // UpdateUsers may be unset, answer false or throw; in each case UserMem stays empty and the
    // task still starts.
    if (host_.UpdateUsers && host_.UpdateUsers(users)) userMem.SetValueFromStream(users);
  } catch (const std::exception&) {
    // Errors of this request are ignored: the task runs without the list.
  }
  const int number = params.GetInt("Priority", 1);
  if (host_.Trace) host_.Trace(std::to_string(number) + " - " + params.GetString("Priority", ""));
  priority = TaskPriorityFromNumber(number);
  // Priority is for the manager and not for the task, so the list is copied without it. AddParam
  // takes no secret flag, so the flag is carried over separately, as are the list's name and
  // version.
  TTaskParamList sent;
  for (int i = 0; i < params.Count(); ++i) {
    const TTaskParam& p = params.GetParam(i);
    if (SameText(p.Name, "Priority")) continue;
    sent.AddParam(p.Name, p.Value, p.ParamType, p.SaveValue, p.CompName, p.CompProp, p.GetEnumsText()).Secret = p.Secret;
  }
  sent.Name = params.Name;
  sent.Version = params.Version;
  return sent.GetXML(false, false);
}

// Answers RESULT_OK only when the manager has taken the task. RESULT_TASK_DELAYED means another
// task is in the way; nothing is queued here, so the caller has to ask again.
int TRVServerTasks::StartTask(const std::string& name) {
  if (!manager_) return ERROR_NONEXISTENT_TASK;
  if (TaskRunning()) {
    Message("Task Delayed: " + UpperCase(name) + " by running task: " + UpperCase(manager_->RunningTask()));
    return RESULT_TASK_DELAYED;
  }
  if (TRVPrefs* prefs = RVPrefs()) prefs->ServerPrefs.Load();
  manager_->Refresh();
  // An unusable name gets no index and skips the rebuild below, so it cannot make the server
  // reload its tasks.
  int index = IsUsableTaskName(name) ? manager_->IndexOfTask(name) : -1;
  if (index < 0 && IsUsableTaskName(name)) {
    std::string names = "Enumerating Tasks: ";
    for (int i = 0; i < manager_->TaskCount(); ++i) names += manager_->GetTaskName(i) + "  ";
    Message(names);
    // CheckTimers is walking timers_ at this point, and a rebuild would destroy the timer being
    // checked. The rebuild is put off and this start fails with ERROR_NONEXISTENT_TASK.
    if (inChecks_) {
      // The timer that asked is still in its check: rebuild once it returns.
      rebuildAfterChecks_ = true;
    } else {
      ShutDownTasks();
      InitTasks();
      index = manager_->IndexOfTask(name);
    }
  }
  if (index < 0) {
    Message("WARNING! Cannot find task: " + name);
    return ERROR_NONEXISTENT_TASK;
  }
  TTaskPriority priority = TTaskPriority::Lower;
  const std::string params = ComposeParams(index, priority);
  // Cleared at the start and not at completion, so the lines collected belong to one run.
  runningTaskLog_.clear();
  const std::string prefs = RVPrefs() ? RVPrefs()->GetXMLText() : std::string();
  if (manager_->RunTask(index, params, priority, prefs) != 0) {
    Message("Task Delayed: " + UpperCase(name) + " by running task: " + manager_->RunningTask());
    return RESULT_TASK_DELAYED;
  }
  Message("Task Started: " + UpperCase(name) + " vers. " + PluginVersionText(manager_->GetTaskFileName(index)));
  return RESULT_OK;
}

void TRVServerTasks::TaskLog(std::int32_t pos, std::int32_t max, const std::string& msg, std::uint8_t kind) {
  // A position or maximum of -1 means there is no progress to show. With 3 and 10, "Reading"
  // becomes "3/10 - Reading"; with -1 for either it stays "Reading".
  const std::string line = (pos != -1 && max != -1) ? std::to_string(pos) + "/" + std::to_string(max) + " - " + msg : msg;
  const std::string task = manager_ ? manager_->RunningTask() : std::string();
  TRVServerLog* log = FindLog(task);
  if (!log) {
    Message("WARNING! Cannot find Task Log for " + task);
    return;
  }
  const bool debug = RVPrefs() && RVPrefs()->ServerPrefs.IncludeDebugInfoInLogs;
  // Lines and errors are kept whatever the preferences say, debug lines only when the preference
  // asks for them. A kind with none of these bits is dropped. What is kept goes both to the task's
  // log and to the list that REQUEST_TASKS_GETRUNNING answers.
  if ((kind & (RV_TASK_LOG_LINE | RV_TASK_ERROR)) || ((kind & RV_TASK_DEBUG) && debug)) {
    log->Append(line);
    runningTaskLog_.push_back(line);
  }
}

void TRVServerTasks::TaskCompleted(const std::string& taskName, std::int32_t result) {
  Message("Task Completed: " + taskName + " - " + std::to_string(result));
  if (TRVServerLog* log = FindLog(taskName)) log->Append("Completed: (" + std::to_string(result) + ")");
  if (result == RV_TASK_REPLACED_PROGRAMS) {
    // Running is switched off before the reboot is asked for, so it is already off when the host
    // acts.
    manager_->AllowRun = false;
    if (host_.RebootWhenIdle) host_.RebootWhenIdle();
  }
}

void TRVServerTasks::TaskFired(TNorvTaskTimer& timer, bool& reset) {
  const int result = StartTask(timer.TaskName);
  // Only an accepted start resets the schedule. After a delayed or unknown task the flag is false,
  // and CheckTimers does not store the timer.
  reset = result == RESULT_OK;
  // The check sets LastFired; it is stored once the check returns.
}

// Two clocks are used: the schedule is compared with the given time, while the spacing of checks
// follows the steady clock, which a change of the system time does not move.
void TRVServerTasks::CheckTimers(double now) {
  if (timers_.empty()) return;
  const auto steadyNow = std::chrono::steady_clock::now();
  inChecks_ = true;
  for (TTimerSlot& slot : timers_) {
    TNorvTaskTimer& timer = *slot.Timer;
    if (!timer.Enabled() || slot.NextCheck > steadyNow) continue;
    // Set before the check, so a schedule that throws also waits its full interval. An interval of
    // 60000 puts the next check 60 seconds after this tick.
    slot.NextCheck = steadyNow + std::chrono::milliseconds(timer.CheckInterval());
    bool accepted = false;
    try {
      timer.Check(now, [&](TNorvTaskTimer& t, bool& reset) {
        TaskFired(t, reset);
        accepted = reset;
      });
      if (accepted) SaveTimer(timer);
    } catch (const std::exception& e) {
      // Caught for each timer, so one broken schedule does not keep the others from being checked.
      Message("WARNING! The schedule of " + timer.TaskName + " failed: " + e.what());
    }
  }
  inChecks_ = false;
  // The loop is over, so the timers may now be destroyed. One rebuild serves however many starts
  // asked for it.
  if (rebuildAfterChecks_) {
    rebuildAfterChecks_ = false;
    ShutDownTasks();
    InitTasks();
  }
}

// Reads the request's body, writes the reply and answers a result code. When
// ERROR_NONEXISTENT_TASK is answered, no reply body has been written. A code that is not a task
// request throws, as does any but REQUEST_TASKS_GETRUNNING while there is no manager.
int TRVServerTasks::HandleRequest(std::uint16_t code, TStream& request, TMemoryStream& reply) {
  if (code == REQUEST_TASKS_GETRUNNING) {
    // The only task request that works while the system is stopped; with
    // no task running it answers before it reads.
    if (!manager_ || manager_->RunningTask().empty()) {
      WriteBody(reply, TTasksGetRunningReply{});
      return RESULT_OK;
    }
    TTasksGetRunningRequest asked;
    ReadBody(request, asked);
    WriteBody(reply, TTasksGetRunningReply{
                         .Task = manager_->RunningTask(), .WithLog = asked.IncludeLog, .Log = runningTaskLog_});
    return RESULT_OK;
  }
  if (!manager_) throw std::runtime_error("The system is stopped: its tasks are not available");
  switch (code) {
    case REQUEST_TASKS_GETAVAILABLE: {
      TTasksGetAvailableReply answer;
      for (int i = 0; i < manager_->TaskCount(); ++i) answer.Names.push_back(manager_->GetTaskName(i));
      WriteBody(reply, answer);
      return RESULT_OK;
    }
    case REQUEST_TASKS_GETINFO: {
      TTasksGetInfoRequest asked;
      ReadBody(request, asked);
      const int index = manager_->IndexOfTask(asked.Task);
      TNorvTaskTimer* timer = index < 0 ? nullptr : FindTimer(manager_->GetTaskName(index));
      if (!timer) return ERROR_NONEXISTENT_TASK;
      const std::string description = manager_->GetParameterDescriptions(index);
      TTaskParamList values = StoredParams(description, host_.PluginsDir);
      // Blanks the values in this local list only; the stored ones stay as they are.
      for (int i = 0; i < values.Count(); ++i)
        if (IsSecret(values.GetParam(i))) values.GetParam(i).Value.clear();
      WriteBody(reply, TTasksGetInfoReply{
                           .Description = description, .Params = values.GetXML(false, false), .Timer = timer->GetXMLText()});
      return RESULT_OK;
    }
    case REQUEST_TASKS_CHANGEINFO: {
      TTasksChangeInfoRequest change;
      ReadBody(request, change);
      const int index = manager_->IndexOfTask(change.Task);
      TNorvTaskTimer* timer = index < 0 ? nullptr : FindTimer(manager_->GetTaskName(index));
      if (!timer) return ERROR_NONEXISTENT_TASK;
      // Both texts are read in full before anything is stored.
      TTaskParamList values;
      values.LoadFromXML(change.Params);
      // The new schedule is read into a copy, so text that cannot be read leaves the working timer
      // unchanged.
      TNorvTaskTimer changed = *timer;
      std::string warning;
      const bool enabled = changed.LoadFromXMLText(change.Timer, &warning);
      if (!warning.empty()) Message("WARNING! " + changed.TaskName + ": LastFired: " + warning);
      // The schedule stays the task's, and the time of its last firing is
      // the server's to keep.
      changed.TaskName = timer->TaskName;
      changed.LastFired = timer->LastFired;
      changed.SetEnabled(enabled);
      const TTaskParamList stored = StoredParams(manager_->GetParameterDescriptions(index), host_.PluginsDir);
      for (int i = 0; i < values.Count(); ++i) {
        TTaskParam& p = values.GetParam(i);
        const TTaskParam* known = stored.Find(p.Name);
        // The stored definition decides what is secret, so a client cannot drop the flag by
        // leaving it out.
        if (known && IsSecret(*known)) p.Secret = true;
        // With "abc" stored, an empty value keeps "abc" and "xyz" replaces it. A known secret
        // therefore cannot be emptied through this request.
        if (IsSecret(p) && p.Value.empty() && known) p.Value = known->Value;
      }
      if (values.Name.empty()) values.Name = stored.Name;
      values.SaveValues(host_.PluginsDir);
      *timer = changed;
      SaveTimer(*timer);
      return RESULT_OK;
    }
    case REQUEST_TASKS_START: {
      TTasksStartRequest start;
      ReadBody(request, start);
      const std::string& name = start.Task;
      const int result = StartTask(name);
      if (result == RESULT_OK) {
        // Looked up after StartTask, which may have rebuilt every timer; a pointer taken earlier
        // could be dangling.
        if (TNorvTaskTimer* timer = FindTimer(name)) {
          // A start by hand counts as a firing, so LastFired is set before the next one is worked
          // out.
          timer->LastFired = Now();
          // A timer left off for a schedule that cannot fire still lets its
          // task be started by hand; the start is not undone for it.
          try {
            timer->CalcNextFire();
            SaveTimer(*timer);
          } catch (const std::exception& e) {
            Message("WARNING! The schedule of " + timer->TaskName + " has no next firing: " + e.what());
          }
        }
      }
      return result;
    }
    case REQUEST_TASKS_GETLOG:
    case REQUEST_TASKS_CLEARLOG: {
      // Both requests have the one form.
      TTasksGetLogRequest asked;
      ReadBody(request, asked);
      const std::string& name = asked.Task;
      // "Server Log" is a reserved name, matched in any case, that stands for the server's own log
      // and not a task's.
      TRVServerLog* log = SameText(name, "Server Log") ? host_.ServerLog : FindLog(name);
      if (!log) return ERROR_NONEXISTENT_TASK;
      if (code == REQUEST_TASKS_GETLOG)
        WriteBody(reply, TTasksGetLogReply{.Log = log->ReadAll()});
      else
        log->Clear();
      return RESULT_OK;
    }
    case REQUEST_TASKS_CANCEL: {
      TTasksCancelRequest cancel;
      ReadBody(request, cancel);
      std::string name = cancel.Task;
      const auto first = name.find_first_not_of(' ');
      // Trims spaces at both ends: for "  Backup " the first letter is at 2 and the last at 7, so
      // 7 - 2 + 1 = 6 characters are taken. A name of spaces alone becomes empty.
      name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
      // The test for an empty name matters because RunningTask is empty when nothing runs, and the
      // two would match. Any other name is answered with RESULT_OK and cancels nothing.
      if (!name.empty() && SameText(name, manager_->RunningTask())) {
        // Logged before the cancel, because TaskLog finds its log through the running task's name.
        TaskLog(-1, -1, name + " cancel requested.", RV_TASK_LOG_LINE | RV_TASK_PROGRESS);
        manager_->Cancel();
      }
      return RESULT_OK;
    }
    default:
      throw std::runtime_error("Not a task request");
  }
}

}  // namespace rv
