// The unit restarts the server only on failure: the hand-over to a newer
// server ends the process with 0 and leaves the rest to the bootstrap.
#include "server/ServiceUnit.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/stream/AtomicFile.h"

namespace rv {

namespace {

// A word of ExecStart in systemd's quoting.
std::string UnitQuote(const std::string& word) {
  std::string out = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '%') out += '%';  // a specifier otherwise
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string ServiceUnitText(const std::string& programFile, const std::string& root) {
  std::string exec = UnitQuote(programFile);
  if (!root.empty()) exec += " --root " + UnitQuote(root);
  return "[Unit]\n"
         "Description=" + std::string(kServiceDisplayName) + "\n"
         "After=network.target\n"
         "\n"
         "[Service]\n"
         "Type=notify\n"
         "ExecStart=" + exec + " -rs\n"
         "Restart=on-failure\n"
         "KillSignal=SIGTERM\n"
         "\n"
         "[Install]\n"
         "WantedBy=multi-user.target\n";
}

std::string InstallServiceUnit(const std::string& folder, const std::string& programFile, const std::string& root) {
  const std::string file = folder + "/" + kServiceName + ".service";
  WriteFileAtomic(file, ServiceUnitText(programFile, root), 0);
  return file;
}

void NotifyServiceReady() {
  const char* socketPath = getenv("NOTIFY_SOCKET");
  if (!socketPath || !*socketPath) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t length = strlen(socketPath);
  if (length >= sizeof(address.sun_path)) return;
  memcpy(address.sun_path, socketPath, length);
  if (address.sun_path[0] == '@') address.sun_path[0] = '\0';  // an abstract socket
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  static const char kReady[] = "READY=1";
  sendto(fd, kReady, sizeof(kReady) - 1, 0, reinterpret_cast<const sockaddr*>(&address),
         static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length));
  close(fd);
}

}  // namespace rv
