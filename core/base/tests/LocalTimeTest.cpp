#include "core/base/LocalTime.h"

#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

// Clients ask for the changes after the last stamp they were given, with ">":
// two changes within one millisecond must still get stamps in order, and the
// stamps must stay apart in the text they are stored as.
TEST(LocalTime, ChangeStampsIncreaseEvenWithinOneMillisecond) {
  constexpr int kThreads = 4, kPerThread = 2000;
  std::vector<std::vector<TDateTime>> stamps(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&stamps, t] {
      for (int i = 0; i < kPerThread; ++i) stamps[static_cast<std::size_t>(t)].push_back(Norv_NextChangeStampUTC());
    });
  for (std::thread& thread : threads) thread.join();
  std::set<std::string> texts;
  for (const auto& own : stamps) {
    for (std::size_t i = 1; i < own.size(); ++i) ASSERT_GT(own[i], own[i - 1]);
    for (TDateTime stamp : own) texts.insert(FloatToStr(stamp));
  }
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(kThreads * kPerThread)) << "two stamps share one stored text";
  const double drift = (Norv_NextChangeStampUTC() - Norv_NowUTC()) * 86400.0;
  EXPECT_LT(drift, 1.0) << "stamps ran ahead of the clock";
}

}  // namespace
}  // namespace rv
