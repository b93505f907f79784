/*
 * Reads the process's arguments from the proc file system and finds a switch's value by comparing
 * the start of each one; the first match decides.
 */
#include "core/base/CommandLine.h"

#include <fstream>
#include <iterator>

namespace rv {

namespace {

// A character that can continue a switch name; anything else separates the
// name from its value.
bool ContinuesName(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

}  // namespace

std::vector<std::string> ProgramArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t from = 0;
  // Every argument ends with a NUL, so empty arguments are kept. An unreadable file gives an empty
  // list.
  for (std::size_t at; (at = all.find('\0', from)) != std::string::npos; from = at + 1)
    args.push_back(all.substr(from, at - from));
  if (!args.empty()) args.erase(args.begin());
  return args;
}

std::string Norv_GetParamValue(std::string_view switchName, const std::vector<std::string>& arguments) {
  // An empty name would match the start of any argument.
  if (switchName.empty()) return "";
  for (const auto& arg : arguments) {
    if (arg.compare(0, switchName.size(), switchName) != 0) continue;
    if (arg.size() == switchName.size()) return "";
    // '-' counts as part of a name, so "--user-id=7" is not taken for "--user".
    if (ContinuesName(arg[switchName.size()])) continue;
    return arg.substr(switchName.size() + 1);
  }
  return "";
}

std::string Norv_GetParamValue(std::string_view switchName) {
  return Norv_GetParamValue(switchName, ProgramArguments());
}

}  // namespace rv
