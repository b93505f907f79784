/*
 * Converts between calendar fields, TDateTime doubles and Unix seconds. Encoding checks the
 * fields, turns the date into a day count from 1970 and shifts it by kUnixDateDelta;
 * DecodeDateTime reverses this, and DecodeDate, DecodeTime and DayOfWeek all go through it. Before
 * day 0 the fraction runs against the sign of the number, so code that adds, splits or scales such
 * values has to treat negatives separately.
 */
#include "platform/text/DateTime.h"

#include <cmath>

namespace rv {

namespace {

// Days between 1970-01-01 and the given civil date (proleptic Gregorian),
// after H. Hinnant's days_from_civil.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last and lets one formula give the start
  // of each month. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080, and the
  // result is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: z = 0 gives doe 135080, yoe 369, doy 306 and mp 10, hence 1970-01-01.
// January and February belong to the March-based year before, so the last line adds 1 for them.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// TDateTime day numbers of 0001-01-01 and 9999-12-31.
constexpr double kMinDay = -693593.0;
constexpr double kMaxDay = 2958465.0;

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The month is checked before DaysInMonth is asked, and date stays untouched on failure.
bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  date = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))) +
         kUnixDateDelta;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& time) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    return false;
  time = ((hour * 3600000.0) + minute * 60000.0 + second * 1000.0 + msec) / kMSecsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, minute, second, msec, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  const TDateTime d = EncodeDate(year, month, day);
  const TDateTime t = EncodeTime(hour, minute, second, msec);
  // Before 1899-12-30 the day is negative but the time still counts forwards.
  return d < 0 ? d - t : d + t;
}

TDateTimeParts DecodeDateTime(TDateTime dt) {
  TDateTimeParts p;
  // Written as a negated range so that NaN fails too, and placed before the integer cast, which is
  // undefined for huge values. The extra day on each side admits times on the first and last day,
  // such as -693593.25.
  if (!(dt > kMinDay - 1 && dt < kMaxDay + 1)) return p;
  // Rounding the whole value before splitting lets a carry reach the date: 1.9999999999 becomes
  // day 2 at 00:00, not 24:00 on day 1.
  const auto total = static_cast<std::int64_t>(std::nearbyint(dt * kMSecsPerDay));
  const auto perDay = static_cast<std::int64_t>(kMSecsPerDay);
  const std::int64_t day = total / perDay;  // towards zero, as the format has it
  // The remainder takes the sign of total: -1.25 gives day -1 and ms -21600000, which is turned
  // into 06:00.
  std::int64_t ms = total % perDay;
  if (ms < 0) ms = -ms;
  // Rounding may have carried the last evening of 9999 into the next day.
  if (day < kMinDay || day > kMaxDay) return p;
  CivilFromDays(day - static_cast<std::int64_t>(kUnixDateDelta), p.Year, p.Month, p.Day);
  p.Hour = static_cast<int>(ms / 3600000);
  p.Minute = static_cast<int>(ms / 60000 % 60);
  p.Second = static_cast<int>(ms / 1000 % 60);
  p.MilliSecond = static_cast<int>(ms % 1000);
  // 1899-12-30 (day 0) was a Saturday.
  p.DayOfWeek = static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;
  return p;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  const auto p = DecodeDateTime(dt);
  year = p.Year, month = p.Month, day = p.Day;
}

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec) {
  const auto p = DecodeDateTime(dt);
  hour = p.Hour, minute = p.Minute, second = p.Second, msec = p.MilliSecond;
}

int DayOfWeek(TDateTime dt) { return DecodeDateTime(dt).DayOfWeek; }

TDateTime DateOf(TDateTime dt) { return std::trunc(dt); }

TDateTime TimeOf(TDateTime dt) { return std::fabs(dt - std::trunc(dt)); }

// A day count on a straight line (days since 1899-12-30, negative before)
// and the TDateTime form, whose fraction counts forwards even before day 0.
static TDateTime FromLinearDays(double x) {
  if (x >= 0) return x;
  // x = -0.75 has floor -1 and 0.25 of a day past it, so the result is -1.25.
  const double day = std::floor(x);
  return day - (x - day);
}

// Undoes FromLinearDays: -1.25 becomes -1 + 0.25 = -0.75. Differences are true durations only in
// this form.
static double ToLinearDays(TDateTime dt) {
  if (dt >= 0) return dt;
  const double day = std::trunc(dt);
  return day + std::fabs(dt - day);
}

TDateTime UnixToDateTime(std::int64_t seconds) {
  return FromLinearDays(static_cast<double>(seconds) / 86400.0 + kUnixDateDelta);
}

std::int64_t DateTimeToUnix(TDateTime dt) {
  // Rounds to the nearest second, since most times of day have no exact binary fraction and
  // truncation could lose one.
  return static_cast<std::int64_t>(std::nearbyint((ToLinearDays(dt) - kUnixDateDelta) * 86400.0));
}

}  // namespace rv
