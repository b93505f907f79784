// The transport over TCP: each request goes with the 81-byte header and the
// extended header built from the caller's identity, and its final reply is
// read back (progress replies pass to the hooks).
#pragma once

#include <memory>
#include <string>

#include "engine/protocol/Socket.h"
#include "engine/protocol/Transport.h"

namespace rv {

class TRVSocketTransport : public TRVTransport {
public:
  // Opens the connection (TRVSocket::Connect); raises ERVConnectionError.
  void Connect(const std::string& host, const std::string& address, int port, const std::string& service,
               int timeoutMs);
  void Disconnect() { socket_.reset(); }
  bool Connected() const { return socket_ && socket_->Connected(); }

  bool Remote() const override { return true; }
  // A connection the server closed while it was idle fails before a byte
  // goes (RequestSent false), so the request can go again on a new one.
  TReplyHeader Exchange(const TRVUserID& caller, std::uint16_t code, std::string_view body, TMemoryStream& reply,
                        const TRVExchangeHooks& hooks) override;

private:
  std::unique_ptr<TRVSocket> socket_;
};

}  // namespace rv
