#include "platform/script/Convert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace rv::script {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

const std::int64_t kEpochShift = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

void Pad(std::string& out, int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  out += buf;
}

// Length of the run of character c at the start of s, ignoring case.
std::size_t RunOf(std::string_view s, char c) {
  std::size_t n = 0;
  while (n < s.size() && (s[n] | 0x20) == c) ++n;
  return n;
}

std::string FormatParts(double serial, std::string_view format, bool isTime) {
  int y, mo, d, h, mi, se;
  DateParts(serial, y, mo, d);
  TimeParts(serial, h, mi, se);
  std::string out;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = static_cast<char>(format[i] | 0x20);
    const std::size_t run = RunOf(format.substr(i), c);
    if (!isTime && c == 'y') {
      if (run >= 3) Pad(out, y, 4); else Pad(out, y % 100, 2);
    } else if (!isTime && c == 'm') {
      Pad(out, mo, run >= 2 ? 2 : 1);
    } else if (!isTime && c == 'd') {
      Pad(out, d, run >= 2 ? 2 : 1);
    } else if (isTime && c == 'h') {
      Pad(out, h, run >= 2 ? 2 : 1);
    } else if (isTime && (c == 'n' || c == 'm')) {
      Pad(out, mi, run >= 2 ? 2 : 1);
    } else if (isTime && c == 's') {
      Pad(out, se, run >= 2 ? 2 : 1);
    } else {
      out.append(format.substr(i, run ? run : 1));
      i += run ? run : 1;
      continue;
    }
    i += run;
  }
  return out;
}

// Reads digits at s[pos]; false when there are none.
bool ReadInt(std::string_view s, std::size_t& pos, int& value, std::size_t& digits) {
  const std::size_t start = pos;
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
  if (TrimBlanks(s.substr(pos)).size() != 0) return false;
  if (h > 23 || mi > 59 || se > 59) return false;
  t = TimeSerialOf(h, mi, se);
  return true;
}

}  // namespace

std::string NumberToText(double d) {
  if (std::isnan(d)) return "NAN";
  if (std::isinf(d)) return d < 0 ? "-INF" : "INF";
  if (d == 0) return "0";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  std::string s(buf);
  const auto e = s.find('e');
  if (e == std::string::npos) return s;
  // "1.5e-05" -> "1.5E-5", "1e+15" -> "1E15"
  std::string mant = s.substr(0, e);
  std::string exp = s.substr(e + 1);
  std::string sign;
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
    if (exp[0] == '-') sign = "-";
    exp.erase(0, 1);
  }
  while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
  return mant + "E" + sign + exp;
}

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
  if (num[0] == '+') num.remove_prefix(1);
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
  std::int64_t y = year;
  std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
  y += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  m0 = ((m0 % 12) + 12) % 12;
  const std::int64_t first = DaysFromCivil(y, static_cast<unsigned>(m0 + 1), 1);
  return static_cast<double>(first - kEpochShift + day - 1);
}

void DateParts(double serial, int& year, int& month, int& day) {
  const double whole = std::trunc(std::isfinite(serial) ? serial : 0);
  CivilFromDays(static_cast<std::int64_t>(whole) + kEpochShift, year, month, day);
}

void TimeParts(double serial, int& hour, int& minute, int& second) {
  if (!std::isfinite(serial)) serial = 0;
  const double frac = std::fabs(serial - std::trunc(serial));
  long secs = std::lround(frac * 86400.0);
  if (secs >= 86400) secs = 86399;
  hour = static_cast<int>(secs / 3600);
  minute = static_cast<int>(secs / 60 % 60);
  second = static_cast<int>(secs % 60);
}

double TimeSerialOf(int hour, int minute, int second) {
  return (static_cast<double>(hour) * 3600 + minute * 60.0 + second) / 86400.0;
}

int WeekdayOf(double serial) {
  // 1899-12-30 was a Saturday (7).
  const std::int64_t days = static_cast<std::int64_t>(std::floor(serial));
  return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

double NowSerial() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  const time_t t = ts.tv_sec;
  localtime_r(&t, &tm);
  const double day = DateSerialOf(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  const double secs = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + ts.tv_nsec / 1e9;
  return day + secs / 86400.0;
}

std::string DateToText(double serial, const FormatSettings& fs) {
  const double whole = std::trunc(serial);
  const bool hasTime = serial != whole;
  if (whole == 0 && hasTime) return FormatParts(serial, fs.timeFormat, true);
  std::string out = FormatParts(serial, fs.shortDateFormat, false);
  if (hasTime) out += " " + FormatParts(serial, fs.timeFormat, true);
  return out;
}

bool TextToDate(std::string_view text, const FormatSettings& fs, double& serial) {
  std::string_view s = TrimBlanks(text);
  if (s.empty()) return false;
  if (ReadTime(s, serial)) return true;
  int f[3];
  std::size_t len[3];
  std::size_t pos = 0;
  for (int k = 0; k < 3; ++k) {
    if (!ReadInt(s, pos, f[k], len[k])) return false;
    if (k < 2) {
      if (pos >= s.size() || (s[pos] != '-' && s[pos] != '.' && s[pos] != '/')) return false;
      ++pos;
    }
  }
  int y, m, d;
  if (len[0] == 4) {
    y = f[0], m = f[1], d = f[2];
  } else {
    // The order of y, m and d in the short date format.
    int order[3] = {0, 1, 2};  // positions of y, m, d
    const auto py = fs.shortDateFormat.find_first_of("yY");
    const auto pm = fs.shortDateFormat.find_first_of("mM");
    const auto pd = fs.shortDateFormat.find_first_of("dD");
    if (py != std::string::npos && pm != std::string::npos && pd != std::string::npos) {
      order[0] = (py > pm) + (py > pd);
      order[1] = (pm > py) + (pm > pd);
      order[2] = (pd > py) + (pd > pm);
    }
    y = f[order[0]], m = f[order[1]], d = f[order[2]];
    if (len[order[0]] <= 2) y += y < 50 ? 2000 : 1900;
  }
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  double t = 0;
  std::string_view rest = TrimBlanks(s.substr(pos));
  if (!rest.empty() && !ReadTime(rest, t)) return false;
  serial = DateSerialOf(y, m, d) + (DateSerialOf(y, m, d) < 0 ? -t : t);
  return true;
}

double RoundHalfEven(double d) {
  if (!std::isfinite(d)) return d;
  return std::nearbyint(d);  // the default rounding mode is to nearest, ties to even
}

}  // namespace rv::script
