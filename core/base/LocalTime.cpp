/*
 * Gets zone offsets from the C library in whole seconds and applies them to the original value, so
 * fractions of a second survive. Change stamps build on the UTC clock and share one atomic across
 * threads.
 */
#include "core/base/LocalTime.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

namespace rv {

namespace {

constexpr double kSecondsPerDay = 86400.0;

time_t WholeSeconds(TDateTime t) {
  // Rounds down also before 1970: half a second before the epoch gives -1, not 0.
  return static_cast<time_t>(std::floor((t - kUnixDateDelta) * kSecondsPerDay));
}

}  // namespace

TDateTime Norv_UTCToLocal(TDateTime utc) {
  const time_t t = WholeSeconds(utc);
  struct tm local {};
  if (!::localtime_r(&t, &local)) return utc;
  return utc + static_cast<double>(local.tm_gmtoff) / kSecondsPerDay;
}

TDateTime Norv_LocalToUTC(TDateTime local) {
  // The wall-clock fields of the local time, read as if it were UTC ...
  const time_t asIfUtc = WholeSeconds(local);
  struct tm fields {};
  if (!::gmtime_r(&asIfUtc, &fields)) return local;
  // ... then placed in the local zone, which decides the offset.
  fields.tm_isdst = -1;
  const time_t utc = ::mktime(&fields);
  if (utc == static_cast<time_t>(-1)) return local;
  // The difference is the zone's offset: two hours east of UTC it is 7200, so two hours are taken
  // off.
  return local - static_cast<double>(asIfUtc - utc) / kSecondsPerDay;
}

TDateTime Norv_NowUTC() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return kUnixDateDelta + static_cast<double>(ms) / (kSecondsPerDay * 1000.0);
}

TDateTime Norv_NextChangeStampUTC() {
  static constexpr double kStep = 2e-10;
  static std::atomic<double> last{0};
  const double now = Norv_NowUTC();
  double previous = last.load(std::memory_order_relaxed);
  double next = 0;
  do {
    // A failed exchange reloads previous, so next is computed again from the newest stamp.
    next = now > previous ? now : previous + kStep;
  } while (!last.compare_exchange_weak(previous, next, std::memory_order_relaxed));
  return next;
}

}  // namespace rv
