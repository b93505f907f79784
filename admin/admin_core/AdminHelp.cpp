/*
 * Tries three paths in a fixed order and reports the first that is a regular file.
 */
#include "admin/admin_core/AdminHelp.h"

#include <sys/stat.h>

#include "platform/win/ProgramNames.h"

namespace rv {

namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a help file counts, while a folder of that name does
  // not.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

TAdminHelpFile FindAdminHelpFile(const std::string& programFolder, const std::string& binFolder) {
  const std::string server = LinuxProgramName("RV_Server.chm");
  const std::string candidates[] = {programFolder + server, binFolder + server,
                                    programFolder + LinuxProgramName("RVDataEntry_Server.chm")};
  TAdminHelpFile help;
  for (const std::string& path : candidates) {
    // Set before the test, so that a failed search still leaves a path for the missing-file
    // message.
    help.Path = path;
    if (IsFile(path)) {
      help.Found = true;
      break;
    }
  }
  return help;
}

std::string HelpFileMissingText(const std::string& path) { return "<Bfs9>Cannot find " + path; }

}  // namespace rv
