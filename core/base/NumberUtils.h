// Numbers, dates, sets and GUIDs as text and back.  Every routine takes its
// format settings as an argument (platform/text/FormatSettings.h): nothing
// reads or changes a process-wide setting, so request threads cannot race.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Guid.h"
#include "platform/text/DateTime.h"
#include "platform/text/FormatSettings.h"

namespace rv {

// The tolerant reader: the settings' decimal separator, then ",", then ".".
// Raises EConvertError "<text> is not a valid floating point Value.".
double Norv_StrToFloat(std::string_view text, const TFormatSettings& fs = UserFormatSettings());
// The default when the trimmed text is empty or cannot be read.
double Norv_StrToFloatDef(std::string_view text, double def, const TFormatSettings& fs = UserFormatSettings());

// value rounded at the power of ten 10^digit (digit -2: hundredths), halves
// away from zero.  For a negative digit the value itself is returned when
// its shortest text is shorter than the rounded value's.
double Norv_RoundTo(int digit, double value);

// value with digits significant digits: (3, 12.345) "12.3", (3, 0.012345)
// "0.01"; beyond 10^digits - 1 the value rounded to an integer (halves to
// even): (3, 1234.5) "1234".
std::string Norv_FormatSignificant(int digits, double value, const TFormatSettings& fs = UserFormatSettings());

// A number format written with "." decimal, "," thousands and "$" currency
// turned into the settings' separators (and currency text when asked).
std::string Norv_LocalizeNumberFormat(std::string_view format, bool withCurrency,
                                      const TFormatSettings& fs = UserFormatSettings());

// A date written in the short date format with the date separator; a month
// written by name (the settings' long or short month names, ignoring case)
// is read too.  0 when the text is no date.
TDateTime Norv_StrToDateFmt(std::string_view text, std::string_view shortDateFormat, char dateSeparator,
                            const TFormatSettings& fs = UserFormatSettings());

// "2009_03_05_14_07_09": year, month, day, hour, minute, second.
std::string Norv_DateTimeToFileStamp(TDateTime dt);

// A set as "[" + the names of its members in member order joined by "," +
// "]"; member i is bit i of value and has the name memberNames[i].
std::string Norv_SetToStr(std::uint32_t value, const std::vector<std::string>& memberNames);
// The set of a text of that form (trimmed, first and last character
// dropped, names trimmed and found ignoring case); unknown names are ignored.
std::uint32_t Norv_StrToSet(std::string_view text, const std::vector<std::string>& memberNames);

bool Norv_SameGUID(const TGUID& a, const TGUID& b);
// The GUID of "{8-4-4-4-12}" hexadecimal text; the all-zero GUID otherwise.
TGUID Norv_StrToGUIDDef(std::string_view text);

}  // namespace rv
