// The date format the client shows dates in.  The regional short date
// format is used only when the user chose regional dates and the format
// reads its own output back: a format the date parser cannot read would
// show dates that no entry or comparison could take again.
#pragma once

#include "core/data/ProgramSettings.h"
#include "platform/text/FormatSettings.h"

namespace rv {

// Writes 1 December 2000 with the regional format of settings and reads it
// back (regional: the month names and separator of the user's settings).
// An unreadable format is replaced by "dd-MMM-yy" with "-", and the answer
// is false: the caller turns the user's regional choice off.  Regional
// dates are shown when useRegional holds and the format is readable.
bool SettleDisplayDates(TRVProgramSettings& settings, bool useRegional, const TFormatSettings& regional);

}  // namespace rv
