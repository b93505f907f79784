// The road by which a client port reaches the engine.  One interface, two
// implementations: TRVSocketTransport frames requests over TCP to the
// server (SocketTransport.h), TRVLocalTransport calls the engine library's
// C interface in this process (LocalTransport.h).  Both take the caller's
// identity as one TRVUserID and answer the reply's header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/protocol/Connection.h"
#include "engine/protocol/Framing.h"
#include "engine/protocol/RequestHeader.h"
#include "engine/protocol/UserID.h"
#include "platform/stream/Stream.h"

namespace rv {

struct TRVExchangeHooks {
  std::function<void(int percent)> Progress;
  // Told the request's size once it has gone out whole.
  std::function<void(std::int64_t total)> Sent;
  TRVFrameTrace Trace;    // the framing's trace lines
  int TimeoutMs = 60000;  // bounds each wait for data and each write
  TRVFrameLimits Limits;  // the largest reply accepted
};

// A failed exchange.  RequestSent tells whether the whole request had gone
// out before the failure: the engine may then have carried it out.
class ERVTransportError : public ERVConnectionError {
public:
  ERVTransportError(const std::string& message, bool requestSent)
      : ERVConnectionError(message), requestSent_(requestSent) {}
  bool RequestSent() const { return requestSent_; }

private:
  bool requestSent_;
};

class TRVTransport {
public:
  virtual ~TRVTransport() = default;

  // True for the network road, where the server may be suspended or locked,
  // may have forgotten the caller, and connections break.
  virtual bool Remote() const = 0;

  // Runs one request of caller.  The reply's body replaces reply's content
  // (positioned at 0); answers the reply's header (result and Total).
  // Raises ERVTransportError when the road fails.
  virtual TReplyHeader Exchange(const TRVUserID& caller, std::uint16_t code, std::string_view body,
                                TMemoryStream& reply, const TRVExchangeHooks& hooks) = 0;
};

}  // namespace rv
