#include "core/base/LocalTime.h"

#include "platform/text/DateText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace rv {
namespace {

// Sets TZ for one test and restores it afterwards.
class TimeZone {
public:
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (hadOld_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

private:
  std::string old_;
  bool hadOld_ = false;
};

constexpr double kHour = 1.0 / 24;
// 2024-01-15 and 2024-07-01 as date-times.
constexpr double kWinterDay = 45306;
constexpr double kSummerDay = 45474;

TEST(LocalTime, DaylightSavingRulesApply) {
  const struct {
    const char* tz;
    double utc;
    double local;
  } cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", kWinterDay + 12 * kHour, kWinterDay + 13 * kHour},
      {"CET-1CEST,M3.5.0,M10.5.0/3", kSummerDay + 12 * kHour, kSummerDay + 14 * kHour},
      {"EST5EDT,M3.2.0,M11.1.0", kWinterDay + 12 * kHour, kWinterDay + 7 * kHour},
      {"EST5EDT,M3.2.0,M11.1.0", kSummerDay + 12 * kHour, kSummerDay + 8 * kHour},
      {"EST5EDT,M3.2.0,M11.1.0", kSummerDay + 2 * kHour, kSummerDay - 1 + 22 * kHour},
      {"UTC0", kSummerDay + 0.25, kSummerDay + 0.25},
  };
  for (const auto& c : cases) {
    TimeZone zone(c.tz);
    EXPECT_NEAR(Norv_UTCToLocal(c.utc), c.local, 1e-9) << c.tz << " " << c.utc;
    EXPECT_NEAR(Norv_LocalToUTC(c.local), c.utc, 1e-9) << c.tz << " " << c.local;
  }
}

TEST(LocalTime, FractionsOfASecondSurviveTheRoundTrip) {
  TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const double utc = kSummerDay + 0.123456789;
  EXPECT_NEAR(Norv_LocalToUTC(Norv_UTCToLocal(utc)), utc, 1e-10);
  // Before 1970 too.
  const double old = 1000.75;
  EXPECT_NEAR(Norv_LocalToUTC(Norv_UTCToLocal(old)), old, 1e-10);
}

// The UTC clock agrees with the local clock in a zone far from UTC.
TEST(LocalTime, NowUtcIsTheLocalClockInUtc) {
  TimeZone zone("EST5EDT,M3.2.0,M11.1.0");
  const double before = Norv_LocalToUTC(Now());
  const double utc = Norv_NowUTC();
  const double after = Norv_LocalToUTC(Now());
  const double second = 1.0 / 86400;
  EXPECT_GE(utc, before - second);
  EXPECT_LE(utc, after + second);
}

}  // namespace
}  // namespace rv
