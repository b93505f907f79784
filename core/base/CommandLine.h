// Switches of the program's command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv {

// The value of the first argument that consists of the switch name followed
// by nothing or by one separator character and the value ("--user=abc"
// gives "abc" for "--user").  The name is compared with case and must be
// the whole key: "--username=x" is no value of "--user".  "" when no
// argument carries the switch.  The arguments are the program's own (from
// /proc/self/cmdline, without the program name) unless given.
std::string Norv_GetParamValue(std::string_view switchName);
std::string Norv_GetParamValue(std::string_view switchName, const std::vector<std::string>& arguments);

// The program's arguments, without the program name.
std::vector<std::string> ProgramArguments();

}  // namespace rv
