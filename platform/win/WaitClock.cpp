/*
 * Provides the process-wide wait clock, built on first use over the steady clock, which changes to
 * the system time do not move.
 */
#include "platform/win/WaitClock.h"

#include <thread>

namespace rv {
namespace {

class TSystemWaitClock final : public TWaitClock {
public:
  TTime Now() override { return std::chrono::steady_clock::now(); }
  void SleepFor(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

TWaitClock& TWaitClock::System() {
  static TSystemWaitClock clock;
  return clock;
}

}  // namespace rv
