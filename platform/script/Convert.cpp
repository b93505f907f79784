/*
 * Converts numbers, dates and times to and from text, and does the arithmetic on date serials.
 * TextToNumber checks the whole grammar by hand before it parses; TextToDate tries a lone time
 * first, then splits date from time and tries the fixed ISO form ahead of the form in the
 * settings. Both return false on failure and leave the result argument as it was. A serial holds
 * days in its whole part and the time of day in its fraction, which DateToText and TextToDate rely
 * on.
 */
#include "platform/script/Convert.h"

#include <charconv>
#include <cmath>

#include "platform/text/DateText.h"
#include "platform/text/DateTime.h"
#include "platform/text/NumberText.h"

namespace rv::script {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Reads digits at s[pos]; false when there are none.
bool ReadInt(std::string_view s, std::size_t& pos, int& value, std::size_t& digits) {
  const std::size_t start = pos;
  // Stopping at nine digits keeps value within int. A tenth digit stays at s[pos], where the
  // callers' checks for a separator or the end reject it.
  value = 0;
  while (pos < s.size() && IsDigit(s[pos]) && pos - start < 9) value = value * 10 + (s[pos++] - '0');
  digits = pos - start;
  return digits > 0;
}

bool ReadTime(std::string_view s, double& t) {
  std::size_t pos = 0, n;
  int h, mi, se = 0;
  if (!ReadInt(s, pos, h, n) || pos >= s.size() || s[pos] != ':') return false;
  ++pos;
  if (!ReadInt(s, pos, mi, n)) return false;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!ReadInt(s, pos, se, n)) return false;
  }
  // Trailing blanks pass; other text, such as the PM of "9:05 PM", does not.
  if (!TrimBlanks(s.substr(pos)).empty()) return false;
  if (h > 23 || mi > 59 || se > 59) return false;
  t = TimeSerialOf(h, mi, se);
  return true;
}

// "yyyy-mm-dd", whatever the settings say.
bool ReadIsoDate(std::string_view s, double& date) {
  std::size_t pos = 0, n;
  int y, m, d;
  // The year needs four digits, so "24-01-02" is left to the reader that follows the settings.
  if (!ReadInt(s, pos, y, n) || n != 4 || pos >= s.size() || s[pos++] != '-') return false;
  if (!ReadInt(s, pos, m, n) || pos >= s.size() || s[pos++] != '-') return false;
  if (!ReadInt(s, pos, d, n) || pos != s.size()) return false;
  return TryEncodeDate(y, m, d, date);
}

}  // namespace

std::string NumberToText(double d) { return FloatToStr(d, StoredFormatSettings()); }

bool TextToNumber(std::string_view text, Value& out) {
  std::string_view s = TrimBlanks(text);
  if (s.empty()) return false;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  const std::size_t digitsStart = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  std::size_t intDigits = i - digitsStart;
  bool isFloat = false;
  std::size_t fracDigits = 0;
  if (i < s.size() && s[i] == '.') {
    isFloat = true;
    ++i;
    const std::size_t f = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    fracDigits = i - f;
  }
  // Rejects a lone sign or point, while "5." and ".5" pass.
  if (intDigits + fracDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t ed = j;
    while (j < s.size() && IsDigit(s[j])) ++j;
    if (j == ed) return false;
    isFloat = true;
    i = j;
  }
  if (i != s.size()) return false;
  std::string_view num = s;
  // from_chars accepts a leading minus but no plus.
  if (num[0] == '+') num.remove_prefix(1);
  // An integer too large for 64 bits falls through to the double below: "9223372036854775808"
  // becomes about 9.22E18.
  if (!isFloat) {
    std::int64_t v = 0;
    auto r = std::from_chars(num.data(), num.data() + num.size(), v);
    if (r.ec == std::errc() && r.ptr == num.data() + num.size()) {
      out = Value::Int(v);
      return true;
    }
  }
  double d = 0;
  auto r = std::from_chars(num.data(), num.data() + num.size(), d);
  if (r.ptr != num.data() + num.size()) return false;
  if (r.ec == std::errc::result_out_of_range) d = num[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  out = Value(d);
  return true;
}

double DateSerialOf(int year, int month, int day) {
  // Months beyond 1-12 and days beyond the month carry over, as DateSerial does.
  std::int64_t y = year;
  // Counted from zero, the month splits into years and a rest by floor division: month 14 gives
  // 13, so one year on and February; month 0 gives -1, so one year back and December.
  std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
  y += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  m0 = ((m0 % 12) + 12) % 12;
  if (y < 1 || y > 9999) throw ScriptFault("Invalid argument to date encode: year " + std::to_string(y));
  // The day is added to the first of the month, so day 0 is the last day of the month before.
  return EncodeDate(static_cast<int>(y), static_cast<int>(m0 + 1), 1) + day - 1;
}

void DateParts(double serial, int& year, int& month, int& day) { DecodeDate(serial, year, month, day); }

void TimeParts(double serial, int& hour, int& minute, int& second) {
  int ms;
  DecodeTime(serial, hour, minute, second, ms);
}

double TimeSerialOf(int hour, int minute, int second) {
  return (static_cast<double>(hour) * 3600 + minute * 60.0 + second) / 86400.0;
}

int WeekdayOf(double serial) { return DayOfWeek(serial); }

double NowSerial() { return Now(); }

std::string DateToText(double serial, const FormatSettings& fs) {
  const double whole = std::trunc(serial);
  const bool hasTime = serial != whole;
  // A serial of exactly 0 has no time of day and so prints as a date.
  if (whole == 0 && hasTime) return FormatDateTime("tt", serial, fs);
  if (!hasTime) return FormatDateTime("ddddd", serial, fs);
  return FormatDateTime("ddddd tt", serial, fs);
}

bool TextToDate(std::string_view text, const FormatSettings& fs, double& serial) {
  std::string_view s = TrimBlanks(text);
  if (s.empty()) return false;
  if (ReadTime(s, serial)) return true;
  const std::size_t blank = s.find(' ');
  const std::string_view datePart = s.substr(0, blank);
  const std::string_view timePart = blank == std::string_view::npos ? std::string_view() : TrimBlanks(s.substr(blank));
  double date = 0, time = 0;
  if (!ReadIsoDate(datePart, date) && !TryStrToDate(datePart, date, fs)) return false;
  if (!timePart.empty() && !ReadTime(timePart, time)) return false;
  // Before day 0 the time counts away from zero: date -2 at 18:00 is -2.75.
  serial = date < 0 ? date - time : date + time;
  return true;
}

double RoundHalfEven(double d) {
  if (!std::isfinite(d)) return d;
  return std::nearbyint(d);  // the default rounding mode is to nearest, ties to even
}

}  // namespace rv::script
