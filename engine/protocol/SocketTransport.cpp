/*
 * Carries one request and its reply at a time over a TCP socket. Any failure drops the connection,
 * and the error's flag tells whether sending had completed.
 */
#include "engine/protocol/SocketTransport.h"

#include "engine/protocol/CallerIdentity.h"

namespace rv {

void TRVSocketTransport::Connect(const std::string& host, const std::string& address, int port,
                                 const std::string& service, int timeoutMs) {
  // Connecting a separate socket first means that a failed attempt leaves the present connection
  // in place.
  auto socket = std::make_unique<TRVSocket>();
  socket->Connect(host, address, port, service, timeoutMs);
  socket_ = std::move(socket);
}

TReplyHeader TRVSocketTransport::Exchange(const TRVUserID& caller, std::uint16_t code, std::string_view body,
                                          TMemoryStream& reply, const TRVExchangeHooks& hooks) {
  std::int32_t total = 0;
  try {
    if (!socket_ || socket_->PeerGone()) throw ERVConnectionError("Connection closed by the server");
    TRequestHeader header = RequestHeaderOf(caller);
    const std::string extended = EncodeExtendedHeader(ExtendedHeaderOf(caller, code));
    // The fixed header's code field holds a mark combined with the extended header's length; the
    // request's own code is passed to ExtendedHeaderOf.
    header.Code = static_cast<std::uint16_t>(kExtendedCodeMark | extended.size());
    total = SendRequest(*socket_, header, extended, body, hooks.Trace);
  } catch (const std::exception& e) {
    Disconnect();
    throw ERVTransportError(e.what(), false);
  }
  if (hooks.Sent) hooks.Sent(total);
  try {
    return ReadReply(*socket_, hooks.TimeoutMs, hooks.Limits, reply, hooks.Progress, hooks.Trace);
  } catch (const std::exception& e) {
    // Part of the reply may still be unread, and a later exchange would take it for its own.
    Disconnect();
    throw ERVTransportError(e.what(), true);
  }
}

}  // namespace rv
