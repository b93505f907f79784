// The clock a wait reads and sleeps on.  The system's is the steady clock
// and the thread's sleep; a test hands a waiting loop a clock that it moves
// itself, so that a wait of seconds runs at once and its steps can be
// counted.
#pragma once

#include <chrono>

namespace rv {

class TWaitClock {
public:
  using TTime = std::chrono::steady_clock::time_point;

  virtual ~TWaitClock() = default;
  virtual TTime Now() = 0;
  virtual void SleepFor(std::chrono::milliseconds duration) = 0;

  // The steady clock and std::this_thread::sleep_for, one for the process.
  static TWaitClock& System();
};

}  // namespace rv
