// The rule for a request's name that becomes a folder or file name on the
// server (a database, a sheet, a template): it must be one path component
// and stay inside the folder it names something in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/PathGuard.h"  // IsOnePathComponent

namespace rv {

// folder + name + ext through the path guard (existing names found
// ignoring case); empty when the name breaks the rule or is refused.
std::optional<std::string> ResolveRequestName(const std::string& folder, std::string_view name,
                                              std::string_view ext = {});

}  // namespace rv
