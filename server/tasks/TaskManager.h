// The server's task plug-ins: taking newer signed plug-ins from the staging
// folder, the task list, and running one task at a time on a task thread.
// The manager lives on the main thread; the task thread reaches it only by
// handing work to the main loop (reports, "may I go on?", its end).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/base/MainLoop.h"

namespace rv {

// 0 normal, 1 lower, 2 lowest, 3 idle; other values normal.
enum class TTaskPriority { Normal = 0, Lower = 1, Lowest = 2, Idle = 3 };
TTaskPriority TaskPriorityFromNumber(int value);

class TTaskManager {
public:
  using TTaskLogEvent = std::function<void(std::int32_t pos, std::int32_t max, const std::string& msg, std::uint8_t kind)>;
  using TTaskCompleteEvent = std::function<void(const std::string& taskName, std::int32_t result)>;
  using TTrace = std::function<void(const std::string& line)>;

  // publicKeyFile names the key that vouches for staged plug-ins.
  TTaskManager(TRVMainLoop& loop, std::string publicKeyFile, TTrace trace = {});
  // Asks a running task to stop and waits for it, serving its calls to the
  // main thread meanwhile; no completion is reported for it.
  ~TTaskManager();
  TTaskManager(const TTaskManager&) = delete;
  TTaskManager& operator=(const TTaskManager&) = delete;

  // Both folders with a trailing "/"; then Refresh.
  void SetProgramsDir(const std::string& programsDir, const std::string& binDir);
  // Takes newer plug-ins from the staging folder (only those its signed
  // list holds) and rebuilds the task list from the programs folder.
  void Refresh();

  int TaskCount() const { return static_cast<int>(TaskList_.size()); }
  std::string GetTaskName(int index) const;      // the text before the first "="
  std::string GetTaskFileName(int index) const;  // the text after it
  int IndexOfTask(const std::string& name) const;  // ignoring case; -1 when none
  const std::vector<std::string>& TaskList() const { return TaskList_; }
  // Loads the task's plug-in for a moment and asks it.
  std::string GetParameterDescriptions(int index) const;

  // 0 started, -1 another task runs, -2 no task may run (after a -3).
  int RunTask(int index, const std::string& params, TTaskPriority priority, const std::string& prefs);
  void Cancel() { Continue_ = false; }
  const std::string& RunningTask() const { return RunningTask_; }
  bool AllowRun = true;

  TTaskLogEvent OnTaskLog;
  TTaskCompleteEvent OnTaskComplete;

private:
  struct TTaskThread;
  static void LogProc(std::int32_t pos, std::int32_t max, const char* msg, void* userData, std::uint8_t kind);
  static void ContinueProc(std::uint8_t* goOn, void* userData);
  void TakeStagedPlugins();
  void Trace(const std::string& line) const {
    if (trace_) trace_(line);
  }

  TRVMainLoop& loop_;
  std::string publicKeyFile_;
  TTrace trace_;
  std::vector<std::string> TaskList_;
  std::string RunningTask_;
  std::string ProgramsDir_, BinDir_;
  bool Continue_ = true;  // main thread only
  std::unique_ptr<TTaskThread> Thread_;
};

}  // namespace rv
