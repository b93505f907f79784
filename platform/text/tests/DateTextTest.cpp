/*
 * Pins how dates and times are held as day numbers, written through patterns and read back. The
 * first tests fix the encoding, with whole days before the point and the time of day after it, and
 * the later ones build their expected values with the same EncodeDate and EncodeDateTime. A
 * failure in the encoding tests should therefore be looked at first. Formatting and reading both
 * take a TFormatSettings, which supplies the separators and the patterns behind the short tokens.
 */
#include "platform/text/DateText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rv {
namespace {

TEST(DateTime, DayNumbersCountFrom18991230) {
  const struct {
    int y, m, d;
    double serial;
    // Runs from 1 for Sunday to 7 for Saturday: day 0 was a Saturday and has 7, the day after it
    // has 1.
    int dow;
  } cases[] = {
      {1899, 12, 30, 0, 7},      {1899, 12, 31, 1, 1},   {1900, 1, 1, 2, 2},     {1900, 3, 1, 61, 5},
      {1970, 1, 1, 25569, 5},    {2000, 2, 29, 36585, 3}, {2009, 3, 5, 39877, 5}, {2024, 11, 6, 45602, 4},
      {1, 1, 1, -693593, 2},     {9999, 12, 31, 2958465, 6}, {1899, 12, 29, -1, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
    const auto p = DecodeDateTime(c.serial);
    EXPECT_EQ(p.Year, c.y);
    EXPECT_EQ(p.Month, c.m);
    EXPECT_EQ(p.Day, c.d);
    EXPECT_EQ(p.DayOfWeek, c.dow) << c.y << "-" << c.m << "-" << c.d;
  }
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
  EXPECT_THROW(EncodeDate(2000, 13, 1), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  // A century year is a leap year only when 400 divides it. So 1900-03-01 is day 61: 1 January is
  // 2, plus 31 and 28 days.
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
}

TEST(DateTime, TimesRoundToTheMillisecondAndCountForwardsBeforeDayZero) {
  const TDateTime t = EncodeDateTime(2009, 3, 5, 14, 7, 9, 123);
  const auto p = DecodeDateTime(t);
  EXPECT_EQ(p.Hour, 14);
  EXPECT_EQ(p.Minute, 7);
  EXPECT_EQ(p.Second, 9);
  EXPECT_EQ(p.MilliSecond, 123);
  // Half a millisecond before midnight is the next day.
  const auto late = DecodeDateTime(EncodeDate(2009, 3, 5) + (kMSecsPerDay - 0.4) / kMSecsPerDay);
  // The time is 0.4 ms short of midnight and rounds up to a full day of milliseconds, which has to
  // carry into the date and not show as hour 24.
  EXPECT_EQ(late.Day, 6);
  EXPECT_EQ(late.Hour, 0);
  // -1.25 is 1899-12-29 06:00.
  const auto before = DecodeDateTime(-1.25);
  // The whole part, -1, picks the day, and the fraction counts forwards from its midnight: 0.25 of
  // a day is 6 hours. Before day zero a smaller number can thus be a later moment, as -1.25 is
  // later than -1.
  EXPECT_EQ(before.Day, 29);
  EXPECT_EQ(before.Hour, 6);
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  // Out of range and not a number give zeros rather than garbage.
  EXPECT_EQ(DecodeDateTime(1e300).Year, 0);
  EXPECT_EQ(DecodeDateTime(std::nan("")).Year, 0);
  EXPECT_EQ(DateTimeToUnix(UnixToDateTime(1234567890)), 1234567890);
  EXPECT_EQ(UnixToDateTime(0), kUnixDateDelta);
  // On an even time line -1.25 lies at -1 + 0.25 = -0.75 days, so that figure and not -1.25 has to
  // go into the seconds: (-0.75 - 25569) * 86400 = -2209226400.
  EXPECT_EQ(DateTimeToUnix(-1.25), static_cast<std::int64_t>((-0.75 - kUnixDateDelta) * 86400));
}

TEST(FormatDateTime, TokensAsTheSystemWritesThem) {
  const TDateTime morning = EncodeDateTime(2009, 3, 5, 9, 7, 9, 45);
  const TDateTime afternoon = EncodeDateTime(2009, 3, 5, 14, 7, 9, 123);
  const TDateTime midnight = EncodeDate(2024, 11, 6);
  // Together with midnight this covers both ends of the 12-hour clock, where hour 0 is written as
  // 12 am and hour 12 as 12 pm.
  const TDateTime noon = EncodeDateTime(2024, 11, 6, 12, 30, 0, 0);
  TFormatSettings dots;
  // A "/" in a pattern stands for this separator, so "MM/DD/YYYY" comes out as "03.05.2009".
  dots.DateSeparator = '.';
  const struct {
    const char* pattern;
    TDateTime when;
    const char* text;
    // Null selects StoredFormatSettings().
    const TFormatSettings* fs;
  } cases[] = {
      {"d/m/yy", morning, "5/3/09", nullptr},
      {"dd/mm/yyyy", morning, "05/03/2009", nullptr},
      {"ddd dddd", morning, "Thu Thursday", nullptr},
      {"mmm mmmm", morning, "Mar March", nullptr},
      {"MMM d, yyyy", midnight, "Nov 6, 2024", nullptr},
      {"mmmm d, yyyy", midnight, "November 6, 2024", nullptr},
      {"mmm dd, yyyy", midnight, "Nov 06, 2024", nullptr},
      {"dd-MMM-yyyy", midnight, "06-Nov-2024", nullptr},
      {"yyyy-mm-dd", midnight, "2024-11-06", nullptr},
      {"MM/DD/YYYY hh:nn:ss", afternoon, "03.05.2009 14:07:09", &dots},
      {"yyyy_mm_dd_hh_nn_ss", afternoon, "2009_03_05_14_07_09", nullptr},
      {" yyyy-mm-dd hh-nn-ss", afternoon, " 2009-03-05 14-07-09", nullptr},
      {"yyyy-mm-dd-hhnnss", afternoon, "2009-03-05-140709", nullptr},
      {"yyyymmdd hh:nn:ss:zzz", morning, "20090305 09:07:09:045", nullptr},
      {"h:n:s z", morning, "9:7:9 45", nullptr},
      {"hh:mm", afternoon, "14:07", nullptr},      // m after h is minutes
      {"h \"o'clock\" mm am/pm", afternoon, "2 o'clock 07 pm", nullptr},  // quotes keep m as minutes
      {"h 'at' nn", afternoon, "14 at 07", nullptr},  // a quoted "a" is no am/pm
      {"mm hh", afternoon, "03 14", nullptr},       // m before h is the month
      {"mmm d, yyyy h:nn:ss AM/PM", afternoon, "Mar 5, 2009 2:07:09 PM", nullptr},
      {"mmm d, yyyy h:nn am/pm", morning, "Mar 5, 2009 9:07 am", nullptr},
      {"MMM d, yyyy h:nn am/pm", midnight, "Nov 6, 2024 12:00 am", nullptr},
      {"h:nn am/pm", noon, "12:30 pm", nullptr},
      {"h:nn a/p", afternoon, "2:07 p", nullptr},
      {"h:nn A/P", morning, "9:07 A", nullptr},
      {"hh:nn ampm", afternoon, "02:07 PM", nullptr},
      {"hh 'h' am/pm", afternoon, "02 h pm", nullptr},
      {"mmm d yyyy hh:nn:ss", afternoon, "Mar 5 2009 14:07:09", nullptr},
      {"c", afternoon, "03/05/2009 14:07:09", nullptr},
      {"c", midnight, "11/06/2024", nullptr},
      {"ddddd", midnight, "11/06/2024", nullptr},
      {"dddddd", midnight, "Wednesday, November 6, 2024", nullptr},
      {"t", afternoon, "14:07", nullptr},
      {"tt", afternoon, "14:07:09", nullptr},
      {"\"Day\" d", midnight, "Day 6", nullptr},
      {"yyyy'", midnight, "2024", nullptr},  // an open quote runs to the end
      {"", afternoon, "03/05/2009 14:07:09", nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDateTime(c.pattern, c.when, c.fs ? *c.fs : StoredFormatSettings()), c.text) << c.pattern;
}

TEST(FormatDateTime, APatternThatNamesItselfDoesNotLoop) {
  TFormatSettings fs;
  // "ddddd" stands for the short date pattern, so this pattern expands to itself. "c" stands for
  // the short date and the long time, so the next setting leads back to its own start. Expansion
  // without a limit would never return.
  fs.ShortDateFormat = "ddddd";
  fs.LongTimeFormat = "c";
  EXPECT_NO_THROW(FormatDateTime("c", EncodeDateTime(2009, 3, 5, 1, 0, 0, 0), fs));
}

TEST(StrToDate, ReadsInTheOrderOfTheShortPattern) {
  auto with = [](const char* pattern, char sep) {
    TFormatSettings fs;
    fs.ShortDateFormat = pattern;
    fs.DateSeparator = sep;
    return fs;
  };
  const struct {
    const char* text;
    TFormatSettings fs;
    int y, m, d;  // 0: refused
  } cases[] = {
      {"12/25/2006", with("M/d/yyyy", '/'), 2006, 12, 25},
      {" 12 / 25 / 2006 ", with("M/d/yyyy", '/'), 2006, 12, 25},
      {"25.12.2006", with("dd/mm/yyyy", '.'), 2006, 12, 25},
      {"2006-12-25", with("yyyy/mm/dd", '-'), 2006, 12, 25},
      {"01-12-00", with("dd-M-yy", '-'), 2000, 12, 1},
      {"12.25.2006", with("mm.dd.yyyy", '.'), 2006, 12, 25},
      {"5/3/75", with("M/d/yyyy", '/'), 2075, 5, 3},   // the window with the year 2026
      {"5/3/76", with("M/d/yyyy", '/'), 1976, 5, 3},
      {"5/3", with("M/d/yyyy", '/'), 2026, 5, 3},      // no year: this year
      {"5/3/", with("M/d/yyyy", '/'), 0, 0, 0},
      {"12/25/2006/", with("M/d/yyyy", '/'), 2006, 12, 25},
      {"2/30/2006", with("M/d/yyyy", '/'), 0, 0, 0},
      {"12/25/2006x", with("M/d/yyyy", '/'), 0, 0, 0},
      {"12-25-2006", with("M/d/yyyy", '/'), 0, 0, 0},
      {"DEC/25/2006", with("M/d/yyyy", '/'), 0, 0, 0},
      {"", with("M/d/yyyy", '/'), 0, 0, 0},
      {"12", with("M/d/yyyy", '/'), 0, 0, 0},
      {"123456/1/1", with("M/d/yyyy", '/'), 0, 0, 0},
  };
  for (const auto& c : cases) {
    TDateTime d = -1;
    // The current year is passed in as 2026, so the rows do not depend on the clock. It puts
    // two-digit years in the window from 1976 to 2075: 75 becomes 2075 and 76 becomes 1976.
    const bool ok = TryStrToDate(c.text, d, c.fs, 2026);
    EXPECT_EQ(ok, c.y != 0) << c.text;
    // A row that should be refused holds zeros, and EncodeDate throws on those. Testing c.y as
    // well leaves a wrongly accepted text as a plain failed expectation.
    if (ok && c.y) {
      EXPECT_EQ(d, EncodeDate(c.y, c.m, c.d)) << c.text;
    }
  }
  EXPECT_THROW(StrToDate("x"), EConvertError);
  EXPECT_EQ(ExpandTwoDigitYear(99, 0, 2026), 2099);  // no window: this century
}

TEST(StrToDate, EveryFormattedDayReadsBack) {
  TFormatSettings fs;
  // The year needs four digits here: the loop covers more than a hundred years, so two digits
  // could not tell 1899 from 1999.
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.DateSeparator = '.';
  // Four steps make 29 days, so the walk drifts through the weekdays and through four times of
  // day, on both sides of day zero.
  for (TDateTime d = EncodeDate(1899, 1, 1); d < EncodeDate(2101, 1, 1); d += 7.25) {
    const std::string text = FormatDateTime("ddddd", d, fs);
    // The expected day is truncated, not floored: the second value, -363 + 7.25 = -355.75, lies on
    // day -355, while floor would give -356.
    EXPECT_EQ(StrToDate(text, fs), std::trunc(d)) << text;
  }
}

}  // namespace
}  // namespace rv
