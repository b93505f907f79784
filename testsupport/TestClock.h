// A wait clock that the test moves: SleepFor adds its duration to the
// clock's time at once (and lets other threads run), so that a loop that
// waits in steps of seconds runs through them without waiting; the sleeps
// are counted, and a hook sees the time after each.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/WaitClock.h"

namespace rv::test {

class TTestClock : public TWaitClock {
public:
  TTime Now() override {
    std::lock_guard guard(mutex_);
    return now_;
  }
  void SleepFor(std::chrono::milliseconds duration) override {
    std::function<void(std::chrono::milliseconds)> hook;
    std::chrono::milliseconds elapsed{};
    {
      std::lock_guard guard(mutex_);
      now_ += duration;
      sleeps_.push_back(duration);
      elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now_ - TTime{});
      hook = OnSleep;
    }
    if (hook) hook(elapsed);
    std::this_thread::yield();
  }

  // Called after each sleep with the time slept in all; set before the
  // clock is handed out.
  std::function<void(std::chrono::milliseconds elapsed)> OnSleep;

  std::vector<std::chrono::milliseconds> Sleeps() {
    std::lock_guard guard(mutex_);
    return sleeps_;
  }

private:
  std::mutex mutex_;
  TTime now_{};
  std::vector<std::chrono::milliseconds> sleeps_;
};

}  // namespace rv::test
