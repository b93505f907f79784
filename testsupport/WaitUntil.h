// The bounded wait of the tests: a condition polled until it holds or a
// limit passes, so that a test waits for what it needs to see, never for a
// guessed time, and a fault ends it with a failure instead of a hang.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace rv::test {

// Long enough for a loaded machine; reached only when the awaited never
// comes.
inline constexpr std::chrono::milliseconds kWaitLimit{30000};

// A point kWaitLimit (or limit) ahead, for loops that poll in their own way
// (an event loop that runs until a condition).
class TDeadline {
public:
  explicit TDeadline(std::chrono::milliseconds limit = kWaitLimit) : end_(std::chrono::steady_clock::now() + limit) {}
  bool Passed() const { return std::chrono::steady_clock::now() >= end_; }

private:
  std::chrono::steady_clock::time_point end_;
};

// Polls condition until it holds (true) or limit passes (false).  Between
// polls runs between: a short sleep, or what must run for the condition to
// come true (a Qt test processes its events there).
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kWaitLimit,
                      const std::function<void()>& between = {}) {
  const TDeadline deadline(limit);
  for (;;) {
    if (condition()) return true;
    if (deadline.Passed()) return condition();
    if (between)
      between();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace rv::test
