#include "engine/core/NameRule.h"

#include "core/base/TextTrim.h"
#include "platform/text/PathGuard.h"

namespace rv {

bool IsOnePathComponent(std::string_view name) {
  if (Trim(name).empty() || name == "." || name == "..") return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  return Trim(name) != "..";
}

std::optional<std::string> ResolveRequestName(const std::string& folder, std::string_view name, std::string_view ext) {
  if (!IsOnePathComponent(name)) return std::nullopt;
  try {
    return ResolveInside(folder, std::string(name) + std::string(ext), TNameCase::IgnoreCase);
  } catch (const EPathRefused&) {
    return std::nullopt;
  }
}

}  // namespace rv
