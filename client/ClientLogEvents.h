// TClientLogEvents: the user's rolling event log.  One line per command
// (event), error or step of the program (process), newest first, at most
// MaxLines.  It is loaded after log-on, saved when the main window closes
// or meets an unhandled error, and each save also sends the file to the
// server's Admin/UserEventLogs/ folder, where an administrator reads every
// user's log.
//
// The file is named after the user, so the name must be fit for one: only
// letters, digits, blanks, "(", ")" and "_", and it must stay inside the
// log folder.  Another name builds no path: Load reads nothing and Save
// raises.  Without a user (before log-on) Save keeps the lines in memory.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/text/DateTime.h"

namespace rv {

class TRVAdminClientPort;
class TRVDirs;

enum TClientLogKind : int { lkEvent = 0, lkError = 1, lkProcess = 2 };

// The tags of the line kinds, 14 characters each.
inline constexpr const char* kClientLogTags[] = {"    Event:    ", " ** ERROR: ** ", "  Process:    "};
inline constexpr int kClientLogMaxLines = 500;

class TClientLogEvents {
public:
  std::vector<std::string> Lines;  // newest first
  bool LogErrors = true;
  bool LogEvents = true;
  bool LogProcesses = true;
  int MaxLines = kClientLogMaxLines;

  // Where the log lives and goes.  Dirs gives the local Admin folder; Port
  // (may be null) carries the upload; DebugFlag copies each added line to
  // the trace as "LOG: " + line.
  const TRVDirs* Dirs = nullptr;
  TRVAdminClientPort* Port = nullptr;
  std::string UserName;
  bool DebugFlag = false;
  // The clock of the lines; replaceable for tests.
  std::function<TDateTime()> Clock;

  // Adds the line when its kind is kept; answers whether it did.  The
  // oldest lines beyond MaxLines go in any case.
  bool Add(const std::string& text, int kind);
  // Replaces Lines by the user's local file when it exists.
  void Load();
  // Writes the local file (a failure raises) and sends it to the server
  // unless the port is remote and not connected (a failed upload is only
  // traced: the local copy is what counts).  Nothing when Lines is empty.
  void Save();

  // The local file of the user's log; raises std::runtime_error for a user
  // name that cannot name one.
  std::string LocalFile() const;
  // The server's name of that file.
  std::string ServerFile() const;
};

// Whether a user name may name a log file: not empty, and only ASCII
// letters, digits, blanks, "(", ")" and "_".
bool IsLogFileUserName(const std::string& name);

}  // namespace rv
