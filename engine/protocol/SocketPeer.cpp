// Whether a connection's other end belongs to this process.  The kernel
// lists every TCP socket in /proc/net/tcp and /proc/net/tcp6 with its local
// and remote address and its inode; the peer's socket is the one whose
// local end is our remote end and the other way round, and it is ours when
// one of /proc/self/fd links to "socket:[inode]".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/protocol/Socket.h"

namespace rv {
namespace {

// An address and port as the kernel's table writes them: the address's
// 32-bit words in the machine's order, in hexadecimal.  An IPv4 address
// mapped into IPv6 is written as IPv4, where its socket is listed.
std::string KernelText(const sockaddr_storage& a) {
  char text[64] = {};
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    std::snprintf(text, sizeof text, "%08X:%04X", v4.sin_addr.s_addr, ntohs(v4.sin_port));
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    std::uint32_t w[4];
    std::memcpy(w, &v6.sin6_addr, sizeof w);
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr))
      std::snprintf(text, sizeof text, "%08X:%04X", w[3], ntohs(v6.sin6_port));
    else
      std::snprintf(text, sizeof text, "%08X%08X%08X%08X:%04X", w[0], w[1], w[2], w[3], ntohs(v6.sin6_port));
  }
  return text;
}

bool IsLoopback(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in&>(a).sin_addr.s_addr) >> 24) == 127;
  if (a.ss_family != AF_INET6) return false;
  const in6_addr& v6 = reinterpret_cast<const sockaddr_in6&>(a).sin6_addr;
  return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

// The inode of the socket whose local end is local and remote end remote,
// or "" when the table has none.
std::string InodeOf(const std::string& local, const std::string& remote) {
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, from, to, skip, inode;
      fields >> slot >> from >> to;
      if (from != local || to != remote) continue;
      for (int i = 0; i < 6; ++i) fields >> skip;  // st, queues, timer, retransmits, uid, timeout
      fields >> inode;
      return inode;
    }
  }
  return {};
}

bool ThisProcessHolds(const std::string& inode) {
  const std::string target = "socket:[" + inode + "]";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code linkError;
    if (std::filesystem::read_symlink(entry.path(), linkError).string() == target) return true;
  }
  return false;
}

}  // namespace

bool TRVSocket::PeerInThisProcess() const {
  if (fd_ < 0) return false;
  sockaddr_storage peer{}, self{};
  socklen_t peerLength = sizeof peer, selfLength = sizeof self;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&self), &selfLength) != 0 || !IsLoopback(peer))
    return false;
  const std::string inode = InodeOf(KernelText(peer), KernelText(self));
  return !inode.empty() && inode != "0" && ThisProcessHolds(inode);
}

}  // namespace rv
