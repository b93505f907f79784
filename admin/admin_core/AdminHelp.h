// Where the Help command finds the administration help: "RV_Server" in the
// program's folder, then in the install's bin folder, then
// "RVDataEntry_Server" in the program's folder, each through the program
// name table (shipped as HTML).
#pragma once

#include <string>

namespace rv {

struct TAdminHelpFile {
  std::string Path;    // the file found, or the last one tried
  bool Found = false;
};

// Folders end in '/'.
TAdminHelpFile FindAdminHelpFile(const std::string& programFolder, const std::string& binFolder);
// The message of a missing help file (formatted-label mark-up).
std::string HelpFileMissingText(const std::string& path);
inline constexpr const char* kHelpFileMissingCaption = "Help File Not Found";

}  // namespace rv
