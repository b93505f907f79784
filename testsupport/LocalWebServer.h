// Loopback ports for the tests of network clients: a web server (python3's
// http.server serving a folder, its request log kept in a file) that binds
// a port of the system's choice and reports it, and a port that refuses
// every connection.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>

extern char** environ;

namespace rv::test {

// A loopback port bound for the object's life but never listened on:
// every connection to it is refused, and no other program can take it.
class TRefusingLoopbackPort {
public:
  TRefusingLoopbackPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("no loopback port to bind");
    port_ = ntohs(addr.sin_port);
  }
  ~TRefusingLoopbackPort() { ::close(socket_); }
  TRefusingLoopbackPort(const TRefusingLoopbackPort&) = delete;
  TRefusingLoopbackPort& operator=(const TRefusingLoopbackPort&) = delete;

  int Port() const { return port_; }

private:
  int socket_;
  int port_ = 0;
};

class LocalWebServer {
public:
  // Serves folder on a port the system picks; the request log goes to
  // logFile.  Constructed, the server listens.
  LocalWebServer(const std::string& folder, const std::string& logFile) : log_(logFile) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    // Unbuffered, so that its first line ("Serving HTTP on ... port N")
    // comes as soon as it listens.
    const char* argv[] = {"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                          "--directory", folder.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
      ::close(out[0]);
      throw std::runtime_error("cannot start python3 -m http.server");
    }
    // Kept open for the server's life: it may write to it again.
    output_ = out[0];
    static const std::regex kServing("port (\\d+)");
    std::string line;
    std::smatch m;
    for (char c; ::read(output_, &c, 1) == 1 && c != '\n';) line += c;
    if (!std::regex_search(line, m, kServing)) {
      Stop();
      throw std::runtime_error("the local web server did not start: " + line);
    }
    port_ = std::stoi(m[1].str());
  }
  ~LocalWebServer() { Stop(); }
  LocalWebServer(const LocalWebServer&) = delete;
  LocalWebServer& operator=(const LocalWebServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& path = {}) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }
  // The request lines logged so far.
  std::string Log() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

private:
  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
    if (output_ >= 0) ::close(output_);
    output_ = -1;
  }

  int port_ = 0;
  std::string log_;
  pid_t pid_ = 0;
  int output_ = -1;
};

}  // namespace rv::test
