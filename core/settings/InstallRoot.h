// The root folder a server runs on: the one given, else the registered
// one, else the per-user default (registered when it is first made).  A
// root without an install is made from the default root that the server
// program carries in its resource section "rvres.ROOT.DEFAULT" (an archive
// of a demo install made at build time).
#pragma once

#include <string>

namespace rv {

inline constexpr const char* kDefaultRootResource = "DEFAULT";
inline constexpr const char* kDefaultRootResourceType = "ROOT";

// given, else the registered root, else DefaultRootFolder() (then
// registered).  Ends in "/".
std::string ResolveRootFolder(const std::string& given);

// Whether root holds an install (its settings folder).
bool HasInstall(const std::string& root);

// Fills root from the default root inside programFile.  Raises
// std::runtime_error with the reason when it cannot.
void MakeDefaultRoot(const std::string& root, const std::string& programFile);

}  // namespace rv
