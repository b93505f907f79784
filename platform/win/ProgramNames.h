// The one table from the Windows file names of the system's programs and
// libraries ("RVClient.exe", "RVSystem.dll", "*.dll") to their names on
// Linux.  Every place that names a program file goes through it.
#pragma once

#include <string>
#include <string_view>

namespace rv {

// The Linux file name for a Windows program file name or mask.  A folder part
// is kept as it stands; the extension is compared ignoring case:
//   "<name>.exe"  ->  "<name>"            (programs have no suffix)
//   "<name>.dll"  ->  "lib<name>.so"      ("RVSystem.dll" -> "libRVSystem.so")
//   "*.dll"       ->  "*.so"
//   "<name>.rtp"  ->  "<name>.rtp"        (task plug-ins keep their suffix)
//   "<name>.chm"  ->  "<name>.html"       (help is shipped as HTML)
// Any other name is returned unchanged.
std::string LinuxProgramName(std::string_view windowsName);

}  // namespace rv
