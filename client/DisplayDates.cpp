/*
 * Tries a date format on one probe date and stores the outcome, with a fallback format if needed,
 * in the program settings.
 */
#include "client/DisplayDates.h"

#include <string>

#include "core/base/NumberUtils.h"
#include "platform/text/DateText.h"
#include "platform/text/DateTime.h"

namespace rv {

bool SettleDisplayDates(TRVProgramSettings& settings, bool useRegional, const TFormatSettings& regional) {
  TFormatSettings fs = regional;
  fs.ShortDateFormat = settings.ClientDateFormat;
  fs.DateSeparator = settings.ClientDateSeparator;
  const std::string probe = FormatDateTime(settings.ClientDateFormat, EncodeDate(2000, 12, 1), fs);
  // A parse result of 0 counts as unreadable.
  const bool readable = Norv_StrToDateFmt(probe, settings.ClientDateFormat, settings.ClientDateSeparator, fs) != 0;
  if (!readable) {
    settings.ClientDateFormat = "dd-MMM-yy";
    settings.ClientDateSeparator = '-';
  }
  // The two results differ: with useRegional false and a good format the setting is false but the
  // answer is true.
  settings.RVUseClientDateFormat = useRegional && readable;
  return readable;
}

}  // namespace rv
