// Engine handlers that answer with the caller's identity as it reached
// them, so that one request sequence through two transports can be
// compared reply for reply: log-on (1003), a read request (1015, which also
// echoes its body) and log-off (1004).
#pragma once

#include <string>

#include "core/base/PackedStrings.h"
#include "core/codes/RequestCodes.h"
#include "engine/system/SystemManager.h"

namespace rv::test {

inline void WriteCaller(const TRVUserID& caller, TStream& reply) {
  for (const std::string* text : {&caller.UserName, &caller.Address, &caller.InstanceID, &caller.SheetName})
    Norv_WritePackedStr(*text, reply);
  reply.WriteI64(caller.SheetVersion);
  reply.WriteI64(caller.MasterVersion);
  reply.WriteI64(caller.ClientExeVersion);
  reply.WriteU8(caller.ProgressRefinement);
  reply.WriteBool(caller.HostCall);
  reply.WriteI64(static_cast<std::int64_t>(caller.ConnectionID));
}

// seen (when given) receives the caller of every request.
inline void InstallEchoEngine(TRVSystemManager& manager, TRVUserID* seen = nullptr) {
  manager.SetAccessCheck([](const TRVUserID&, std::uint16_t, TRVRequestRight) { return int{RESULT_OK}; });
  manager.SetHandler(REQUEST_LOGON, [seen](const TRVUserID& caller, TStream& request, TStream& reply) {
    if (seen) *seen = caller;
    if (Norv_ReadPackedStr(request) != "secret") return int{ERROR_INVALIDPASSWORD};
    reply.WriteBool(false);  // not an administrator
    WriteCaller(caller, reply);
    return int{RESULT_OK};
  });
  manager.SetHandler(REQUEST_GETSERVERTIME, [seen](const TRVUserID& caller, TStream& request, TStream& reply) {
    if (seen) *seen = caller;
    WriteCaller(caller, reply);
    Norv_WritePackedStr(request.ReadBytes(static_cast<std::size_t>(request.Remaining())), reply);
    return int{RESULT_OK};
  });
  manager.SetHandler(REQUEST_LOGOFF, [seen](const TRVUserID& caller, TStream&, TStream& reply) {
    if (seen) *seen = caller;
    WriteCaller(caller, reply);
    return int{RESULT_OK};
  });
}

}  // namespace rv::test
