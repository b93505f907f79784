// The schedule editor's rules without its widgets: which of the editor's
// controls a pair of kinds shows, the copy the editor keeps of a schedule,
// the time-of-day entry's arithmetic and the time-window dialog's search
// for a free gap.  The schedule itself is engine/tasklib's TNorvTaskTimer,
// the same code the server fires tasks with.
#pragma once

#include <string>

#include "engine/tasklib/TaskTimer.h"

namespace rv {

// ---- The editor ----

struct TScheduleEditorVisibility {
  bool TimePanel = false;  // fire kind "at"
  bool Interval = false;   // fire kind "every": interval, unit and "..."
  bool WeekDays = false;   // day kind "on"
  bool DayInterval = false;  // day kind "every": day interval and "days"
  friend bool operator==(const TScheduleEditorVisibility&, const TScheduleEditorVisibility&) = default;
};
TScheduleEditorVisibility ScheduleEditorVisibility(TTaskTimeType fireKind, TTaskTimeType dayKind);

inline constexpr int kMinTimeInterval = 1;
inline constexpr int kMaxTimeInterval = 23;
inline constexpr int kMinDayInterval = 1;
inline constexpr int kMaxDayInterval = 90;

// The "..." button's hint: n + " Time Windows (Click to change time windows.)".
std::string TimeWindowsHint(int count);
inline constexpr const char* kFullDayHint = "Full Day (Click to change time windows)";

// Copies what the editor edits: the task name, the fire and day kinds,
// intervals, unit, weekdays, time of day and time windows.  Enabled,
// LastFired and CheckInterval of to stay as they were.  The fields are set
// through a specific-time state, so no half-copied repeat is computed.
void CopyScheduleFields(const TNorvTaskTimer& from, TNorvTaskTimer& to);

// The task page's scratch schedule: a specific time, every day, never
// fired, disabled.
void ResetScratchSchedule(TNorvTaskTimer& timer);
// The schedule's XML with the given Enabled; the schedule is enabled only
// while the text is made and left disabled in every case.
std::string ScheduleXMLWithEnabled(TNorvTaskTimer& timer, bool enabled);

// ---- The time-of-day entry ----

struct TTimePanelText {
  std::string Hour;    // "01".."12"
  std::string Minute;  // "00".."59"
  bool PM = false;
  friend bool operator==(const TTimePanelText&, const TTimePanelText&) = default;
};
// Seconds are dropped; hour 0 shows "12" AM.
TTimePanelText TimePanelTextOf(double timeOfDay);
// hour:minute:00.000 of what the entry shows; a text that is no number
// reads as 0.
double TimePanelTimeOf(const TTimePanelText& text);
// An up-down step that left [minimum, maximum] wraps to the other end.
int WrapUpDown(int value, int minimum, int maximum);

// ---- The time-window dialog ----

// The dialogs' "hh:nn AM/PM".
std::string TimeWindowText(double timeOfDay);
inline constexpr const char* kNoFreeTimeWindowText =
    "Cannot find a free time window to add.\r\nPlease adjust the time windows available to free up a slot.";
// Merges windows and looks for a gap keeping a minute to each neighbour;
// false when the day has none.
bool FindFreeTimeWindow(TTimeWindowList& windows, TTimeWindow& found);
// Removes the window at index; when none is left the whole day is added.
void DeleteTimeWindow(TTimeWindowList& windows, int index);
// Sets the window at index and merges the list.
void ReplaceTimeWindow(TTimeWindowList& windows, int index, const TTimeWindow& window);

}  // namespace rv
