/*
 * Carries a plug-in's texts and calls across the C boundary to the host. RunTaskFrame loads the
 * host's XML into a TTaskRun, calls the task with it and turns any exception into a log line and
 * an error result.
 */
#include "plugins/frame/TaskPluginFrame.h"

#include <cstring>
#include <exception>
#include <memory>

namespace rv {

std::int32_t CopyTaskText(const std::string& text, char* dest, std::uint32_t maxLen) {
  if (!dest || text.size() > maxLen) return RV_TASK_TOO_LONG;
  // The extra byte is the terminating zero, which maxLen does not count: "Update" with maxLen 6
  // fills 7 bytes.
  std::memcpy(dest, text.c_str(), text.size() + 1);
  return RV_TASK_DONE;
}

void TTaskReporter::Log(std::int32_t pos, std::int32_t max, const std::string& msg, std::uint8_t kind) const {
  if (logProc_) logProc_(pos, max, msg.c_str(), userData_, kind);
}

bool TTaskReporter::Continue() const {
  if (!continueProc_) return true;
  // Starts at 1, so a host that leaves the flag alone lets the task go on.
  std::uint8_t flag = 1;
  continueProc_(&flag, userData_);
  return flag != 0;
}

std::int32_t RunTaskFrame(const char* params, const char* prefs, rv_task_continue_proc continueProc,
                          rv_task_log_proc logProc, void* userData, std::int32_t resultOnError,
                          const std::function<std::int32_t(TTaskRun& run)>& task) {
  // Built outside the try block so that both handlers can still report through it.
  const TTaskReporter reporter(continueProc, logProc, userData);
  try {
    // The host's texts are copied before anything else runs.
    const std::string paramsText = params ? params : "";
    const std::string prefsText = prefs ? prefs : "";
    auto run = std::make_unique<TTaskRun>(reporter);
    run->Prefs.UseRegistry = false;
    if (!paramsText.empty()) run->Params.LoadFromXML(paramsText);
    if (!prefsText.empty()) run->Prefs.LoadFromXMLText(prefsText);
    return task(*run);
  } catch (const std::exception& e) {
    reporter.Log(e.what(), RV_TASK_ERROR);
  } catch (...) {
    reporter.Log("Unknown error", RV_TASK_ERROR);
  }
  return resultOnError;
}

}  // namespace rv
