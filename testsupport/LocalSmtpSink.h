// A mail sink for the tests of the mail client: python3's aiosmtpd on a
// loopback port of the system's choice, keeping each message it accepts as
// a file (mail1.eml, mail2.eml, ... with an "X-Envelope-To:" line first)
// and every byte it was sent in transcript.txt, so that a test sees which
// commands reached it.  It offers no TLS and no AUTH.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace rv::test {

class LocalSmtpSink {
public:
  // Keeps its files in folder (which must exist).
  explicit LocalSmtpSink(const std::string& folder) : folder_(folder) {
    static const char* kScript = R"PY(
import asyncio, os, socket, sys
from aiosmtpd.smtp import SMTP
folder = sys.argv[1]
class Handler:
    count = 0
    async def handle_DATA(self, server, session, envelope):
        Handler.count += 1
        name = os.path.join(folder, 'mail%d.eml' % Handler.count)
        with open(name + '.part', 'wb') as f:
            f.write(('X-Envelope-To: ' + ','.join(envelope.rcpt_tos) + '\r\n').encode())
            f.write(envelope.original_content)
        os.rename(name + '.part', name)
        return '250 OK'
class Logged(SMTP):
    def data_received(self, data):
        with open(os.path.join(folder, 'transcript.txt'), 'ab') as f:
            f.write(data)
        super().data_received(data)
async def main():
    s = socket.socket()
    s.bind(('127.0.0.1', 0))
    s.listen()
    handler = Handler()
    server = await asyncio.get_running_loop().create_server(lambda: Logged(handler, decode_data=False), sock=s)
    print('port', s.getsockname()[1], flush=True)
    await server.serve_forever()
asyncio.run(main())
)PY";
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    const std::string log = folder + "/sink.log";
    const char* argv[] = {"/usr/bin/python3", "-u", "-c", kScript, folder.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
      ::close(out[0]);
      throw std::runtime_error("cannot start the mail sink");
    }
    std::string line;
    for (char c; ::read(out[0], &c, 1) == 1 && c != '\n';) line += c;
    ::close(out[0]);
    if (line.rfind("port ", 0) != 0) {
      Stop();
      throw std::runtime_error("the mail sink did not start: " + line + " " + Read("sink.log"));
    }
    port_ = std::stoi(line.substr(5));
  }
  ~LocalSmtpSink() { Stop(); }
  LocalSmtpSink(const LocalSmtpSink&) = delete;
  LocalSmtpSink& operator=(const LocalSmtpSink&) = delete;

  int Port() const { return port_; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  // Every byte the clients sent so far.
  std::string Transcript() const { return Read("transcript.txt"); }
  // The messages accepted so far, in order.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (int n = 1; std::filesystem::exists(folder_ + "/mail" + std::to_string(n) + ".eml"); ++n)
      out.push_back(Read("mail" + std::to_string(n) + ".eml"));
    return out;
  }

private:
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
  }

  std::string folder_;
  int port_ = 0;
  pid_t pid_ = 0;
};

}  // namespace rv::test
