/*
 * Decides what a text typed into a cell means: a Boolean, a number, a date or plain text, with a
 * number format where the typing implies one. The tests run in a fixed order and the first match
 * wins: leading apostrophe, TRUE or FALSE, number, then date. The locale chooses the separators
 * and the order of day, month and year. What matches nothing stays text, and no state is kept
 * between calls.
 */
#include "platform/excel/TypedEntry.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

enum class TDateOrder { MDY, DMY, YMD };

struct TLocaleRule {
  int Id;
  char Decimal;
  char Thousands;
  TDateOrder Order;
};

// The locales the quote sheets of our users are filled under; the rest
// read as US English.
constexpr std::array<TLocaleRule, 10> kLocales{{
    {1033, '.', ',', TDateOrder::MDY},  // English (United States)
    {2057, '.', ',', TDateOrder::DMY},  // English (United Kingdom)
    {4105, '.', ',', TDateOrder::DMY},  // English (Canada)
    {3084, ',', ' ', TDateOrder::YMD},  // French (Canada)
    {1036, ',', ' ', TDateOrder::DMY},  // French (France)
    {1031, ',', '.', TDateOrder::DMY},  // German (Germany)
    {1040, ',', '.', TDateOrder::DMY},  // Italian
    {3082, ',', '.', TDateOrder::DMY},  // Spanish
    {1043, ',', '.', TDateOrder::DMY},  // Dutch
    {1041, '.', ',', TDateOrder::YMD},  // Japanese
}};

const TLocaleRule& RuleOf(int locale) {
  for (const TLocaleRule& r : kLocales)
    if (r.Id == locale) return r;
  // The first row is the fallback for unknown locales, so US English must stay at the top of the
  // table.
  return kLocales[0];
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number in the locale's form: sign, digits (grouped by threes with the
// thousands separator, or not at all), decimals, exponent.  grouped tells
// whether separators were used.
bool ReadNumber(std::string_view t, const TLocaleRule& rule, double& value, bool& grouped, int& decimals) {
  // plain collects the form strtod reads, without separators and with '.' as the decimal point.
  // Under German rules "1.234,5" becomes "1234.5", with grouped set and decimals 1.
  std::string plain;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) plain += t[i++];
  std::size_t groupLen = 0, digits = 0;
  grouped = false;
  decimals = 0;
  // The first group may have one to three digits, and later ones need exactly three before another
  // separator. Under US rules "1234,567" stops at the comma and is refused as not fully read.
  for (; i < t.size(); ++i) {
    if (IsDigit(t[i])) {
      plain += t[i];
      ++digits;
      ++groupLen;
    } else if (t[i] == rule.Thousands && digits > 0 && (!grouped ? groupLen <= 3 : groupLen == 3) && i + 3 < t.size() + 1) {
      grouped = true;
      groupLen = 0;
    } else {
      break;
    }
  }
  // The last group must be complete as well: "1,23" under US rules is no number.
  if (grouped && groupLen != 3) return false;
  if (i < t.size() && t[i] == rule.Decimal) {
    plain += '.';
    ++i;
    for (; i < t.size() && IsDigit(t[i]); ++i, ++decimals, ++digits) plain += t[i];
  }
  // Refuses a lone sign or decimal point, while ".5" and "5." pass.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) plain += t[i++];
    const std::size_t start = i;
    for (; i < t.size() && IsDigit(t[i]); ++i) plain += t[i];
    if (i == start) return false;
  }
  if (i != t.size()) return false;
  char* end = nullptr;
  value = std::strtod(plain.c_str(), &end);
  // A value too large for a double, such as "1e999", becomes infinite and is refused, so it stays
  // text.
  return end && *end == '\0' && std::isfinite(value);
}

int DaysFromCivil(int y, int m, int d) {  // days since 1970-01-01
  // Years are counted from March, which puts the leap day at the end. For 1970-01-01 this gives y
  // 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool ReadDate(std::string_view t, const TLocaleRule& rule, double& serial) {
  int parts[3] = {0, 0, 0};
  int lens[3] = {0, 0, 0};
  int n = 0;
  char sep = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (IsDigit(c)) {
      // Four digits per part is the limit, which also keeps the int from overflowing.
      if (lens[n] >= 4) return false;
      parts[n] = parts[n] * 10 + (c - '0');
      ++lens[n];
    } else if ((c == '/' || c == '-' || c == '.') && (sep == 0 || sep == c) && n < 2 && lens[n] > 0) {
      sep = c;
      ++n;
    } else {
      return false;
    }
  }
  // All three parts are required, so "1/2" stays text.
  if (n != 2 || lens[2] == 0) return false;
  int y, m, d;
  switch (rule.Order) {
    case TDateOrder::MDY: m = parts[0], d = parts[1], y = parts[2]; break;
    case TDateOrder::DMY: d = parts[0], m = parts[1], y = parts[2]; break;
    default: y = parts[0], m = parts[1], d = parts[2]; break;
  }
  const int ylen = rule.Order == TDateOrder::YMD ? lens[0] : lens[2];
  // Two-digit years turn at 30: 29 is read as 2029 and 30 as 1930.
  if (ylen <= 2) y += y < 30 ? 2000 : 1900;
  else if (ylen != 4) return false;
  if (m < 1 || m > 12 || d < 1 || y < 1900 || y > 9999) return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The table allows 29 days in February, so common years are refused separately.
  if (d > kDays[m - 1] || (m == 2 && d == 29 && !leap)) return false;
  // Serials count days from 1899-12-30, which makes 2000-01-01 number 36526.
  serial = DaysFromCivil(y, m, d) - DaysFromCivil(1899, 12, 30);
  return true;
}

}  // namespace

TTypedValue ReadTypedEntry(std::string_view text, int locale) {
  TTypedValue v;
  if (!text.empty() && text.front() == '\'') {
    // The rest is taken as typed: "'007" gives the text "007", with no number or date test.
    v.Text = std::string(text.substr(1));
    v.QuotePrefix = true;
    return v;
  }
  // Text keeps the entry as typed, blanks included, even when a number is recognised below.
  v.Text = std::string(text);
  if (SameText(text, "TRUE") || SameText(text, "FALSE")) {
    v.Kind = TEntryKind::Boolean;
    v.Number = SameText(text, "TRUE") ? 1 : 0;
    return v;
  }
  const TLocaleRule& rule = RuleOf(locale);
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.empty()) return v;
  bool grouped = false;
  int decimals = 0;
  double number = 0;
  const bool percent = t.back() == '%';
  if (percent) t.remove_suffix(1);
  // Numbers go first, yet dates with dots still get through: under German rules "1.2.2020" fails
  // the grouping test, and ReadDate then takes it as 1 February 2020.
  if (ReadNumber(t, rule, number, grouped, decimals)) {
    v.Kind = TEntryKind::Number;
    if (percent) {
      // "12.5%" is stored as 0.125 with format 10, and "12%" as 0.12 with format 9.
      v.Number = number / 100;
      v.NumberFormatId = decimals > 0 ? 10 : 9;  // 0.00% or 0%
    } else {
      v.Number = number;
      if (grouped) v.NumberFormatId = decimals > 0 ? 4 : 3;  // #,##0.00 or #,##0
    }
    return v;
  }
  double serial = 0;
  // A removed percent sign rules out a date, since t no longer shows that it was there.
  if (!percent && ReadDate(t, rule, serial)) {
    v.Kind = TEntryKind::Number;
    v.Number = serial;
    v.NumberFormatId = 14;  // the short date of the reader's locale
  }
  return v;
}

}  // namespace rv
