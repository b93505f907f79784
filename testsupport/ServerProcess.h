// The server program started on a root of its own for a test or benchmark:
// the registry store and the XDG folders inside folder, a free loopback
// port read from the program's first line, SIGTERM when done.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace rv::test {

class TServerProcess {
public:
  TServerProcess(const std::filesystem::path& program, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    ::setenv("RAVLEN_REGISTRY", (folder / "registry.ini").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {program.string(), "-rs",    "--root",      (folder / "root").string(),
                                     "--port",         "0",      "--bind",      "127.0.0.1"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
      ::close(out[0]);
      throw std::runtime_error("cannot start " + program.string());
    }
    static const std::regex kListening("listening on port (\\d+)");
    std::string text;
    std::smatch m;
    for (char c; ::read(out[0], &c, 1) == 1;) {
      text += c;
      if (c == '\n' && std::regex_search(text, m, kListening)) break;
    }
    ::close(out[0]);
    if (!std::regex_search(text, m, kListening)) {
      Stop();
      throw std::runtime_error("the server did not start: " + text);
    }
    port_ = std::stoi(m[1].str());
  }
  ~TServerProcess() { Stop(); }
  TServerProcess(const TServerProcess&) = delete;
  TServerProcess& operator=(const TServerProcess&) = delete;

  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  // Ends the program with SIGTERM; its exit status (-1 when it did not exit).
  int Stop() {
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

private:
  pid_t pid_ = -1;
  int port_ = 0;
  int status_ = -1;
};

}  // namespace rv::test
