// Blocking TCP sockets: the client's connection to the server and the
// server's listening socket.  Every wait and every write is bounded by a
// time-out; writes never raise SIGPIPE.  A write's time-out covers all the
// bytes it was given: when the peer took only part of them, the calls for
// the rest share what is left of it.
#pragma once

#include <sys/uio.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/protocol/Connection.h"

namespace rv {

// How long a write may wait for the peer to take bytes, unless told
// otherwise.
inline constexpr int kDefaultSendTimeoutMs = 60000;

class TRVSocket : public TRVConnection {
public:
  TRVSocket() = default;
  // Takes over an accepted descriptor; every write waits at most
  // sendTimeoutMs (0: no bound).
  TRVSocket(int fd, int sendTimeoutMs);
  ~TRVSocket() override;
  TRVSocket(const TRVSocket&) = delete;
  TRVSocket& operator=(const TRVSocket&) = delete;

  // Connects to host (a name), or to address when host is empty, at port
  // or, when service is not empty, at the port that service names.  The
  // connection attempt and every later write are bounded by timeoutMs.
  // Raises ERVConnectionError with the system's message.
  void Connect(const std::string& host, const std::string& address, int port, const std::string& service,
               int timeoutMs);

  long ReadSome(void* buffer, std::size_t count, int timeoutMs) override;
  std::size_t WriteSome(const void* buffer, std::size_t count, bool more) override;
  std::size_t WriteParts(const std::string_view* parts, std::size_t count, bool more) override;
  bool Connected() const override { return fd_ >= 0; }
  void Close() override;
  // Ends both directions but keeps the descriptor until Close: a thread
  // blocked reading or writing on the socket returns.  Safe from another
  // thread while the socket is open.
  void Shutdown();

  // True when the peer has closed its end or the connection has failed,
  // seen without waiting (a server closes idle connections).
  bool PeerGone();
  // The peer's IP address as text ("" when not connected).
  std::string PeerAddress() const;
  // True when the other end is a loopback socket held by this very process
  // (SocketPeer.cpp): the kernel's connection table names the peer's socket,
  // and this process's descriptors hold it.
  bool PeerInThisProcess() const;

private:
  void SetReadTimeout(int timeoutMs);
  // Writes the parts (total bytes) as far as the peer takes them within the
  // send time-out.
  std::size_t Send(iovec* parts, std::size_t count, std::size_t total, bool more);

  int fd_ = -1;
  int readTimeoutMs_ = -2;  // the time-out the socket was last given
  int sendTimeoutMs_ = kDefaultSendTimeoutMs;
  // When the bytes of an unfinished write must have left: a write that
  // moved only part of its bytes keeps the time its first call began with,
  // so that a peer taking a byte now and then cannot stretch it.
  std::optional<std::chrono::steady_clock::time_point> writeDue_;
};

class TRVListenSocket {
public:
  TRVListenSocket() = default;
  ~TRVListenSocket();
  TRVListenSocket(const TRVListenSocket&) = delete;
  TRVListenSocket& operator=(const TRVListenSocket&) = delete;

  // Listens on address ("" for every address) and port (0 picks a free
  // one).  Raises ERVConnectionError.
  void Listen(const std::string& address, int port);
  int Port() const { return port_; }
  // The bound of every write on the sockets Accept answers from now on.
  void SetSendTimeout(int timeoutMs) { sendTimeoutMs_ = timeoutMs; }
  // Waits for the next connection; nothing once the socket is closed.
  std::unique_ptr<TRVSocket> Accept();
  // Closes the socket; a thread blocked in Accept returns.
  void Close();

private:
  std::atomic<int> fd_{-1};  // Close may come from another thread than Accept
  int port_ = 0;
  int sendTimeoutMs_ = kDefaultSendTimeoutMs;
};

}  // namespace rv
