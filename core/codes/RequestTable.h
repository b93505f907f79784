// Every request code's rules, as the request table
// (core/codes/RequestCodes.def) gives them: how it locks the
// system against other requests, which right its caller needs, whether only
// the host program may send it, whether it only reads, and who answers it.
// Handlers live elsewhere; a handler issue adds or changes one row of the
// table.
#pragma once

#include <cstdint>
#include <string_view>

namespace rv {

enum class TRVLockClass : std::uint8_t {
  lcShared,     // read lock: runs alongside other shared requests, refused during an exclusive one
  lcExclusive,  // write lock: waits until every shared and exclusive request has ended
  lcFree,       // no lock: runs alongside anything
};

enum class TRVRequestRight : std::uint8_t {
  rrNone,           // anyone, logged on or not
  rrLoggedOn,       // a logged-on caller
  rrDatabase,       // a logged-on caller with a right on the database concerned
  rrAdministrator,  // a logged-on administrator
  rrDatabaseFuncs,  // a logged-on administrator, or a user allowed database functions
  rrCustomSheets,   // a logged-on user allowed to create custom sheets
};

enum class TRVRequestHandler : std::uint8_t {
  rhEngine,    // the engine answers it
  rhServer,    // the server answers it itself, for an administrator
  rhObsolete,  // replaced: the server answers that it is
};

struct TRVRequestInfo {
  TRVLockClass Lock = TRVLockClass::lcShared;
  TRVRequestRight Right = TRVRequestRight::rrLoggedOn;
  // Only the host program's own calls may carry the request; from a client
  // connection it is refused.
  bool HostOnly = false;
  // The request changes nothing, so a client may safely send it again after
  // a connection broke while it waited for the reply.
  bool ReadOnly = false;
  TRVRequestHandler Handler = TRVRequestHandler::rhEngine;
};

// The rules of a code (all 16 bits); a code that no row names is shared,
// needs a logged-on caller and is not read-only.
const TRVRequestInfo& RequestInfo(std::uint16_t code);

std::string_view LockClassName(TRVLockClass lock);

}  // namespace rv
