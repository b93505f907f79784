// TDateTime: a date and time as a double counting days since 1899-12-30,
// the fraction the time of day (0.5 is noon).  Dates before 1899-12-30 are
// negative; their fraction still counts forwards from midnight
// (-1.25 is 1899-12-29 06:00).
#pragma once

#include "platform/text/ConvertError.h"

#include <cstdint>

namespace rv {

using TDateTime = double;

constexpr double kMSecsPerDay = 86400000.0;
// TDateTime of 1970-01-01 00:00, the Unix epoch.
constexpr double kUnixDateDelta = 25569.0;

struct TDateTimeParts {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
  int DayOfWeek = 0;  // 1 = Sunday ... 7 = Saturday; 0 when out of range
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1-12

// Years 1-9999.  EncodeDate and EncodeTime raise EConvertError "Invalid
// argument to date encode" / "Invalid argument to time encode".
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& time);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

// Splits a date-time, rounded to the nearest millisecond.  A value outside
// 0001-01-01 .. 9999-12-31 (or not a number) gives all zeros.
TDateTimeParts DecodeDateTime(TDateTime dt);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec);
int DayOfWeek(TDateTime dt);  // 1 = Sunday

TDateTime DateOf(TDateTime dt);  // midnight of the same day
TDateTime TimeOf(TDateTime dt);  // the time of day alone

// Seconds since the Unix epoch, both read as the same clock (no time-zone
// conversion here).
TDateTime UnixToDateTime(std::int64_t seconds);
std::int64_t DateTimeToUnix(TDateTime dt);

}  // namespace rv
