// Number and date format settings as one value.  Every formatting and
// parsing routine of this layer takes a TFormatSettings; nothing reads or
// changes a process-wide locale, so request threads cannot race and a
// stored text never depends on who wrote it.
//
// Two kinds are made: the fixed settings for stored data (files, the wire,
// values kept as text: "." and English names, whatever the locale), and the
// user's settings, made once from the locale, for what is shown to people.
// All texts are Windows-1252.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace rv {

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "MM/dd/yyyy";
  std::string LongDateFormat = "dddd, mmmm d, yyyy";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  // Index 0 is January.
  std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames = {"January", "February", "March",     "April",
                                                "May",     "June",     "July",      "August",
                                                "September", "October", "November", "December"};
  // Index 0 is Sunday, as DayOfWeek() - 1.
  std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
  std::string CurrencyString = "$";
  // Where the currency string stands: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
  int CurrencyFormat = 0;
  int CurrencyDecimals = 2;
  // Two-digit years read by StrToDate fall in the hundred years that start
  // this many years before the current one (0: the current century).
  int TwoDigitYearCenturyWindow = 50;
};

// The fixed settings for stored data: "." decimal, "," thousands, "/" and
// ":" separators, "MM/dd/yyyy", English names, "$".
const TFormatSettings& StoredFormatSettings();

// Settings of a named locale ("de_DE.UTF-8"; "" means the one the
// environment names through LC_ALL, LC_NUMERIC, LC_TIME, LANG ...), read
// without touching the process locale.  Nothing when the locale is not
// installed.
std::optional<TFormatSettings> FormatSettingsFromLocale(const std::string& localeName);

// The user's settings: made once, on first use, from the environment's
// locale; the fixed settings when that locale cannot be loaded.
const TFormatSettings& UserFormatSettings();

// Turns a C strftime pattern ("%d.%m.%Y", "%H:%M:%S") into the pattern
// language of FormatDateTime ("dd.mm.yyyy", "hh:nn:ss").
std::string DatePatternFromStrftime(const std::string& pattern);

}  // namespace rv
