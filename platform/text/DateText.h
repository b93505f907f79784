// Dates and times as text and back, with the original platform's pattern
// language.  Patterns ignore case except where noted:
//   d dd         day without / with leading zero
//   ddd dddd     short / long day name          ddddd dddddd  short / long date pattern
//   m mm         month (minutes when right after an h token)
//   mmm mmmm     short / long month name
//   yy yyyy      two- / four-digit year
//   h hh         hour (12-hour when an am/pm token follows)
//   n nn s ss    minutes, seconds                z zzz         milliseconds
//   t tt         short / long time pattern       c             short date, and long time unless midnight
//   am/pm a/p    "am"/"pm" or "a"/"p" as written (case kept)
//   ampm         the settings' AM or PM text
//   /  :         the settings' date and time separators
//   "..." '...'  literal text
#pragma once

#include "platform/text/DateTime.h"
#include "platform/text/FormatSettings.h"

#include <string>
#include <string_view>

namespace rv {

std::string FormatDateTime(std::string_view pattern, TDateTime dt,
                           const TFormatSettings& fs = StoredFormatSettings());

// Reads a date in the order of the settings' short date pattern (day,
// month and year as numbers separated by the date separator).  A year of
// one or two digits is placed with the two-digit-year window; a missing
// year is the current one.  currentYear 0 takes the year from the clock.
bool TryStrToDate(std::string_view text, TDateTime& date, const TFormatSettings& fs = StoredFormatSettings(),
                  int currentYear = 0);
// As TryStrToDate; raises EConvertError "'<text>' is not a valid date".
TDateTime StrToDate(std::string_view text, const TFormatSettings& fs = StoredFormatSettings(), int currentYear = 0);

// The four-digit year of a two-digit one under the window: it falls in the
// hundred years that begin window years before currentYear.
int ExpandTwoDigitYear(int year, int window, int currentYear);

// Now, as the local wall-clock time.
TDateTime Now();

}  // namespace rv
