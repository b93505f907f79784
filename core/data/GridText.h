// Conversions between cell texts and numbers used by the grids.  Stored
// numbers are written with "." whatever the locale and read tolerantly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

// A decimal 32-bit / 64-bit integer (leading blanks and a sign allowed);
// false for anything else.
bool ParseInt32(std::string_view text, std::int32_t& value);
bool ParseInt64(std::string_view text, std::int64_t& value);
// A number with "." or "," as decimal separator; false when it is none.
bool ParseNumber(std::string_view text, double& value);
// Up to 15 significant digits, "." as separator, no exponent for ordinary
// magnitudes (the general number text stored in grids).
std::string FormatNumber(double value);
// A day count (days since 30 December 1899) as "YYYY-MM-DD HH:NN:SS".
std::string FormatXMLDateTime(double days);
// The $B6-separated items of a text: none for the empty text, and a trailing
// $B6 gives no extra item.
std::vector<std::string> SplitItems(std::string_view text);

}  // namespace rv
