/*
 * Carries out the schedule editor's arithmetic and its edits to schedules and time-window lists.
 * Times of day are fractions of a day, which the gap search converts to whole milliseconds and
 * back. Deleting or replacing a window copies the list to a vector, changes the copy and writes it
 * back whole. The scratch schedule is reset by copying a fresh timer over it and then setting the
 * fields that the copy leaves alone.
 */
#include "admin/admin_core/ScheduleEditing.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/text/DateText.h"

namespace rv {

namespace {

constexpr long long kMsPerMinute = 60000;
constexpr long long kMsPerDay = 86400000;

// Gaps are found on whole milliseconds, so a window ending at 07:59 is one
// minute before one starting at 08:00 and not a rounding error away.
long long Ms(double timeOfDay) { return std::llround(timeOfDay * kMsPerDay); }
double TimeOfMs(long long ms) { return static_cast<double>(ms) / kMsPerDay; }

std::vector<TTimeWindow> Windows(const TTimeWindowList& list) {
  std::vector<TTimeWindow> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
  return out;
}

void SetWindows(TTimeWindowList& list, const std::vector<TTimeWindow>& windows) {
  list.Clear();
  for (const TTimeWindow& w : windows) list.Add(w.Start, w.End);
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2d", value);
  return text;
}

// Reads a leading number, so "7x" gives 7 and an empty text gives 0.
int NumberOf(const std::string& text) {
  int value = 0;
  return std::sscanf(text.c_str(), "%d", &value) == 1 ? value : 0;
}

}  // namespace

TScheduleEditorVisibility ScheduleEditorVisibility(TTaskTimeType fireKind, TTaskTimeType dayKind) {
  TScheduleEditorVisibility v;
  v.TimePanel = fireKind == TTaskTimeType::ttSpecific;
  v.Interval = !v.TimePanel;
  v.WeekDays = dayKind == TTaskTimeType::ttSpecific;
  v.DayInterval = !v.WeekDays;
  return v;
}

std::string TimeWindowsHint(int count) {
  return std::to_string(count) + " Time Windows (Click to change time windows.)";
}

// The two timers must be different objects: to is switched to a specific time before the kind of
// from is read at the end.
void CopyScheduleFields(const TNorvTaskTimer& from, TNorvTaskTimer& to) {
  to.TaskName = from.TaskName;
  to.SetTimeType(TTaskTimeType::ttSpecific);
  to.SetTimeSpecific(from.TimeSpecific());
  to.SetTimeUnit(from.TimeUnit());
  to.SetTimeInterval(from.TimeInterval());
  to.SetTimeWindows(from.TimeWindows());
  to.SetDayType(from.DayType());
  to.SetDaysOn(from.DaysOn());
  to.SetDayInterval(from.DayInterval());
  // The real kind goes last, once the interval, unit, windows and day fields it works with are in
  // place.
  to.SetTimeType(from.TimeType());
}

void ResetScratchSchedule(TNorvTaskTimer& timer) {
  TNorvTaskTimer fresh;  // specific time, hourly unit, every day
  CopyScheduleFields(fresh, timer);
  // CopyScheduleFields does not touch these three, so they would otherwise keep the values of the
  // schedule edited before.
  timer.LastFired = kNeverFired;
  timer.SetCheckInterval(1000);
  timer.SetEnabled(false);
}

std::string ScheduleXMLWithEnabled(TNorvTaskTimer& timer, bool enabled) {
  timer.SetEnabled(enabled);
  std::string text;
  try {
    text = timer.GetXMLText();
  } catch (...) {
    timer.SetEnabled(false);
    throw;
  }
  timer.SetEnabled(false);
  return text;
}

TTimePanelText TimePanelTextOf(double timeOfDay) {
  int hour, minute, second, msec;
  DecodeTime(timeOfDay, hour, minute, second, msec);
  TTimePanelText text;
  text.PM = hour >= 12 && hour <= 23;
  // Hour 0 shows as 12, 12 stays 12 and 13 becomes 1, so 13:30 gives "01", "30" and PM.
  const int shown = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
  text.Hour = TwoDigits(shown);
  text.Minute = TwoDigits(minute);
  return text;
}

double TimePanelTimeOf(const TTimePanelText& text) {
  int hour = NumberOf(text.Hour);
  // Twelve is the special case both ways: 12 PM stays 12 and 12 AM becomes 0, while 1 PM becomes
  // 13.
  if (text.PM && hour < 12) hour += 12;
  if (!text.PM && hour == 12) hour = 0;
  const int minute = NumberOf(text.Minute);
  TDateTime time = 0;
  // An entry typed past its range gives midnight rather than a day's overflow.
  if (!TryEncodeTime(hour, minute, 0, 0, time)) time = 0;
  return time;
}

int WrapUpDown(int value, int minimum, int maximum) {
  assert(minimum <= maximum);
  // With the range 1 to 12, a step down to 0 gives 12 + 1 - 0 - 1 = 12, and a step up to 13 gives
  // 13 + 1 - 12 - 1 = 1.
  if (value < minimum) return maximum + minimum - value - 1;
  if (value > maximum) return value + minimum - maximum - 1;
  return value;
}

std::string TimeWindowText(double timeOfDay) { return FormatDateTime("hh:nn AM/PM", timeOfDay, TFormatSettings()); }

// A gap that is found is also added to windows, so the caller must not add it again. When the
// result is false, found is untouched, but the list has still been merged.
bool FindFreeTimeWindow(TTimeWindowList& windows, TTimeWindow& found) {
  windows.Merge();
  const std::vector<TTimeWindow> list = Windows(windows);
  const long long g = kMsPerMinute;
  auto take = [&](long long start, long long stop) {
    found = {TimeOfMs(start), TimeOfMs(stop)};
    windows.Add(found.Start, found.End);
    return true;
  };
  if (list.empty()) return false;  // no windows is the whole day
  if (Ms(list.front().Start) > g) return take(0, Ms(list.front().Start) - g);
  for (std::size_t i = 1; i < list.size(); ++i) {
    // The new window starts a minute after one neighbour and stops a minute before the next.
    // Between 08:00-10:00 and 12:00-14:00 it is 10:01 to 11:59. The strict comparison keeps its
    // length above zero.
    const long long candidate = Ms(list[i - 1].End) + g;
    if (Ms(list[i].Start) - candidate > g) return take(candidate, Ms(list[i].Start) - g);
  }
  const long long lastMinute = 23 * 60 * kMsPerMinute + 59 * kMsPerMinute;
  // The day's last usable minute is 23:59, so after a window ending at 14:00 the result is 14:01
  // to 23:59.
  if (lastMinute - g > Ms(list.back().End)) return take(Ms(list.back().End) + g, lastMinute);
  return false;
}

void DeleteTimeWindow(TTimeWindowList& windows, int index) {
  std::vector<TTimeWindow> list = Windows(windows);
  if (index >= 0 && index < static_cast<int>(list.size())) list.erase(list.begin() + index);
  // An empty list already stands for the whole day, and this writes that out as a real window that
  // can be shown and edited.
  if (list.empty()) list.push_back({0, kEndOfDay});
  SetWindows(windows, list);
}

void ReplaceTimeWindow(TTimeWindowList& windows, int index, const TTimeWindow& window) {
  std::vector<TTimeWindow> list = Windows(windows);
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  list[static_cast<std::size_t>(index)] = window;
  SetWindows(windows, list);
  // Merging can join the changed window with its neighbours, so indexes the caller took before
  // this call may no longer fit.
  windows.Merge();
}

}  // namespace rv
