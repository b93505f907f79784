// A task plug-in for the tests, built in several forms from this one file
// (see CMakeLists.txt).  Its run is steered by the parameter text:
//   "lines=N"   reports N log lines (Kind 1) with progress
//   "kinds"     reports one line of each Kind 1, 2, 4, 8 and 3
//   "wait"      asks to go on until the host says stop, then reports "stopped"
//   "result=N"  answers N (0 otherwise)
// and it answers 7 more when both call-backs were null, so a host can tell.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/tasklib/TaskPluginApi.h"

#ifndef RV_TEST_TASK_NAME
#define RV_TEST_TASK_NAME "Test Task"
#endif

namespace {

std::string TaskName() {
#ifdef RV_TEST_NAME_LENGTH
  return std::string(RV_TEST_NAME_LENGTH, 'n');
#else
  return RV_TEST_TASK_NAME;
#endif
}

std::string Description() {
#ifdef RV_TEST_DESCRIPTION_LENGTH
  return std::string(RV_TEST_DESCRIPTION_LENGTH, 'd');
#else
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TaskParams Name=\"" RV_TEST_TASK_NAME "\">\n"
         "  <Param Name=\"Folder\" ParamType=\"tptString\" SaveValue=\"True\">in</Param>\n"
         "  <Param Name=\"MailPassword\" ParamType=\"tptString\" SaveValue=\"True\"></Param>\n"
         "</TaskParams>\n";
#endif
}

int32_t CopyOut(const std::string& text, char* dest, uint32_t maxLen) {
  if (text.size() > maxLen) return -2;
  memcpy(dest, text.c_str(), text.size() + 1);
  return 0;
}

[[maybe_unused]] long NumberAfter(const char* params, const char* key, long fallback) {
  const char* at = strstr(params, key);
  return at ? strtol(at + strlen(key), nullptr, 10) : fallback;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t GetTaskName(char* dest, uint32_t maxLen) {
  return CopyOut(TaskName(), dest, maxLen);
}

extern "C" __attribute__((visibility("default"))) int32_t GetParameterDescriptions(char* dest, uint32_t maxLen) {
  return CopyOut(Description(), dest, maxLen);
}

#ifndef RV_TEST_OMIT_TRIGGER
extern "C" __attribute__((visibility("default"))) int32_t TriggerTask(const char* params, const char* prefs,
                                                                      rv_task_continue_proc continueProc,
                                                                      rv_task_log_proc logProc, void* userData) {
  (void)prefs;
  auto report = [&](int32_t pos, int32_t max, const std::string& msg, uint8_t kind) {
    if (logProc) logProc(pos, max, msg.c_str(), userData, kind);
  };
  const long lines = NumberAfter(params, "lines=", 0);
  for (long i = 1; i <= lines; ++i)
    report(static_cast<int32_t>(i), static_cast<int32_t>(lines), "line " + std::to_string(i),
           RV_TASK_LOG_LINE | RV_TASK_PROGRESS);
  if (strstr(params, "kinds")) {
    report(-1, -1, "log line", RV_TASK_LOG_LINE);
    report(1, 2, "progress only", RV_TASK_PROGRESS);
    report(-1, -1, "error line", RV_TASK_ERROR);
    report(-1, -1, "debug line", RV_TASK_DEBUG);
    report(2, 2, "log with progress", RV_TASK_LOG_LINE | RV_TASK_PROGRESS);
  }
  if (strstr(params, "wait") && continueProc) {
    for (;;) {
      uint8_t goOn = 1;
      continueProc(&goOn, userData);
      if (!goOn) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    report(-1, -1, "stopped", RV_TASK_LOG_LINE);
  }
  const int32_t result = static_cast<int32_t>(NumberAfter(params, "result=", 0));
  return (!continueProc && !logProc) ? result + 7 : result;
}
#endif
