// The built-in account: the user of the engine's own work and of the
// server's task plug-ins, never written to the users file.  Its names stand
// here once for the engine, the storage, the server and the plug-ins.
#pragma once

namespace rv {

inline constexpr const char* kServerAccountName = "RVDevAccount";
// The registry value (under the product key) that holds its password, as a
// hash.
inline constexpr const char* kServerAccountValue = "ServerAccountPassword";
// How product lists show the account as an author.
inline constexpr const char* kServerAccountShownAs = "RVServer";

}  // namespace rv
