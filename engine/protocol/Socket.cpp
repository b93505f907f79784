/*
 * Implements the client's connection and the server's listener over the system's socket calls. A
 * connected socket comes either from Connect, which tries each resolved address in turn, or from
 * Accept, which wraps a new descriptor. Reads block in the kernel under a receive time-out, while
 * writes never block in the send call and wait in poll against a deadline. A descriptor of -1
 * marks a closed socket, and both Close methods may be called repeatedly.
 */
#include "engine/protocol/Socket.h"
#include "platform/stream/SystemError.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace rv {
namespace {

// Splits the milliseconds into seconds and microseconds: 2500 gives 2 and 500000. Zero or a
// negative value leaves the structure at zero, which the kernel takes as no time limit.
void SetTimeout(int fd, int option, int timeoutMs) {
  timeval tv{};
  if (timeoutMs > 0) {
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
  }
  ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

void TuneConnected(int fd) {
  const int one = 1;
  // Requests are small and strictly alternate with replies: waiting to fill
  // packets would only add latency.
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A peer that vanished without closing is found out eventually.
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
}

// Connects one candidate address within timeoutMs; answers the descriptor
// or -1 with errno set.
int ConnectOne(const addrinfo& ai, int timeoutMs) {
  const int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC, ai.ai_protocol);
  if (fd < 0) return -1;
  // Non-blocking mode makes connect return at once, so that poll can bound the wait. The saved
  // flags are put back on success, because ReadSome counts on a blocking descriptor.
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int rc = ::connect(fd, ai.ai_addr, ai.ai_addrlen);
  if (rc < 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    do rc = ::poll(&p, 1, timeoutMs);
    while (rc < 0 && errno == EINTR);
    if (rc == 0) {
      errno = ETIMEDOUT;
      rc = -1;
    } else if (rc > 0) {
      // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded. The
      // value goes into errno so that this failure is reported the same way as the others.
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      errno = err;
      rc = err ? -1 : 0;
    }
  }
  if (rc < 0) {
    // close may overwrite errno, and Connect builds its message from it.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  ::fcntl(fd, F_SETFL, flags);
  return fd;
}

}  // namespace

TRVSocket::TRVSocket(int fd, int sendTimeoutMs) : fd_(fd), sendTimeoutMs_(sendTimeoutMs) {
  // A peer that never reads its replies must not hold the thread that
  // writes them: every write of an accepted socket is bounded too.
  TuneConnected(fd_);
}

TRVSocket::~TRVSocket() { Close(); }

void TRVSocket::Connect(const std::string& host, const std::string& address, int port,
                        const std::string& service, int timeoutMs) {
  // Any earlier connection is dropped first, so a failed call leaves the socket unconnected.
  Close();
  const std::string node = host.empty() ? address : host;
  const std::string serv = service.empty() ? std::to_string(port) : service;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (const int rc = ::getaddrinfo(node.c_str(), serv.c_str(), &hints, &list); rc != 0)
    throw ERVConnectionError("Cannot resolve " + node + ":" + serv + ": " + ::gai_strerror(rc));
  int error = EHOSTUNREACH;
  // Stops at the first address that accepts. Each candidate gets the whole timeoutMs, and when all
  // fail the last one's error is reported.
  for (addrinfo* ai = list; ai && fd_ < 0; ai = ai->ai_next) {
    fd_ = ConnectOne(*ai, timeoutMs);
    if (fd_ < 0) error = errno;
  }
  ::freeaddrinfo(list);
  if (fd_ < 0) throw ERVConnectionError(SystemErrorText("Cannot connect to " + node + ":" + serv, "", error));
  TuneConnected(fd_);
  sendTimeoutMs_ = timeoutMs;
  writeDue_.reset();
  // The new descriptor has no receive time-out yet, so the remembered one must not match:
  // otherwise SetReadTimeout would skip setting it. -2 also differs from -1, should a caller pass
  // that for no limit.
  readTimeoutMs_ = -2;
}

void TRVSocket::SetReadTimeout(int timeoutMs) {
  // Saves a system call when successive reads use the same time-out.
  if (timeoutMs == readTimeoutMs_) return;
  SetTimeout(fd_, SO_RCVTIMEO, timeoutMs);
  readTimeoutMs_ = timeoutMs;
}

long TRVSocket::ReadSome(void* buffer, std::size_t count, int timeoutMs) {
  if (fd_ < 0) throw ERVConnectionError("Socket not connected");
  SetReadTimeout(timeoutMs);
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, count, 0);
    // For a non-empty buffer, 0 means that the peer has closed its sending side; running out of
    // time is told apart by kTimedOut.
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return kTimedOut;
    throw ERVConnectionError(SystemErrorText("Socket read error", "", errno));
  }
}

std::size_t TRVSocket::WriteSome(const void* buffer, std::size_t count, bool more) {
  // iovec has no const form; sendmsg only reads from the buffer.
  iovec one{const_cast<void*>(buffer), count};
  return Send(&one, 1, count, more);
}

std::size_t TRVSocket::WriteParts(const std::string_view* parts, std::size_t count, bool more) {
  constexpr std::size_t kMaxParts = 8;
  // The fixed array avoids an allocation; longer lists go to the base class's version.
  if (count > kMaxParts) return TRVConnection::WriteParts(parts, count, more);
  iovec iov[kMaxParts];
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    iov[i] = iovec{const_cast<char*>(parts[i].data()), parts[i].size()};
    total += parts[i].size();
  }
  return Send(iov, count, total, more);
}

// Returns the bytes taken, which may be fewer than total, or 0 when the time ran out. With a 60000
// ms limit, a call that moves part of its bytes after 20000 ms leaves about 40000 ms for the call
// that sends the rest.
std::size_t TRVSocket::Send(iovec* parts, std::size_t count, std::size_t total, bool more) {
  if (fd_ < 0) throw ERVConnectionError("Socket not connected");
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = count;
  // The time-out runs from the first call for these bytes: a call that
  // moved only part of them leaves it running for the next.
  const auto now = std::chrono::steady_clock::now();
  const auto due = writeDue_ ? *writeDue_ : now + std::chrono::milliseconds(sendTimeoutMs_);
  // Cleared up front, so a completed, timed-out or failed write leaves no deadline behind; only a
  // partial one stores it again below.
  writeDue_.reset();
  for (;;) {
    // MSG_DONTWAIT keeps this one call from blocking though the descriptor itself blocks, so the
    // waiting is left to poll. MSG_MORE lets the kernel hold back a partial packet when further
    // bytes follow.
    const ssize_t n = ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT | (more ? MSG_MORE : 0));
    if (n >= 0) {
      if (static_cast<std::size_t>(n) < total) writeDue_ = due;
      return static_cast<std::size_t>(n);
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) throw ERVConnectionError(SystemErrorText("Socket write error", "", errno));
    // -1 makes poll wait without limit, the case of a send time-out of 0. Otherwise the remaining
    // time is worked out afresh on each round, so repeated wake-ups do not extend the deadline.
    int wait = -1;
    if (sendTimeoutMs_ > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
      if (left.count() <= 0) return 0;  // the peer took nothing in time
      wait = static_cast<int>(left.count());
    }
    pollfd p{fd_, POLLOUT, 0};
    int ready;
    do ready = ::poll(&p, 1, wait);
    while (ready < 0 && errno == EINTR);
    if (ready == 0) return 0;
    // Ready, or failed (then sendmsg reports why).
  }
}

void TRVSocket::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

void TRVSocket::Shutdown() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

bool TRVSocket::PeerGone() {
  if (fd_ < 0) return true;
  pollfd p{fd_, POLLIN, 0};
  // Nothing to read and no error reported means the connection is taken as alive; a failing poll
  // is treated the same way.
  if (::poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLERR | POLLHUP)) return true;
  char c;
  // Peeking leaves any byte in the queue. A result of 0 is the peer's orderly close, and only
  // "would block" counts as still usable.
  const ssize_t n = ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  // Bytes waiting before a request was sent belong to no request: the
  // connection is out of step and no use either.
  return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

std::string TRVSocket::PeerAddress() const {
  if (fd_ < 0) return {};
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {};
  if (ss.ss_family == AF_INET)
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&ss)->sin_addr, text, sizeof text);
  else if (ss.ss_family == AF_INET6)
    ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&ss)->sin6_addr, text, sizeof text);
  return text;
}

TRVListenSocket::~TRVListenSocket() { Close(); }

// The descriptor is kept in a local until bind and listen have both succeeded, so fd_ never shows
// a half-prepared socket to Accept.
void TRVListenSocket::Listen(const std::string& address, int port) {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // With a null node this flag makes the resolver give the wildcard address.
  hints.ai_flags = AI_PASSIVE;
  addrinfo* list = nullptr;
  const std::string serv = std::to_string(port);
  if (const int rc = ::getaddrinfo(address.empty() ? nullptr : address.c_str(), serv.c_str(), &hints, &list); rc)
    throw ERVConnectionError("Cannot resolve " + address + ": " + ::gai_strerror(rc));
  int error = EADDRNOTAVAIL;
  int fd = -1;
  for (addrinfo* ai = list; ai && fd < 0; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    // Lets a restarted server bind its port while old connections still linger in TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) break;
    error = errno;
    ::close(fd);
    fd = -1;
  }
  ::freeaddrinfo(list);
  if (fd < 0) throw ERVConnectionError(SystemErrorText("Cannot listen on port " + serv, "", error));
  sockaddr_storage ss{};
  // Asks the system for the bound port, since a request for port 0 learns its real number only
  // here.
  socklen_t len = sizeof ss;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
  fd_ = fd;
  port_ = ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                         : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
}

std::unique_ptr<TRVSocket> TRVListenSocket::Accept() {
  for (;;) {
    const int listenFd = fd_;
    if (listenFd < 0) return nullptr;
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return std::make_unique<TRVSocket>(fd, sendTimeoutMs_);
    // ECONNABORTED concerns one client that left before it was accepted; the listener itself still
    // works.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    return nullptr;  // closed, or out of descriptors
  }
}

void TRVListenSocket::Close() {
  // The atomic exchange hands the descriptor to one caller only, so two threads closing at once
  // cannot close the same number twice.
  const int fd = fd_.exchange(-1);
  if (fd < 0) return;
  // shutdown wakes a thread blocked in accept; close alone does not.
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace rv
