// A connection carries bytes between a client and the server: the framing
// of requests and replies (Framing.h) works on this interface, so that it
// runs over a TCP socket (Socket.h) or, in tests, over a recorded channel.
#pragma once

#include <cstddef>
#include <string_view>
#include <stdexcept>

namespace rv {

// A transport failure: the peer went away, a socket call failed, or the
// bytes that arrived do not form a request or reply.  The message is the
// text the caller reports.
class ERVConnectionError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TRVConnection {
public:
  static constexpr long kTimedOut = -1;

  virtual ~TRVConnection() = default;

  // Reads up to count bytes, waiting at most timeoutMs for the first one.
  // Answers the bytes read, 0 when the peer has closed the connection, or
  // kTimedOut when the wait ended without data.  Raises ERVConnectionError
  // when the connection failed.
  virtual long ReadSome(void* buffer, std::size_t count, int timeoutMs) = 0;
  // Writes up to count bytes; answers how many went (0: none could).  more
  // tells that further bytes follow at once, so they may share a packet.
  // Raises ERVConnectionError when the connection failed.
  virtual std::size_t WriteSome(const void* buffer, std::size_t count, bool more) = 0;
  // Writes the parts in order, as one write where the transport can; answers
  // how many bytes went in all (0: none could).
  virtual std::size_t WriteParts(const std::string_view* parts, std::size_t count, bool more) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t n = WriteSome(parts[i].data(), parts[i].size(), more || i + 1 < count);
      total += n;
      if (n < parts[i].size()) break;
    }
    return total;
  }
  virtual bool Connected() const = 0;
  virtual void Close() = 0;
};

}  // namespace rv
