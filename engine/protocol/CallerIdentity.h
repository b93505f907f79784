// The caller's identity on the wire: what of a TRVUserID the request header
// and the extended header carry, and the TRVUserID a server reads back from
// them.  The client port builds the identity once and both directions go
// through here, so no field is copied by hand anywhere else.
#pragma once

#include <cstdint>
#include <string>

#include "engine/protocol/RequestHeader.h"
#include "engine/protocol/UserID.h"

namespace rv {

// The 81-byte header's caller fields (Total and Code are the framing's).
TRequestHeader RequestHeaderOf(const TRVUserID& caller);
// The extended header of caller's request code.
TRequestHeaderEx ExtendedHeaderOf(const TRVUserID& caller, std::uint16_t code);

// The caller that a request's headers name (extended is null for a request
// without one), at the peer address the server saw.  HostCall, Internal and
// ConnectionID are never taken from the wire: they stay false and 0.
TRVUserID CallerOfRequest(const TRequestHeader& header, const TRequestHeaderEx* extended, std::string address);

}  // namespace rv
