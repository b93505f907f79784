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
// Pos and Max are 32-bit signed; -1 in both: no progress.  Every export
// catches everything: a failure comes back as a Kind 4 line, never as an
// exception.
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
  RV_TASK_INCOMPLETE = -5,       // the work did not run to its end
  RV_TASK_DOWNLOAD_FAILED = -6   // a single-file download failed (its error came as a Kind 4 line)
};

// Progress alone (Kind 2, no other flag) is for a host that shows the run
// in a window; a log ignores it.  Its message starts with one of these:
//   "status:" + text    the status line (Pos = Max = -1)
//   "file:"             the bytes of the current file, Pos of Max
//   "files:" + caption  the files done, Pos of Max, and the caption
// A Kind 2 message with another start is a plain Pos of Max.
#define RV_TASK_STATUS_PREFIX "status:"
#define RV_TASK_FILE_PREFIX "file:"
#define RV_TASK_FILES_PREFIX "files:"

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

// Optional: copies the address the plug-in fetches updates from, like the
// name; a host treats a missing export as an empty address.
typedef int32_t (*rv_get_update_url_fn)(char* dest, uint32_t maxLen);

// Runs the task once on the calling thread and returns its result.  params is
// the filled TaskParams XML, prefs the host's preferences XML; both call-backs
// may be null (the task then runs without cancellation and reports).
typedef int32_t (*rv_trigger_task_fn)(const char* params, const char* prefs, rv_task_continue_proc continue_proc,
                                      rv_task_log_proc log_proc, void* user_data);

#ifdef __cplusplus
}
#endif
