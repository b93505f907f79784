// The server's user list as the administration window reads it: the packed
// request first, the plain one of older servers when that fails.
#pragma once

#include <string>

namespace rv {

class TRVClientPort;
class TRVUserDef;
class TRVUserDefList;

// Request 1115; when that fails for any reason, request 1109 once.
void FetchUserDefs(TRVClientPort& port, TRVUserDefList& list);
// The definition of name (ignoring case) from a fresh list; raises
// std::runtime_error "Cannot find " + name when the server has none.
void LoadUserDef(TRVClientPort& port, const std::string& name, TRVUserDef& userDef);

}  // namespace rv
