// RavlenEnterprise: the client launcher, the program users start.
//
//   RavlenEnterprise
//
// Brings the install's programs folder up to date from the staging folder
// (libraries and task plug-ins by version, help files on every start, each
// only when the staging folder's signed list vouches for it), then starts
// Programs/RVClient with "-RVLaunchPermit", which the client requires.  It
// has no window; an error goes to standard error and, with a display, into
// an error box.  Exits 1 after an error, else 0.
#include <exception>
#include <string>
#include <vector>

#include "launchers/launch_core/LaunchApplication.h"
#include "launchers/launch_core/LaunchFolders.h"
#include "launchers/launch_core/LaunchTexts.h"
#include "launchers/launch_widgets/LaunchErrorBox.h"
#include "platform/win/ProgramNames.h"
#include "platform/win/TraceSink.h"

namespace {

constexpr const char* kLaunchPermit = "-RVLaunchPermit";

// Runs the launch; "" when the client started, else the text for the user.
std::string LaunchClient(std::vector<std::string>& log) {
  const rv::TLaunchFolders folders = rv::FindLaunchFolders(rv::RunningLauncherFile());
  const rv::TStagedFileCheck check = rv::TStagedFileCheck::ForInstall();
  rv::RefreshProgramsFolder(folders.Programs, folders.Staging, check);
  const std::string client = rv::LinuxProgramName("RVClient.exe");
  rv::TraceWrite("Launch " + client);
  rv::TLaunchRequest request{folders.Programs + client, folders.Staging + client, {kLaunchPermit},
                             folders.AllowMultipleInstances};
  std::string error = rv::LaunchApplication(request, check, &log);
  rv::TraceWrite("Launched");
  if (error == client + std::string(rv::kAlreadyRunningText) && folders.ShowAppIfLaunchedTwice)
    error += rv::kLaunchTwiceText;
  return error;
}

std::string JoinLog(const std::vector<std::string>& log) {
  std::string text;
  for (const std::string& line : log) text += line + "\r\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> log;
  std::string error;
  try {
    error = LaunchClient(log);
  } catch (const std::exception& e) {
    error = std::string(rv::kErrorsFoundText) + "\r\n" + JoinLog(log) + "\r\n" + e.what();
  }
  if (error.empty()) return 0;
  rv::ReportLaunchError(error, argc, argv);
  return 1;
}
