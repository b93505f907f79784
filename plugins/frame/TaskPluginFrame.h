// The plug-in side of the task contract (engine/tasklib/TaskPluginApi.h):
// what every task plug-in of this system does the same way.  A plug-in's
// exports copy their texts with CopyTaskText and run their task through
// RunTaskFrame, which reads the parameters and the host's preferences,
// hands the task a reporter bound to the host's call-backs and catches
// everything, so that no exception crosses the C boundary.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/settings/Prefs.h"
#include "core/settings/TaskParams.h"
#include "engine/tasklib/TaskPluginApi.h"

namespace rv {

// Copies text with its terminating zero into dest when it has at most
// maxLen characters (dest then holds maxLen + 1 bytes) and answers 0;
// answers RV_TASK_TOO_LONG with dest untouched otherwise.
std::int32_t CopyTaskText(const std::string& text, char* dest, std::uint32_t maxLen);

// The host's call-backs and user data; both call-backs may be null, and
// then the task runs without reports and is never asked to stop.
class TTaskReporter {
public:
  TTaskReporter(rv_task_continue_proc continueProc, rv_task_log_proc logProc, void* userData)
      : continueProc_(continueProc), logProc_(logProc), userData_(userData) {}

  // A line without progress (Pos = Max = -1).
  void Log(const std::string& msg, std::uint8_t kind = RV_TASK_LOG_LINE) const { Log(-1, -1, msg, kind); }
  void Log(std::int32_t pos, std::int32_t max, const std::string& msg, std::uint8_t kind) const;
  // Asks the host whether to go on; true when it cannot be asked.
  bool Continue() const;

private:
  rv_task_continue_proc continueProc_;
  rv_task_log_proc logProc_;
  void* userData_;
};

// What a task works with during its one run.
struct TTaskRun {
  explicit TTaskRun(const TTaskReporter& reporter) : Reporter(reporter) {}
  TTaskParamList Params;
  TRVPrefs Prefs;
  TTaskReporter Reporter;
};

// One run of TriggerTask: loads params and prefs (copied before use),
// calls task and answers its result.  An exception from loading or from
// the task is reported as an error line (Kind 4) with its message, and
// the run answers resultOnError.
std::int32_t RunTaskFrame(const char* params, const char* prefs, rv_task_continue_proc continueProc,
                          rv_task_log_proc logProc, void* userData, std::int32_t resultOnError,
                          const std::function<std::int32_t(TTaskRun& run)>& task);

}  // namespace rv
