#include "platform/text/FormatSettings.h"

#include "platform/text/CodePage.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace rv {

namespace {

// A locale object for one call; freed on scope exit.
class TLocaleHandle {
public:
  explicit TLocaleHandle(const std::string& name) : loc_(::newlocale(LC_ALL_MASK, name.c_str(), nullptr)) {}
  ~TLocaleHandle() {
    if (loc_) ::freelocale(loc_);
  }
  TLocaleHandle(const TLocaleHandle&) = delete;
  TLocaleHandle& operator=(const TLocaleHandle&) = delete;
  explicit operator bool() const { return loc_ != nullptr; }
  locale_t get() const { return loc_; }

private:
  locale_t loc_;
};

// One langinfo text in 1252 (the locale's own code set may be UTF-8).
std::string Info(nl_item item, locale_t loc, bool utf8) {
  const char* s = ::nl_langinfo_l(item, loc);
  if (!s) return {};
  return utf8 ? Utf8ToWin1252(s) : std::string(s);
}

// A separator of one byte.  A separator that 1252 cannot hold (the narrow
// no-break space of some locales) becomes the no-break space $A0; an empty
// one (no grouping) falls back to the given default.
char Separator(const std::string& text, char fallback) {
  if (text.empty()) return fallback;
  if (text.size() != 1 || text == "?") return '\xA0';
  return text[0];
}

// The first character of a date pattern that is not a letter or a quote:
// the separator the pattern's "/" stands for.
char FirstSeparator(const std::string& pattern, char fallback) {
  for (const char c : pattern) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != '\'' && c != '"' && c != ' ') return c;
  }
  return fallback;
}

}  // namespace

std::string DatePatternFromStrftime(const std::string& pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c != '%' || i + 1 == pattern.size()) {
      out += c;
      continue;
    }
    char f = pattern[++i];
    // glibc's flags and modifiers ("%-d", "%Ey", "%Om"): only "-", no
    // padding, changes what is shown.
    bool noPad = false;
    while ((f == '-' || f == '_' || f == '0' || f == '^' || f == '#' || f == 'E' || f == 'O') &&
           i + 1 < pattern.size()) {
      noPad = noPad || f == '-';
      f = pattern[++i];
    }
    if (noPad) {
      const char* plain = f == 'd' ? "d" : f == 'm' ? "m" : f == 'H' || f == 'I' ? "h" : f == 'M' ? "n"
                        : f == 'S' ? "s" : nullptr;
      if (plain) {
        out += plain;
        continue;
      }
    }
    switch (f) {
      case 'd': out += "dd"; break;
      case 'e': out += "d"; break;
      case 'm': out += "mm"; break;
      case 'y': out += "yy"; break;
      case 'Y': out += "yyyy"; break;
      case 'b':
      case 'h': out += "mmm"; break;
      case 'B': out += "mmmm"; break;
      case 'a': out += "ddd"; break;
      case 'A': out += "dddd"; break;
      case 'H':
      case 'I': out += "hh"; break;
      case 'k':
      case 'l': out += "h"; break;
      case 'M': out += "nn"; break;
      case 'S': out += "ss"; break;
      case 'p':
      case 'P': out += "ampm"; break;
      case 'D': out += "mm/dd/yy"; break;
      case 'F': out += "yyyy-mm-dd"; break;
      case 'T': out += "hh:nn:ss"; break;
      case 'R': out += "hh:nn"; break;
      case 'r': out += "hh:nn:ss ampm"; break;
      case '%': out += '%'; break;
      default: break;  // time zone, week numbers ...: nothing to show
    }
  }
  return out;
}

const TFormatSettings& StoredFormatSettings() {
  static const TFormatSettings fixed;
  return fixed;
}

std::optional<TFormatSettings> FormatSettingsFromLocale(const std::string& localeName) {
  const TLocaleHandle loc(localeName);
  if (!loc) return std::nullopt;
  const bool utf8 = std::strcmp(::nl_langinfo_l(CODESET, loc.get()), "UTF-8") == 0;

  TFormatSettings fs;
  fs.DecimalSeparator = Separator(Info(RADIXCHAR, loc.get(), utf8), '.');
  fs.ThousandSeparator = Separator(Info(THOUSEP, loc.get(), utf8), fs.DecimalSeparator == ',' ? '.' : ',');
  if (fs.ThousandSeparator == fs.DecimalSeparator) fs.ThousandSeparator = fs.DecimalSeparator == ',' ? '.' : ',';

  const std::string dateFmt = Info(D_FMT, loc.get(), utf8);
  // The C and POSIX locales' "%m/%d/%y" would show two-digit years; people
  // there get the four-digit American form instead.
  const std::string shortDate = DatePatternFromStrftime(dateFmt == "%m/%d/%y" ? "%m/%d/%Y" : dateFmt);
  if (!shortDate.empty()) {
    fs.DateSeparator = FirstSeparator(shortDate, '/');
    // In a pattern "/" stands for the date separator.
    fs.ShortDateFormat.clear();
    for (const char c : shortDate) fs.ShortDateFormat += c == fs.DateSeparator ? '/' : c;
  }
  const std::string longTime = DatePatternFromStrftime(Info(T_FMT, loc.get(), utf8));
  if (!longTime.empty()) {
    fs.TimeSeparator = FirstSeparator(longTime, ':');
    fs.LongTimeFormat.clear();
    for (const char c : longTime) fs.LongTimeFormat += c == fs.TimeSeparator ? ':' : c;
    // The short form is the long one without its seconds.
    std::string shortTime = fs.LongTimeFormat;
    const auto sec = shortTime.find(":ss");
    if (sec != std::string::npos) shortTime.erase(sec, 3);
    fs.ShortTimeFormat = shortTime;
  }
  // Without a long-date pattern in the locale data, the month's and day's
  // names stand in the order of the short pattern.
  const auto d = fs.ShortDateFormat.find_first_of("dD");
  const auto m = fs.ShortDateFormat.find_first_of("mM");
  fs.LongDateFormat = d != std::string::npos && m != std::string::npos && d < m ? "dddd, d mmmm yyyy"
                                                                                 : "dddd, mmmm d, yyyy";

  const std::string am = Info(AM_STR, loc.get(), utf8);
  const std::string pm = Info(PM_STR, loc.get(), utf8);
  if (!am.empty() && !pm.empty()) {
    fs.TimeAMString = am;
    fs.TimePMString = pm;
  }
  for (int i = 0; i < 12; ++i) {
    fs.ShortMonthNames[i] = Info(static_cast<nl_item>(ABMON_1 + i), loc.get(), utf8);
    fs.LongMonthNames[i] = Info(static_cast<nl_item>(MON_1 + i), loc.get(), utf8);
  }
  for (int i = 0; i < 7; ++i) {
    fs.ShortDayNames[i] = Info(static_cast<nl_item>(ABDAY_1 + i), loc.get(), utf8);
    fs.LongDayNames[i] = Info(static_cast<nl_item>(DAY_1 + i), loc.get(), utf8);
  }

  // CRNCYSTR is the symbol preceded by "-" (before the number), "+" (after)
  // or "." (in place of the decimal separator).
  const std::string currency = Info(CRNCYSTR, loc.get(), utf8);
  if (currency.size() > 1) {
    fs.CurrencyString = currency.substr(1);
    const bool before = currency[0] == '-';
    const char* sep = ::nl_langinfo_l(__P_SEP_BY_SPACE, loc.get());
    const bool spaced = sep && *sep == 1;
    fs.CurrencyFormat = (before ? 0 : 1) + (spaced ? 2 : 0);
  } else if (currency.empty()) {
    fs.CurrencyString.clear();
  }
  const char* frac = ::nl_langinfo_l(__FRAC_DIGITS, loc.get());
  if (frac && *frac >= 0 && *frac <= 9) fs.CurrencyDecimals = *frac;
  return fs;
}

const TFormatSettings& UserFormatSettings() {
  static const TFormatSettings user = FormatSettingsFromLocale("").value_or(StoredFormatSettings());
  return user;
}

}  // namespace rv
