// The server's per-run log-on token for its built-in account: the host
// program hands it over in memory at each start, and the log-on accepts it
// in place of the account's password only from connections of the host's
// own process (its task plug-ins).  It is never stored, traced or logged.
#pragma once

#include <string_view>

namespace rv {

// An empty token accepts nothing (the host has given none).
void SetHostLogonToken(std::string_view token);
// True only for a non-empty token equal to the one set; compared in
// constant time.
bool MatchesHostLogonToken(std::string_view password);

}  // namespace rv
