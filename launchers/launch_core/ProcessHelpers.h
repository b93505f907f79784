// The launchers' and the bootstrap's view of running processes: the process
// list, matching a program by name, finding the install's own server by its
// executable, the start of a program without a shell, the bootstrap's
// one-instance lock and the stop of a server that runs.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace rv {

// Adds the executable of every running process: its full path where it can
// be read (fullPaths), else its file name.
void GetProcessList(std::vector<std::string>& lines, bool fullPaths);

// Whether a process name names the wanted program: the file name of wanted,
// ignoring case, or its first 15 characters, because the kernel reports
// another user's processes by that short name only.
bool SameExeName(std::string_view wanted, std::string_view processName);

// Whether a process of the name of exeName runs (by SameExeName), whoever
// runs it and from wherever.
bool IsExeRunning(const std::string& exeName);

// The id of the first process whose executable (/proc/<pid>/exe) is the file
// exeFile, 0 when none.  A process of another install or user that merely
// has the same name never matches; a process whose program file has been
// replaced since it started still does.
pid_t GetProcessIdByExeName(const std::string& exeFile);

// Starts exeFile with the arguments as they are, without a shell, in a
// session of its own so that it outlives the launcher.  0 and the child's id
// in pid, or the errno of the failed start.
int StartProgram(const std::string& exeFile, const std::vector<std::string>& arguments, pid_t& pid);

// The bootstrap's instance lock: an exclusive, non-blocking flock on
// lockFile, held while the object lives.  Counting running bootstraps
// instead would let two that start together each see the other and both
// end, leaving the server down.
class TInstanceLock {
public:
  explicit TInstanceLock(const std::string& lockFile);
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // False when another process holds the lock (or the file cannot be made).
  bool Held() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

// The rounds of CloseDesktopServer: a SIGTERM each round, SIGKILL from
// KillFromRound on with KillWait more, and an end after GiveUpAfter rounds.
struct TCloseRounds {
  std::chrono::milliseconds RoundWait{2000};
  std::chrono::milliseconds KillWait{3000};
  int KillFromRound = 6;
  int GiveUpAfter = 10;
};

// Ends the server whose executable is serverFile: while it runs, "Server Is
// Running", SIGTERM (which the server answers in both its modes by stopping)
// and "Sending App a close message", then a round's wait; from the sixth
// round SIGKILL too.  True once no such process runs; false after the last
// round, with a line saying so.  debug receives the lines.
bool CloseDesktopServer(const std::string& serverFile, const std::function<void(const std::string&)>& debug,
                        const TCloseRounds& rounds = {});

}  // namespace rv
