/*
 * Writes date-times as text through a pattern and reads dates back from digits. For writing,
 * FormatDateTime has TDateWriter split the value into parts once and then walk the pattern run by
 * run, with Append calling itself for tokens that stand for a settings pattern. For reading,
 * TryStrToDate pulls numbers and separators out with TDateScanner, assigns them by the letter
 * order of ShortDateFormat and leaves the calendar check to TryEncodeDate.
 */
#include "platform/text/DateText.h"

#include "platform/text/AsciiCase.h"

#include <time.h>

#include <cmath>

namespace rv {

namespace {

// pos must not exceed s.size(): the subtraction is unsigned and would wrap to a huge length.
bool StartsWithText(std::string_view s, std::size_t pos, std::string_view what) {
  return s.size() - pos >= what.size() && SameText(s.substr(pos, what.size()), what);
}

std::string Number(int value, int minDigits) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
  return s;
}

// Holds the settings by reference, so they must outlive the writer. Nested Append calls share
// lastToken_ and twelveHour_, so a pattern pulled in by t or c carries on from the state of the
// one that names it.
class TDateWriter {
public:
  TDateWriter(TDateTime dt, const TFormatSettings& fs) : p_(DecodeDateTime(dt)), fs_(fs) {}

  void Append(std::string_view f, int level) {
    // Patterns that name patterns (c, ddddd, t) go two levels deep at most,
    // so a settings pattern that names itself cannot loop.
    if (level >= 3) return;
    std::size_t i = 0;
    while (i < f.size()) {
      const char starter = f[i];
      char token = AsciiUpper(starter);
      const bool letter = token >= 'A' && token <= 'Z';
      if (letter) {
        // Separators and quoted text leave lastToken_ alone, so in "hh:mm" the m still follows the
        // h and means minutes. It is then remembered as N, which makes a further m run a month
        // again.
        if (token == 'M' && lastToken_ == 'H') token = 'N';
        lastToken_ = token;
      }
      std::size_t count = 1;
      while (i + count < f.size() && f[i + count] == starter) ++count;
      switch (token) {
        case 'Y':
          out_ += count <= 2 ? Number(p_.Year % 100, 2) : Number(p_.Year, 4);
          break;
        case 'M':
          if (count <= 2) out_ += Number(p_.Month, static_cast<int>(count));
          else out_ += MonthName(count == 3);
          break;
        case 'D':
          if (count <= 2) out_ += Number(p_.Day, static_cast<int>(count));
          else if (count == 3) out_ += DayName(true);
          else if (count == 4) out_ += DayName(false);
          else if (count == 5) Append(fs_.ShortDateFormat, level + 1);
          else Append(fs_.LongDateFormat, level + 1);
          break;
        case 'H': {
          int h = p_.Hour;
          // twelveHour_ covers an am/pm token already written, the look-ahead one still to come.
          // Hour 0 then shows as 12 and hour 15 as 3.
          if (twelveHour_ || TwelveHourAhead(f, i + count)) {
            if (h == 0) h = 12;
            else if (h > 12) h -= 12;
          }
          out_ += Number(h, count > 2 ? 2 : static_cast<int>(count));
          break;
        }
        case 'N': out_ += Number(p_.Minute, count > 2 ? 2 : static_cast<int>(count)); break;
        case 'S': out_ += Number(p_.Second, count > 2 ? 2 : static_cast<int>(count)); break;
        case 'Z': out_ += Number(p_.MilliSecond, count > 3 ? 3 : static_cast<int>(count)); break;
        case 'T': Append(count == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat, level + 1); break;
        case 'C':
          Append(fs_.ShortDateFormat, level + 1);
          // Tests the decoded parts, so a time that rounds to 0 ms after midnight counts as
          // midnight.
          if (p_.Hour || p_.Minute || p_.Second || p_.MilliSecond) {
            out_ += ' ';
            Append(fs_.LongTimeFormat, level + 1);
          }
          break;
        case 'A':
          // The run length of "am/pm" is just 1, so the token's own length replaces it; otherwise
          // "m/pm" would be read as further tokens.
          count = AmPm(f, i);
          break;
        case '/':
          count = 1;
          out_ += fs_.DateSeparator;
          break;
        case ':':
          count = 1;
          out_ += fs_.TimeSeparator;
          break;
        case '"':
        case '\'': {
          const auto end = f.find(starter, i + 1);
          const std::size_t stop = end == std::string_view::npos ? f.size() : end;
          out_.append(f.substr(i + 1, stop - i - 1));
          // Steps over both quotes: for 'at' at i = 0, stop is 3 and count becomes 4. Without a
          // closing quote the literal runs to the end of the pattern and there is no second quote
          // to add.
          count = stop - i + (end == std::string_view::npos ? 0 : 1);
          break;
        }
        default:
          // Any other character, letters included, stands for itself.
          out_.append(f.substr(i, count));
          break;
      }
      i += count;
    }
  }

  const std::string& Text() const { return out_; }

private:
  std::string MonthName(bool shortName) const {
    // Month is 0 when the date was out of range; the name is then left empty instead of indexing
    // before the array.
    if (p_.Month < 1) return {};
    return shortName ? fs_.ShortMonthNames[p_.Month - 1] : fs_.LongMonthNames[p_.Month - 1];
  }
  std::string DayName(bool shortName) const {
    if (p_.DayOfWeek < 1) return {};
    return shortName ? fs_.ShortDayNames[p_.DayOfWeek - 1] : fs_.LongDayNames[p_.DayOfWeek - 1];
  }

  // An hour is on the 12-hour clock when the next "a" or "h" outside quotes
  // after it starts an am/pm token.
  static bool TwelveHourAhead(std::string_view f, std::size_t from) {
    // Quoted text is skipped so that letters in a literal decide nothing. The next hour token ends
    // the search, as a later am/pm belongs to that one. Only f itself is searched, not the
    // patterns its tokens name.
    char quote = 0;
    for (std::size_t i = from; i < f.size(); ++i) {
      const char c = f[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == 'a' || c == 'A') {
        return StartsWithText(f, i, "am/pm") || StartsWithText(f, i, "a/p") || StartsWithText(f, i, "ampm");
      } else if (c == 'h' || c == 'H') {
        return false;
      }
    }
    return false;
  }

  // Writes an am/pm token at f[i]; returns its length (1 for a plain "a").
  std::size_t AmPm(std::string_view f, std::size_t i) {
    const bool pm = p_.Hour >= 12;
    if (StartsWithText(f, i, "am/pm")) {
      // Copies from the pattern itself, which keeps its case: offset 0 is the "am" half, offset 3
      // the "pm" half.
      out_.append(f.substr(i + (pm ? 3 : 0), 2));
      twelveHour_ = true;
      return 5;
    }
    if (StartsWithText(f, i, "a/p")) {
      out_ += f[i + (pm ? 2 : 0)];
      twelveHour_ = true;
      return 3;
    }
    if (StartsWithText(f, i, "ampm")) {
      out_ += pm ? fs_.TimePMString : fs_.TimeAMString;
      twelveHour_ = true;
      return 4;
    }
    out_ += f[i];
    return 1;
  }

  TDateTimeParts p_;
  const TFormatSettings& fs_;
  std::string out_;
  char lastToken_ = 0;
  bool twelveHour_ = false;
};

// The order of day, month and year in a short date pattern: the first of
// the letters Y, M and D decides.
enum class TDateOrder { MDY, DMY, YMD };

// "dd/mm/yyyy" gives DMY; a pattern with none of the three letters counts as MDY.
TDateOrder DateOrderOf(std::string_view pattern) {
  for (const char c : pattern) {
    switch (AsciiUpper(c)) {
      case 'Y': return TDateOrder::YMD;
      case 'M': return TDateOrder::MDY;
      case 'D': return TDateOrder::DMY;
      default: break;
    }
  }
  return TDateOrder::MDY;
}

class TDateScanner {
public:
  explicit TDateScanner(std::string_view s) : s_(s) {}
  void SkipBlanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  // Up to four digits after optional blanks; len receives how many.
  bool Number(int& value, int& len) {
    SkipBlanks();
    value = 0;
    len = 0;
    // Stopping at four digits keeps value within 9999. A fifth digit stays unread and makes the
    // caller's next separator or end check fail.
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9' && len < 4) {
      value = value * 10 + (s_[pos_++] - '0');
      ++len;
    }
    return len > 0;
  }
  bool Char(char c) {
    SkipBlanks();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool AtEnd() const { return pos_ >= s_.size(); }

private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

int CurrentYear() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  return local.tm_year + 1900;
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime dt, const TFormatSettings& fs) {
  TDateWriter w(dt, fs);
  // An empty pattern shows the date and, unless midnight, the time.
  w.Append(pattern.empty() ? std::string_view("c") : pattern, 0);
  return w.Text();
}

// With currentYear 2024 and window 50, base is 1974: 80 becomes 1980, while 30 first becomes 1930,
// lies before base and moves to 2030. Window 0 just adds the current century.
int ExpandTwoDigitYear(int year, int window, int currentYear) {
  const int base = currentYear - window;
  year += base / 100 * 100;
  if (window > 0 && year < base) year += 100;
  return year;
}

// date is written only on success, by TryEncodeDate at the end.
bool TryStrToDate(std::string_view text, TDateTime& date, const TFormatSettings& fs, int currentYear) {
  if (currentYear == 0) currentYear = CurrentYear();
  TDateScanner scan(text);
  int n1, n2, n3, l1, l2, l3;
  if (!(scan.Number(n1, l1) && scan.Char(fs.DateSeparator) && scan.Number(n2, l2))) return false;
  const TDateOrder order = DateOrderOf(fs.ShortDateFormat);
  int y, m, d;
  if (scan.Char(fs.DateSeparator)) {
    if (!scan.Number(n3, l3)) return false;
    int yearLen;
    switch (order) {
      case TDateOrder::MDY: y = n3, yearLen = l3, m = n1, d = n2; break;
      case TDateOrder::DMY: y = n3, yearLen = l3, m = n2, d = n1; break;
      default: y = n1, yearLen = l1, m = n2, d = n3; break;
    }
    // The number of digits typed decides, not the value: "05" is expanded, "0005" stays year 5.
    if (yearLen <= 2) y = ExpandTwoDigitYear(y, fs.TwoDigitYearCenturyWindow, currentYear);
  } else {
    // With two numbers there is no year to place, so a year-first pattern reads them as month and
    // day, like MDY.
    y = currentYear;
    if (order == TDateOrder::DMY) d = n1, m = n2;
    else m = n1, d = n2;
  }
  scan.Char(fs.DateSeparator);  // a closing separator is allowed
  scan.SkipBlanks();
  // Leftover text, such as a time after the date, rejects the whole input.
  if (!scan.AtEnd()) return false;
  return TryEncodeDate(y, m, d, date);
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& fs, int currentYear) {
  TDateTime d;
  if (!TryStrToDate(text, d, fs, currentYear)) throw EConvertError("'" + std::string(text) + "' is not a valid date");
  return d;
}

TDateTime Now() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  struct tm local {};
  ::localtime_r(&ts.tv_sec, &local);
  TDateTime d = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // The system clock may report second 60 for a leap second, which EncodeTime would reject with an
  // exception.
  TDateTime t = EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                           static_cast<int>(ts.tv_nsec / 1000000));
  // Plain addition is right only from 1899-12-30 on; earlier days need the subtraction
  // EncodeDateTime does.
  return d + t;
}

}  // namespace rv
