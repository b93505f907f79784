// The root folder a server or client works on: the one given, else the
// registered one, else the per-user default (registered once it holds an
// install).  A root without an install is made from the default root that
// the program carries in its resource section "rvres.ROOT.DEFAULT" (an
// archive of a demo install made at build time).
#pragma once

#include <functional>
#include <string>

namespace rv {

inline constexpr const char* kDefaultRootResource = "DEFAULT";
inline constexpr const char* kDefaultRootResourceType = "ROOT";

// The root folder for given ("" when none was given), ending in "/" and
// holding an install.  A folder without one is filled from the default root
// inside programFile only when it is new or empty: a folder that holds
// anything else is refused, so that no install is spread among a user's own
// files.  making is told the folder once it is made, before it is filled.
// Raises std::runtime_error with a one-line reason when the root cannot be
// used; nothing of a new install stays behind then, and nothing is
// registered.
std::string OpenInstallRoot(const std::string& given, const std::string& programFile,
                            const std::function<void(const std::string& root)>& making);

// Whether root holds an install (its settings folder).
bool HasInstall(const std::string& root);

}  // namespace rv
