// RVELauncher: starts a program of the install's programs folder after
// refreshing it from the staging folder.
//
//   RVELauncher <program> [arguments...]
//
// <program> is a file name inside the programs folder; it is copied from
// the staging folder when the staged copy has a higher version and the
// staging folder's signed list vouches for it, then started with the
// further arguments exactly as they came, unless it is already running.
// It has no window; an error goes to standard error and, with a display,
// into an error box.  Exits 1 after an error, else 0.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "launchers/launch_core/LaunchApplication.h"
#include "launchers/launch_core/LaunchFolders.h"
#include "launchers/launch_core/LaunchTexts.h"
#include "launchers/launch_widgets/LaunchErrorBox.h"
#include "platform/text/PathGuard.h"

namespace {

// "" when the program started, else the text for the user.
std::string LaunchProgram(int argc, char** argv) {
  const rv::TLaunchFolders folders = rv::FindLaunchFolders(rv::RunningLauncherFile());
  if (argc < 2) return rv::LaunchErrorText(rv::kCannotFindFileText, folders.Programs);
  const std::string name = argv[1];
  // The name comes from whoever starts the launcher: it may only name a
  // file inside the programs folder, never lead out of it.
  std::string exe, source;
  try {
    exe = rv::ResolveInside(folders.Programs, name);
    source = rv::ResolveInside(folders.Staging, name);
  } catch (const rv::EPathRefused&) {
    return rv::LaunchErrorText(rv::kCannotFindFileText, folders.Programs + name);
  }
  rv::TLaunchRequest request{exe, source, std::vector<std::string>(argv + 2, argv + argc), false};
  return rv::LaunchApplication(request, rv::TStagedFileCheck::ForInstall());
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  try {
    error = LaunchProgram(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "RVELauncher: " << e.what() << std::endl;
    return 1;
  }
  if (error.empty()) return 0;
  rv::ReportLaunchError(error, argc, argv);
  return 1;
}
