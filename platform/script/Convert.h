// Text <-> number and text <-> date conversions of the script engine.  All
// number texts use "." and no thousands separator; dates follow the
// FormatSettings the engine is given.  This is the one place the engine turns
// numbers and dates into text and back; the formatting itself is the text
// layer's (platform/text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/script/Value.h"

namespace rv::script {

// Shortest text for a double with at most 15 significant digits ("0.3",
// "1E15", "1.5E-5", "-2"); NaN and infinities as "NAN", "INF", "-INF".
std::string NumberToText(double d);

// Reads a number: optional blanks, sign, digits with an optional "." part
// and an optional exponent, optional blanks.  Integers that fit 32 or 64
// bits give Integer or Int64, everything else Double.  False when the text
// is not a number (the empty text is not a number).
bool TextToNumber(std::string_view text, Value& out);

// Date serials (days since 1899-12-30) and their parts.
double DateSerialOf(int year, int month, int day);  // month and day may overflow
void DateParts(double serial, int& year, int& month, int& day);
void TimeParts(double serial, int& hour, int& minute, int& second);
double TimeSerialOf(int hour, int minute, int second);
// Weekday of a serial, 1 = Sunday.
int WeekdayOf(double serial);
// The current local time as a serial.
double NowSerial();

// A date as text: the short date alone when there is no time of day, the
// long time alone when the date part is 0, else both separated by a blank.
std::string DateToText(double serial, const FormatSettings& fs);
// Reads "yyyy-mm-dd" or a date as the settings write it (StrToDate),
// optionally followed by a time "h:nn[:ss]"; or a time alone.
bool TextToDate(std::string_view text, const FormatSettings& fs, double& serial);

// Rounds half to even.
double RoundHalfEven(double d);

}  // namespace rv::script
