/*
 * Reads the user and password from the program's arguments, then masks the password in argv
 * itself; callers can also ask whether a single argument is one of the two switches.
 */
#include "client/CommandLineLogon.h"

#include <cstring>
#include <vector>

#include "core/base/CommandLine.h"

namespace rv {
namespace {

constexpr const char* kUserSwitch = "--user";
constexpr const char* kPasswordSwitch = "--password";

bool HasSwitch(const std::string& argument, const char* name) {
  return !Norv_GetParamValue(name, {argument}).empty();
}

}  // namespace

bool IsCommandLineLogonArgument(const std::string& argument) {
  return HasSwitch(argument, kUserSwitch) || HasSwitch(argument, kPasswordSwitch);
}

TCommandLineLogon TakeCommandLineLogon(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  TCommandLineLogon logon{Norv_GetParamValue(kUserSwitch, arguments), Norv_GetParamValue(kPasswordSwitch, arguments)};
  // The switch and the one character after it, 11 bytes, stay readable; the strings in logon are
  // copies made before.
  const std::size_t keep = std::strlen(kPasswordSwitch) + 1;
  for (int i = 1; i < argc; ++i)
    if (HasSwitch(argv[i], kPasswordSwitch)) std::memset(argv[i] + keep, '*', std::strlen(argv[i]) - keep);
  return logon;
}

}  // namespace rv
