// The contract between a host (the server's task thread, a client program)
// and a task plug-in: a shared library named "*.rtp" exporting three C
// functions.  Texts are zero-terminated Windows-1252 bytes.  Plug-ins
// include this header; it depends on nothing else.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Flags of a report's Kind (they combine: 3 is a log line with progress).
enum {
  RV_TASK_LOG_LINE = 1,   // a line for the task's log
  RV_TASK_PROGRESS = 2,   // a progress update, Pos of Max
  RV_TASK_ERROR = 4,      // an error line
  RV_TASK_DEBUG = 8       // a debug line, logged only when the host asks for them
};

// Results of TriggerTask that hosts act on.
enum {
  RV_TASK_DONE = 0,              // the task ran to its end
  RV_TASK_BAD_REQUEST = -1,      // malformed request, or the host could not load the plug-in
  RV_TASK_TOO_LONG = -2,         // a text does not fit the caller's buffer
  RV_TASK_REPLACED_PROGRAMS = -3,// program files were replaced: the host restarts when idle
  RV_TASK_INCOMPLETE = -5        // the work did not run to its end
};

// The host's answer to "may I go on?": the plug-in sets *continue_flag to 1
// before the call, the host clears it to ask the task to stop.
typedef void (*rv_task_continue_proc)(uint8_t* continue_flag, void* user_data);

// One report.  Pos and Max are both -1 when the message carries no progress;
// msg is valid only during the call.
typedef void (*rv_task_log_proc)(int32_t pos, int32_t max, const char* msg, void* user_data, uint8_t kind);

// Copies the task's name into dest (at most max_len characters and a zero,
// so dest holds max_len + 1 bytes): 0, or -2 with dest untouched when the
// name is longer.
typedef int32_t (*rv_get_task_name_fn)(char* dest, uint32_t max_len);

// Copies the task's parameter description (TaskParams XML) like the name.
typedef int32_t (*rv_get_parameter_descriptions_fn)(char* dest, uint32_t max_len);

// Runs the task once on the calling thread and returns its result.  params is
// the filled TaskParams XML, prefs the host's preferences XML; both call-backs
// may be null (the task then runs without cancellation and reports).
typedef int32_t (*rv_trigger_task_fn)(const char* params, const char* prefs, rv_task_continue_proc continue_proc,
                                      rv_task_log_proc log_proc, void* user_data);

#ifdef __cplusplus
}
#endif
