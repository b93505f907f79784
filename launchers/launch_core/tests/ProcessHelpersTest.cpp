// Finding the install's own server by its executable, stopping it in
// rounds, and the bootstrap's one-instance lock.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "launchers/launch_core/ProcessHelpers.h"

namespace rv {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A copy of sleep named RVEnterpriseServer in a folder of its own, started
// with SIGTERM ignored when asked: a server that does not answer the stop.
class TSleepingServers : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folders.
    folder_ = fs::temp_directory_path() / ("rv-process-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "install" / "Programs");
    fs::create_directories(folder_ / "other");
  }
  void TearDown() override {
    // Each child left is killed and reaped first, so that no copy of sleep outlives the test or
    // the folder it was started from.
    for (const pid_t pid : pids_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    fs::remove_all(folder_);
  }

  std::string Program(const std::string& where) {
    const fs::path file = folder_ / where / "RVEnterpriseServer";
    // An existing copy is reused, because a process started from it may still be running.
    if (!fs::exists(file)) fs::copy_file("/bin/sleep", file);
    return file.string();
  }

  pid_t Start(const std::string& program, bool ignoreStop) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // An ignored signal stays ignored across exec, so the unchanged sleep program behaves like a
      // server that does not react to SIGTERM.
      if (ignoreStop) ::signal(SIGTERM, SIG_IGN);
      ::execl(program.c_str(), program.c_str(), "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    pids_.push_back(pid);
    // The child is ours once its executable is the program.
    for (int i = 0; i < 200 && GetProcessIdByExeName(program) != pid; ++i) std::this_thread::sleep_for(10ms);
    return pid;
  }

  // The child's end: the signal that ended it, 0 while it runs.
  int EndSignal(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid) return 0;
    // A reaped pid must leave the list: its number may be given to another process, which TearDown
    // would then kill.
    std::erase(pids_, pid);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  }

  fs::path folder_;
  std::vector<pid_t> pids_;
};

TEST_F(TSleepingServers, OnlyTheInstallsOwnProgramIsFoundAndStopped) {
  const std::string server = Program("install/Programs");
  const pid_t other = Start(Program("other"), false);
  EXPECT_EQ(GetProcessIdByExeName(server), 0) << "a program of the same name elsewhere is not the server";
  // The rounds follow from the limits: a kill from round 3 means three SIGTERMs and then SIGKILL,
  // so three pairs of lines; giving up after 2 means two pairs and then the closing line, with the
  // kill at 100 never reached.
  struct TCase {
    const char* what;
    bool ignoresStop;
    int killFromRound, giveUpAfter;
    bool ends;
    int signal, rounds;
  } const cases[] = {
      {"answers the stop", false, 6, 10, true, SIGTERM, 1},
      {"ignores the stop: killed", true, 3, 10, true, SIGKILL, 3},
      {"ignores the stop, no kill before the end", true, 100, 2, false, 0, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t pid = Start(server, c.ignoresStop);
    ASSERT_EQ(GetProcessIdByExeName(server), pid);
    std::vector<std::string> lines;
    const TCloseRounds rounds{50ms, 50ms, c.killFromRound, c.giveUpAfter};
    const bool ended = CloseDesktopServer(server, [&](const std::string& l) { lines.push_back(l); }, rounds);
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Server Is Running"), c.rounds);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sending App a close message"), c.rounds);
    if (c.ends) {
      // The ended child is still unreaped here. Its exe link can no longer be read, which is how
      // CloseDesktopServer could see it gone before this wait.
      EXPECT_EQ(EndSignal(pid), c.signal);
    } else {
      EXPECT_EQ(EndSignal(pid), 0);
      EXPECT_EQ(lines.back(), "RVBootStrap: The server did not end after 2 rounds");
      ::kill(pid, SIGKILL);
    }
  }
  EXPECT_EQ(EndSignal(other), 0) << "the other install's program lives on";
}

TEST_F(TSleepingServers, AReplacedProgramFileStillNamesItsProcess) {
  const std::string server = Program("install/Programs");
  const pid_t pid = Start(server, false);
  // Removing the file makes the running process's link end in " (deleted)", and the new copy then
  // takes the same path; the process must be found all the same.
  fs::remove(server);
  fs::copy_file("/bin/sleep", server);
  EXPECT_EQ(GetProcessIdByExeName(server), pid);
}

TEST(InstanceLockTest, OnlyOneHolderAtATime) {
  const std::string file = (fs::temp_directory_path() / ("rv-lock-" + std::to_string(::getpid()))).string();
  {
    const TInstanceLock first(file);
    EXPECT_TRUE(first.Held());
    // flock belongs to the open file description, so a second open conflicts even within one
    // process and the test needs no child.
    const TInstanceLock second(file);
    EXPECT_FALSE(second.Held());
  }
  EXPECT_TRUE(TInstanceLock(file).Held()) << "the lock ends with its holder";
  // O_CREAT makes the file but not its folder, so the open fails and the lock counts as not held.
  EXPECT_FALSE(TInstanceLock("/nonexistent-folder/lock").Held());
  fs::remove(file);
}

}  // namespace
}  // namespace rv
