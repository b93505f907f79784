#include "platform/win/ProgramNames.h"

#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

struct TNameRule {
  std::string_view windowsSuffix;  // compared ignoring case
  std::string_view linuxPrefix;
  std::string_view linuxSuffix;
};

// The whole mapping.  A mask keeps its "*" and loses nothing but the prefix:
// "lib*.so" would hide libraries named without it, so "*.dll" maps to "*.so".
constexpr TNameRule kRules[] = {
    {".exe", "", ""},
    {".dll", "lib", ".so"},
    {".rtp", "", ".rtp"},
    // Help files ship as HTML, opened in the desktop's browser.
    {".chm", "", ".html"},
};

}  // namespace

std::string LinuxProgramName(std::string_view windowsName) {
  const std::size_t slash = windowsName.find_last_of("/\\");
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view folder = windowsName.substr(0, nameStart);
  const std::string_view name = windowsName.substr(nameStart);
  for (const auto& rule : kRules) {
    const std::size_t n = rule.windowsSuffix.size();
    if (name.size() <= n || !SameText(name.substr(name.size() - n), rule.windowsSuffix)) continue;
    const std::string_view stem = name.substr(0, name.size() - n);
    const bool mask = stem.find_first_of("*?") != std::string_view::npos;
    std::string out(folder);
    if (!mask) out += rule.linuxPrefix;
    out += stem;
    out += rule.linuxSuffix;
    return out;
  }
  return std::string(windowsName);
}

}  // namespace rv
