// The server's main thread: every server-handled request, the timers and
// every server message run on it, one at a time.  Connection threads hand
// work to it with Synchronize and wait until it has run.
//
// A hand-over where each side waits for the other (a task's log line, a
// request) would otherwise cost two trips through the scheduler: both
// sides first wait a few microseconds without sleeping, the caller for its
// work to be done, the main thread for the next work, and only then sleep.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rv {

class TRVMainLoop {
public:
  // Made on the main thread, which alone runs it.
  TRVMainLoop();

  // Runs work on the main thread and returns once it has run; what work
  // raises is raised here.  Called on the main thread, work runs at once.
  // After Quit, work no longer runs and Synchronize raises.
  void Synchronize(const std::function<void()>& work);

  // A timer calls tick on the main thread every interval while enabled.
  int AddTimer(std::chrono::milliseconds interval, std::function<void()> tick);
  void EnableTimer(int timer, bool enabled);

  // Runs queued work and due timers until Quit; stop is polled at least
  // every pollInterval (a signal handler's flag).
  void Run(const std::function<bool()>& stop, std::chrono::milliseconds pollInterval = std::chrono::milliseconds(100));
  void Quit();
  // On the main thread: runs queued work (no timers) until done answers
  // true, so that a thread the main thread waits for can still hand it work.
  void ServeUntil(const std::function<bool()>& done);
  bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

  // For a main thread that runs another event loop (the desktop window's):
  // wake is called, from any thread, whenever work is queued or the loop
  // quits, and the other loop then calls RunPending, which runs the due
  // timers and the queued work without waiting.  RunPending answers false
  // once the loop has quit.
  void SetWakeHook(std::function<void()> wake);
  bool RunPending();

private:
  struct TJob {
    const std::function<void()>* Work;
    std::exception_ptr* Error;
    std::atomic<bool>* Done;  // set under mutex_, after Error
  };
  struct TTimer {
    std::chrono::milliseconds Interval;
    std::function<void()> Tick;
    bool Enabled = false;
    std::chrono::steady_clock::time_point Next;
  };

  void RunDueTimers();
  // Runs every queued job; the lock is held on entry and on return.
  void RunJobs(std::unique_lock<std::mutex>& guard);
  // Without the lock: waits briefly, without sleeping, for work to queue.
  void AwaitJobsBriefly() const;

  const std::thread::id mainThread_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<TJob> jobs_;
  std::atomic<bool> hasJobs_{false};  // !jobs_.empty(), readable without the lock
  std::vector<TTimer> timers_;  // only touched on the main thread
  std::function<void()> wakeHook_;  // guarded by mutex_
  bool quit_ = false;
};

}  // namespace rv
