// The server's task objects and the operations on them: the task manager,
// one schedule and one log per task, starting a task (by request or when
// its schedule is due), its reports and its end, and the task requests
// 1089-1096.  Everything here runs on the main thread.  The objects exist
// from InitTasks to ShutDownTasks (each start and stop of the system).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream/Stream.h"
#include "server/base/MainLoop.h"
#include "server/base/ServerLog.h"
#include "server/tasks/TaskManager.h"
#include "engine/tasklib/TaskTimer.h"

namespace rv {

// What the task objects need of the rest of the server.
struct TRVServerTasksHost {
  std::string ProgramsDir, BinDir, PluginsDir, ServerLogsDir;
  std::string PublicKeyFile;                             // vouches for staged plug-ins
  std::function<void(const std::string&)> Message;      // the server's message routine
  std::function<void(const std::string&)> Trace;        // the debug trace
  std::function<bool(TMemoryStream& reply)> UpdateUsers;  // request 1088; false unless answered 2000
  std::function<void()> RebootWhenIdle;                 // a task replaced program files
  std::string AccountToken;  // the built-in account's per-run log-on token: the Password parameter
  std::function<int()> ListenPort;  // the port the server listens on: the Port parameter
  TRVServerLog* ServerLog = nullptr;                    // "Server Log" of 1094 and 1095
};

class TRVServerTasks {
public:
  TRVServerTasks(TRVMainLoop& loop, TRVServerTasksHost host);
  ~TRVServerTasks();

  void InitTasks();
  // Cancels and waits for a running task (no completion is reported).
  void ShutDownTasks();
  bool Active() const { return manager_ != nullptr; }

  // 2000 started, 2019 delayed by a running task, 3047 unknown.
  int StartTask(const std::string& name);
  // One of the task requests; raises while the task objects do not exist
  // (all but 1090), which the connection answers 3001.
  int HandleRequest(std::uint16_t code, TStream& request, TMemoryStream& reply);

  // Every schedule whose check is due, with the current local time.
  void CheckTimers(double now);
  bool TaskRunning() const { return manager_ && !manager_->RunningTask().empty(); }
  TTaskManager* Manager() { return manager_.get(); }
  TNorvTaskTimer* FindTimer(const std::string& taskName);
  const std::vector<std::string>& RunningTaskLog() const { return runningTaskLog_; }

private:
  struct TTimerSlot {
    std::unique_ptr<TNorvTaskTimer> Timer;
    std::chrono::steady_clock::time_point NextCheck;
  };
  void TaskLog(std::int32_t pos, std::int32_t max, const std::string& msg, std::uint8_t kind);
  void TaskCompleted(const std::string& taskName, std::int32_t result);
  void TaskFired(TNorvTaskTimer& timer, bool& reset);
  std::string ComposeParams(int index, TTaskPriority& priority);
  TRVServerLog* FindLog(const std::string& name);
  void SaveTimer(const TNorvTaskTimer& timer);
  void Message(const std::string& msg) {
    if (host_.Message) host_.Message(msg);
  }

  TRVMainLoop& loop_;
  TRVServerTasksHost host_;
  std::unique_ptr<TTaskManager> manager_;
  std::vector<TTimerSlot> timers_;
  std::unique_ptr<TRVServerLogList> taskLogs_;
  std::vector<std::string> runningTaskLog_;
  bool inChecks_ = false;
  bool rebuildAfterChecks_ = false;
};

// A task name may name a log file and a settings folder: one path component
// with no control characters.
bool IsUsableTaskName(const std::string& name);

}  // namespace rv
