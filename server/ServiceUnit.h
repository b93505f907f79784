// The server as a systemd service "RVEServer": its unit file, and telling
// the service manager that the server is ready.
#pragma once

#include <string>

namespace rv {

inline constexpr const char* kServiceName = "RVEServer";
inline constexpr const char* kServiceDisplayName = "Ravlen Enterprise Server";

// The unit's text for the program at programFile; ExecStart ends in " -rs",
// so a service start always selects service mode.
std::string ServiceUnitText(const std::string& programFile, const std::string& root);
// Writes folder + "/RVEServer.service" through the one file replacement;
// raises on failure.  Answers the file written.
std::string InstallServiceUnit(const std::string& folder, const std::string& programFile, const std::string& root);
// "READY=1" to the service manager when it asked for it (NOTIFY_SOCKET);
// nothing otherwise.
void NotifyServiceReady();

}  // namespace rv
