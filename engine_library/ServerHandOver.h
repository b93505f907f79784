// The hand-over of a server to its bootstrap: when a newer server program is
// staged, the bootstrap (which stops the server, installs the staged program
// and starts it again) is started instead of the engine.
#pragma once

#include <string>

#include "core/settings/Prefs.h"

namespace rv {

enum class TRVHandOver {
  hoNone,     // no newer server staged (or hand-over switched off): start the engine
  hoStarted,  // the bootstrap runs: the server ends
};

// The staged-server test and, when it holds, the start of the bootstrap.
// runningProgram is the server program that runs now.  A staged program or
// bootstrap that the signed list does not hold is traced and ignored; a
// bootstrap that cannot be started is traced and the engine starts.
TRVHandOver HandOverToBootStrap(const TRVDirs& dirs, const std::string& runningProgram);

}  // namespace rv
