// Starting a program of the programs folder after refreshing it from the
// staging folder, the one routine both launchers use.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "launchers/launch_core/ProgramRefresh.h"

namespace rv {

// Adds the executable of every running process: its full path where it can
// be read (fullPaths), else its file name.
void GetProcessList(std::vector<std::string>& lines, bool fullPaths);

// Whether a process name names the wanted program: the file name of wanted,
// ignoring case, or its first 15 characters, because the kernel reports
// another user's processes by that short name only.
bool SameExeName(std::string_view wanted, std::string_view processName);

// Starts exeFile with the arguments as they are, without a shell, in a
// session of its own so that it outlives the launcher.  0 and the child's id
// in pid, or the errno of the failed start.
int StartProgram(const std::string& exeFile, const std::vector<std::string>& arguments, pid_t& pid);

struct TLaunchRequest {
  std::string ExeFile;     // in the programs folder
  std::string SourceFile;  // its staged copy
  std::vector<std::string> Params;
  bool AllowMultiple = false;
};

// Refreshes ExeFile from SourceFile (by version, when the staged copy
// passes check) and starts it.  Answers "" on success, else the text for
// the user.  log, when given, collects the progress lines.  started, when
// given, receives the started process's id.
std::string LaunchApplication(const TLaunchRequest& request, const TStagedFileCheck& check,
                              std::vector<std::string>* log = nullptr, pid_t* started = nullptr);

}  // namespace rv
