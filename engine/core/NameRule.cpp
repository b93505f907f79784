/*
 * Turns a requested name into a path inside a given folder, with nullopt both for a name that is
 * not one path component and for a path the guard refuses by exception.
 */
#include "engine/core/NameRule.h"

#include "platform/text/PathGuard.h"

namespace rv {

std::optional<std::string> ResolveRequestName(const std::string& folder, std::string_view name, std::string_view ext) {
  if (!IsOnePathComponent(name)) return std::nullopt;
  try {
    return ResolveInside(folder, std::string(name) + std::string(ext), TNameCase::IgnoreCase);
  } catch (const EPathRefused&) {
    return std::nullopt;
  }
}

}  // namespace rv
