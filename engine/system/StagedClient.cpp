/*
 * Joins the preferences' bin folder and the name LinuxProgramName gives the client program, afresh
 * on each call.
 */
#include "engine/system/StagedClient.h"

#include "core/settings/Prefs.h"
#include "platform/win/ProgramNames.h"

namespace rv {

std::string StagedClientProgramFile() {
  const TRVPrefs* prefs = RVPrefs();
  if (!prefs || prefs->Dirs.SystemDir().empty()) return {};
  return prefs->Dirs.GetBinDir() + LinuxProgramName("RVClient.exe");
}

}  // namespace rv
