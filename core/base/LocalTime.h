// Local time and UTC for date-times (days since 30 December 1899), with the
// real time-zone rules of the machine (TZ, daylight saving included).
#pragma once

#include "core/base/FileTime.h"

namespace rv {

// The local wall-clock time of a UTC date-time.
TDateTime Norv_UTCToLocal(TDateTime utc);
// The UTC date-time of a local wall-clock time; the stamp of server-side
// dates.  A local time that occurs twice (when the clocks go back) or not at
// all (when they go forward) is resolved as the C library's mktime does.
TDateTime Norv_LocalToUTC(TDateTime local);
// The current UTC date-time, to the millisecond: the time stamp of changed
// records and lists.  Read from the system clock, so it never passes through
// local time (whose repeated hour in autumn would make it ambiguous).
TDateTime Norv_NowUTC();
// The current UTC date-time for a change stamp: later than every stamp this
// call gave before in the process, even within one millisecond.  A client
// that asks for what changed after the last stamp it was given compares with
// ">", so two changes in one millisecond must not share a stamp: the later
// one would never be sent.  The step (2e-10 day, about 17 microseconds) stays
// apart in the 15-digit text in which stamps are stored.
TDateTime Norv_NextChangeStampUTC();

}  // namespace rv
