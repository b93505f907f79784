// Where the client program staged for updates lies: the client program in
// the bin folder of the system folder.
#pragma once

#include <string>

namespace rv {

// "" when there are no preferences or no system folder.
std::string StagedClientProgramFile();

}  // namespace rv
