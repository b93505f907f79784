// The log-on given on the command line: "--user" and "--password", read as
// Norv_GetParamValue reads a switch.  The password's bytes are overwritten
// in argv once read, since /proc/<pid>/cmdline shows them to every user of
// the machine.
#pragma once

#include <string>

namespace rv {

struct TCommandLineLogon {
  std::string User;
  std::string Password;
  bool Given() const { return !User.empty() && !Password.empty(); }
};

TCommandLineLogon TakeCommandLineLogon(int argc, char** argv);

// Whether the argument is one of the two switches (with its value).
bool IsCommandLineLogonArgument(const std::string& argument);

}  // namespace rv
