// Small helpers that the XML writers of the data model call for values.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/FormatSettings.h"

namespace rv {

// With decimals >= 0 the value is first rounded to that many decimals
// (value x 10^decimals rounded to the nearest integer, halves to even, and
// divided again), then written in the general form (FloatToStr) with the
// settings' decimal separator; the stored settings write ".".
std::string FloatToStrRounded(int decimals, double value, const TFormatSettings& fs = StoredFormatSettings());

// The integer of the trimmed text; def when it is blank or no number.
int StrToIntDefTrim(std::string_view text, int def);

}  // namespace rv
