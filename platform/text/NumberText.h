// Numbers as text and back, with the original platform's rules.
//
// The rule for numbers stored as text: they are written with FloatToStr
// under StoredFormatSettings() ("." and at most 15 significant digits, so
// 0.1 + 0.2 is stored as "0.3" and 1.1500000000000001 as "1.15").
// FloatToShortestStr gives the round-trip form (up to 17 digits) for the
// few places that compare a value's exact text.
//
// Rounding: formats round the value's decimal digits with halves away from
// zero (see DecimalDigits.h); Round() rounds halves to the even neighbour
// and SimpleRound() halves away from zero, as their callers ask.
#pragma once

#include "platform/text/ConvertError.h"
#include "platform/text/FormatSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rv {

enum class TFloatFormat {
  ffGeneral,   // shortest of fixed and scientific, trailing zeros dropped
  ffExponent,  // d.ddddE+dd: precision digits, at least digits exponent digits
  ffFixed,     // digits decimals; scientific when the integer part has more than precision digits
  ffNumber,    // as ffFixed, with thousands separators
};

// The general format with 15 significant digits: "0.3", "1234.5", "1E20",
// "1E-5", "-0.25"; NaN and infinities give "NAN", "INF" and "-INF".
std::string FloatToStr(double value, const TFormatSettings& fs = StoredFormatSettings());
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs = StoredFormatSettings());
// The shortest text that reads back as exactly the same double.
std::string FloatToShortestStr(double value, const TFormatSettings& fs = StoredFormatSettings());

// Pattern formatting: "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal separator (shown only when decimals follow),
// "," anywhere for thousands separators, "E+0"/"E-0" scientific, text in
// quotes as it stands, up to three sections split by ";" (positive;
// negative;zero).  Any other character, "%" included, is copied.  An empty
// pattern gives FloatToStr.
std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& fs = StoredFormatSettings());

// Reads a number written with the settings' decimal separator: blanks
// around it, an optional sign, digits, decimals, an exponent.  No thousands
// separators.  Raises EConvertError "'<text>' is not a valid floating point
// value".
double StrToFloat(std::string_view text, const TFormatSettings& fs = StoredFormatSettings());
bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs = StoredFormatSettings());
double StrToFloatDef(std::string_view text, double def, const TFormatSettings& fs = StoredFormatSettings());

// The tolerant reader for numbers that may have been written under any
// locale: the settings' decimal separator first, then ",", then ".".
// Raises EConvertError "<text> is not a valid floating point Value." when
// none of them reads it.
double StrToFloatTolerant(std::string_view text, const TFormatSettings& fs = StoredFormatSettings());
bool TryStrToFloatTolerant(std::string_view text, double& value, const TFormatSettings& fs = StoredFormatSettings());

// Integers: leading blanks, an optional sign, decimal digits, or
// hexadecimal after "$" or "0x" ("$FF", "-$10").  Hexadecimal takes the
// whole unsigned range of the type, so "$FFFFFFFF" is -1 for StrToInt.
// Raises EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
bool TryStrToInt(std::string_view text, std::int32_t& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);
std::int32_t StrToIntDef(std::string_view text, std::int32_t def);

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4).  Raises EConvertError when the result does not fit.
std::int64_t Round(double value);
// Rounds to n decimals, halves away from zero (1.25 -> 1.3, -1.25 -> -1.3):
// Trunc(value / 10^-n +- 0.5) * 10^-n in binary floating point.
double SimpleRound(double value, int n);

// A size for people: "0.0mb" for 0, "0.1mb" for 1 to 99999 bytes, else one
// decimal of megabytes, or of gigabytes above 999999 megabytes, with the
// settings' thousands separator.  A size above 2^63 - 1 gives "0.1mb".
std::string FormatMegabytes(std::uint64_t bytes, const TFormatSettings& fs = UserFormatSettings());

}  // namespace rv
