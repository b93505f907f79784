// Starting a program of the programs folder after refreshing it from the
// staging folder, the one routine both launchers use.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "launchers/launch_core/ProcessHelpers.h"
#include "launchers/launch_core/ProgramRefresh.h"

namespace rv {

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
