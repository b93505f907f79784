// The engine state a previous engine left in the programs folder
// ("SaveState.bin", the logged-on users), reloaded when the library starts in
// a server.
#pragma once

#include <string>

#include "core/settings/Prefs.h"
#include "engine/system/SystemManager.h"

namespace rv {

inline constexpr const char* kSaveStateFileName = "SaveState.bin";

// Reloads the state file into the manager (the host's load request) and
// deletes it.  Only a regular file of this process's user that nobody else
// may read or write is taken; any other, or one the engine cannot load, is
// traced and deleted, and the engine starts without logged-on users.
void ReloadSavedState(const TRVDirs& dirs, TRVSystemManager& manager);

}  // namespace rv
