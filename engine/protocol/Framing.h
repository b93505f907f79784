// Requests and replies on a connection, byte for byte:
//   client  SendRequest, then ReadReply (which passes progress replies on)
//   server  ReadRequest, then SendReply
// Bodies move in chunks of at most kDataChunkSize bytes.  Every reader checks
// the Total of a header against TRVFrameLimits before it allocates anything
// and takes the body's memory only as the bytes arrive, so a hostile header
// can neither exhaust memory nor make a reader wait for bytes that cannot
// come.  A server's request reader also takes that memory from a budget
// that all its connections share, and gives up on a request that stalls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/protocol/Connection.h"
#include "engine/protocol/ReceiveBudget.h"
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
  // The longest a begun request may go without a byte arriving, and the
  // longest its headers may take from their first byte (0: no bound but
  // the whole request's).
  int MaxSilenceMs = kDefaultMaxSilenceMs;
  // Where the bodies of requests being received take their memory (none:
  // each is bounded by MaxTotal alone).  Not owned.
  TRVReceiveBudget* Budget = nullptr;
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

// What a connection keeps of a message buffer between two messages; a
// larger one is freed.
inline constexpr std::size_t kKeptMessageBuffer = std::size_t{64} << 10;

enum class TRVRequestRead {
  rrRequest,  // a whole request has been read
  rrIdle,     // nothing arrived within idleTimeoutMs
  rrClosed,   // the peer went away or the connection failed
  rrRefused,  // the bytes do not form an acceptable request: close the connection
  // The body found no room in the receive budget within its wait: it was
  // read and dropped, Refusal says why, and the connection can go on with
  // an error reply.  Code and UserID are the request's.
  rrNoRoom,
};

struct TRVIncomingRequest {
  std::uint16_t Code = 0;
  // Every field but Address (the server's to fill from the socket) as the
  // request carries it; HostCall is always false.
  TRVUserID UserID;
  TMemoryStream Data;  // the body, positioned at 0
  std::string Refusal;  // why a request was refused
  // Data's memory as taken from the receive budget.
  TRVBudgetShare Share;

  // Gives the body's memory back: a large buffer is freed, not kept for the
  // next request, and the budget's share returned.  ReadRequest does it
  // before it reads; a server does it as soon as the request is answered.
  void ReleaseBody();
};

// Reads one request.  The first byte must come within idleTimeoutMs.  Once
// it has, each wait is bounded by waitTimeoutMs and repeated, but no byte
// may be further than limits.MaxSilenceMs from the one before, the headers
// must be whole within MaxSilenceMs of their first byte and the whole
// request within limits.MaxRequestMs: a request that runs over any of them
// is refused, saying which.
TRVRequestRead ReadRequest(TRVConnection& connection, TRVIncomingRequest& request, const TRVFrameLimits& limits,
                           int idleTimeoutMs, int waitTimeoutMs);

// Sends one reply: the 6-byte header, then the body in chunks.  False when
// it could not be written whole; how long a write may wait is the
// connection's (TRVSocket: each chunk within its send time-out).
bool SendReply(TRVConnection& connection, std::uint16_t result, std::string_view body);

}  // namespace rv
