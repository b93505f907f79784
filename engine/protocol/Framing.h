// Requests and replies on a connection, byte for byte:
//   client  SendRequest, then ReadReply (which passes progress replies on)
//   server  ReadRequest, then SendReply
// Bodies move in chunks of at most kDataChunkSize bytes.  Every reader checks
// the Total of a header against TRVFrameLimits before it allocates anything
// and takes the body's memory only as the bytes arrive, so a hostile header
// can neither exhaust memory nor make a reader wait for bytes that cannot
// come.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/protocol/Connection.h"
#include "engine/protocol/RequestHeader.h"
#include "engine/protocol/UserID.h"
#include "platform/stream/Stream.h"

namespace rv {

struct TRVFrameLimits {
  // The largest Total accepted in a request or reply header.
  std::int64_t MaxTotal = kDefaultMaxMessageTotal;
  // The longest a request may take to arrive, from its first byte to its
  // last (0: no bound); each wait within it is bounded on its own too.
  int MaxRequestMs = kDefaultMaxRequestMs;
};

// Receives the framing's trace lines (nothing when empty).
using TRVFrameTrace = std::function<void(const std::string& line)>;

// ---- Client side -------------------------------------------------------------

// The extended header's bytes.  Raises ERVConnectionError
// "Extended Request Header too large: <length>" above 4095 bytes.
std::string EncodeExtendedHeader(const TRequestHeaderEx& extended);

// Sends one request: header (its Total is computed here; its Code must be
// $F000 + the extended header's length when extended is not empty), the
// extended header, then the body in chunks.  Raises ERVConnectionError with
// "No Data Sent.  <n> bytes expected." when a chunk moves nothing and "Send
// request error" when the body did not go whole.  Answers the Total sent.
std::int32_t SendRequest(TRVConnection& connection, TRequestHeader header, std::string_view extended,
                         std::string_view body, const TRVFrameTrace& trace = {});

// Reads replies until the final one; its body replaces body's content
// (positioned at 0) and its header is answered.  A 2007 progress reply
// passes the int32 at its start to progress and reading goes on.  Each wait
// is bounded by timeoutMs and repeated while the connection stays open.
// Raises ERVConnectionError "Receive reply error " for a short header and
// "Receive reply error" for a Total out of bounds or a short body.
TReplyHeader ReadReply(TRVConnection& connection, int timeoutMs, const TRVFrameLimits& limits, TMemoryStream& body,
                       const std::function<void(int percent)>& progress = {}, const TRVFrameTrace& trace = {});

// ---- Server side -------------------------------------------------------------

enum class TRVRequestRead {
  rrRequest,  // a whole request has been read
  rrIdle,     // nothing arrived within idleTimeoutMs
  rrClosed,   // the peer went away or the connection failed
  rrRefused,  // the bytes do not form an acceptable request: close the connection
};

struct TRVIncomingRequest {
  std::uint16_t Code = 0;
  // Every field but Address (the server's to fill from the socket) as the
  // request carries it; HostCall is always false.
  TRVUserID UserID;
  TMemoryStream Data;  // the body, positioned at 0
  std::string Refusal;  // why a request was refused
};

// Reads one request.  The first byte must come within idleTimeoutMs; later
// waits are bounded by waitTimeoutMs and repeated while the peer stays, and
// the whole request by limits.MaxRequestMs (refused when it runs over).
TRVRequestRead ReadRequest(TRVConnection& connection, TRVIncomingRequest& request, const TRVFrameLimits& limits,
                           int idleTimeoutMs, int waitTimeoutMs);

// Sends one reply: the 6-byte header, then the body in chunks.  False when
// it could not be written whole.
bool SendReply(TRVConnection& connection, std::uint16_t result, std::string_view body);

}  // namespace rv
