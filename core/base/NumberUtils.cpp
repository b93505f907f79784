/*
 * Wraps the platform's number and date conversions with fallbacks and extra rules. Unreadable
 * input yields a default, a zero or an empty set, except in Norv_StrToFloat, which lets the
 * reader's error through. Dates with month names are rewritten to month numbers before parsing.
 * The set routines tie bit i to position i of memberNames, so both directions need the same list
 * in the same order.
 */
#include "core/base/NumberUtils.h"

#include <cmath>

#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"

namespace rv {

double Norv_StrToFloat(std::string_view text, const TFormatSettings& fs) {
  return StrToFloatTolerant(text, fs);
}

double Norv_StrToFloatDef(std::string_view text, double def, const TFormatSettings& fs) {
  double value = 0;
  if (Trim(text).empty() || !TryStrToFloatTolerant(text, value, fs)) return def;
  return value;
}

double Norv_RoundTo(int digit, double value) {
  // NaN and the infinities have no digits to round and come back unchanged.
  if (!std::isfinite(value)) return value;
  // The factor is at least 1, and the sign of digit decides whether to multiply or divide first:
  // digit 2 takes 1250 to 12.5, then 13, then 1300.
  const double factor = std::pow(10.0, std::abs(digit));
  // Dividing by the power of ten (rather than multiplying by its inverse)
  // gives 1.15 for 115 / 100, not 1.1500000000000001.
  const double rounded = digit < 0 ? std::round(value * factor) / factor : std::round(value / factor) * factor;
  if (digit < 0 && FloatToShortestStr(value).size() < FloatToShortestStr(rounded).size()) return value;
  return rounded;
}

std::string Norv_FormatSignificant(int digits, double value, const TFormatSettings& fs) {
  const double magnitude = std::fabs(value);
  // With 3 digits the limit is 999; 999.5 already goes this way and gives "1000".
  if (magnitude > std::pow(10.0, digits) - 1) return std::to_string(Round(value));
  int decimals = digits - 1;  // |value| < 1
  // Finds the highest power of ten not above the magnitude. For 12.345 and 3 digits that is 10 (i
  // = 1), leaving 3 - 1 - 1 = 1 decimal. Below 1 nothing matches and the preset stays.
  for (int i = digits - 1; i >= 0; --i) {
    if (std::pow(10.0, i) <= magnitude) {
      decimals = digits - i - 1;
      break;
    }
  }
  return FloatToStrF(value, TFloatFormat::ffFixed, 18, decimals, fs);
}

std::string Norv_LocalizeNumberFormat(std::string_view format, bool withCurrency, const TFormatSettings& fs) {
  std::string out;
  // A single pass, so an inserted separator is not replaced again: with "," as decimal and "." as
  // thousands separator, "#,##0.00" becomes "#.##0,00". Without withCurrency a "$" is kept as it
  // is.
  for (char c : format) {
    if (c == '.') out += fs.DecimalSeparator;
    else if (c == ',') out += fs.ThousandSeparator;
    else if (c == '$' && withCurrency) out += fs.CurrencyString;
    else out += c;
  }
  return out;
}

namespace {

// what must not be empty, or the search would stay at one place forever. Matches are located in an
// upper-case copy, but the rest of the text keeps its own case.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  const std::string upperText = UpperCase(text);
  const std::string upperWhat = UpperCase(what);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = upperText.find(upperWhat, from)) != std::string::npos; from = at + what.size()) {
    out.append(text, from, at - from);
    out += with;
  }
  out.append(text, from);
  text = out;
}

// Replaces every occurrence of name (ignoring case) in text by number.
bool ReplaceMonth(std::string& text, const std::string& name, int number) {
  // An empty month name in the settings is skipped, which also keeps ReplaceAll's precondition.
  if (name.empty() || UpperCase(text).find(UpperCase(name)) == std::string::npos) return false;
  ReplaceAll(text, name, std::to_string(number));
  return true;
}

TDateTime ParseDate(const std::string& text, const TFormatSettings& fs) {
  TDateTime date = 0;
  // 0 stands for failure, so 30 December 1899, whose value is 0 too, cannot be told from it.
  return TryStrToDate(text, date, fs) ? date : 0;
}

}  // namespace

TDateTime Norv_StrToDateFmt(std::string_view text, std::string_view shortDateFormat, char dateSeparator,
                            const TFormatSettings& fs) {
  TFormatSettings given = fs;
  given.ShortDateFormat = std::string(shortDateFormat);
  given.DateSeparator = dateSeparator;

  std::string upper = UpperCase(text);
  // A second copy takes the changed format; given keeps the caller's for the later attempt.
  // "5-Mar-2009" with "d-MMM-yyyy" becomes "5-3-2009" with "d-M-yyyy".
  TFormatSettings named = given;
  bool replaced = false;
  // Long names first, from December down, so "JUNE" is not taken for "JUN".
  for (int m = 12; m >= 1 && !replaced; --m)
    if ((replaced = ReplaceMonth(upper, fs.LongMonthNames[static_cast<std::size_t>(m - 1)], m)))
      ReplaceAll(named.ShortDateFormat, "MMMM", "M");
  // Runs only when no long name was found; the first hit ends the search.
  for (int m = 12; m >= 1 && !replaced; --m)
    if ((replaced = ReplaceMonth(upper, fs.ShortMonthNames[static_cast<std::size_t>(m - 1)], m)))
      ReplaceAll(named.ShortDateFormat, "MMM", "M");

  TDateTime result = replaced ? ParseDate(upper, named) : 0;
  // Reached without a month name or after the rewritten format failed. The text parsed here still
  // has any month name replaced by its number.
  if (result == 0) result = ParseDate(upper, given);
  return result;
}

std::string Norv_DateTimeToFileStamp(TDateTime dt) {
  const TDateTimeParts p = DecodeDateTime(dt);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d_%02d_%02d_%02d_%02d_%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                p.Second);
  return buf;
}

std::string Norv_SetToStr(std::uint32_t value, const std::vector<std::string>& memberNames) {
  std::string out = "[";
  bool first = true;
  // value has 32 bits, so names past the 32nd have no bit, and shifting that far would be
  // undefined. Value 5 with names A, B, C gives "[A,C]".
  for (std::size_t i = 0; i < memberNames.size() && i < 32; ++i) {
    if (!(value & (1u << i))) continue;
    if (!first) out += ',';
    out += memberNames[i];
    first = false;
  }
  return out + "]";
}

std::uint32_t Norv_StrToSet(std::string_view text, const std::vector<std::string>& memberNames) {
  const std::string s = Trim(text);
  // Keeps size() - 2 below from wrapping around; the dropped characters are not checked to be
  // brackets.
  if (s.size() < 2) return 0;
  const std::string inner = s.substr(1, s.size() - 2);
  std::uint32_t value = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = inner.find(',', from);
    const std::string name = Trim(std::string_view(inner).substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    // Empty pieces are skipped, so "[]" gives 0. "[A, c]" with names A, B, C sets bits 0 and 2,
    // giving 5; a repeated name changes nothing.
    for (std::size_t i = 0; i < memberNames.size() && i < 32; ++i)
      if (!name.empty() && SameText(memberNames[i], name)) value |= 1u << i;
    // The piece after the last comma has been handled by now, so the loop ends here.
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return value;
}

bool Norv_SameGUID(const TGUID& a, const TGUID& b) { return a == b; }

TGUID Norv_StrToGUIDDef(std::string_view text) {
  TGUID guid;
  if (!TryStringToGUID(text, guid)) return TGUID{};
  return guid;
}

}  // namespace rv
