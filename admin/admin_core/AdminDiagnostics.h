// The Diagnostics command's text (RVDiag.txt): the server's system report,
// its program file versions and every log, each under its section name.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rv {

class TRVClientPort;

// "[SystemInfo]" (request 1021, kind 0), "[Versions]" (1047) and "[name]"
// per log (1094), each followed by its lines and an empty line.  status
// gets the progress texts and "" at the end; the first failing request
// raises.
std::string CollectDiagnostics(TRVClientPort& port, const std::vector<std::string>& logNames,
                               const std::function<void(const std::string&)>& status);

}  // namespace rv
