// The schedule editor's rules: which controls show, the entry's 12-hour
// arithmetic and wrap, the free-gap search and the copy that leaves the
// firing state alone.
#include <gtest/gtest.h>

#include "admin/admin_core/ScheduleEditing.h"

namespace rv {
namespace {

// Shorthand that lets the tables below give their expected times as hour and minute.
double T(int h, int m, int s = 0, int ms = 0) { return EncodeTime(h, m, s, ms); }

// Renders a whole window list as one string, each window as "start-end;" on the 12-hour clock, so
// that a single comparison covers count, order and limits.
std::string Text(const TTimeWindowList& list) {
  std::string out;
  for (int i = 0; i < list.Count(); ++i)
    out += TimeWindowText(list.Get(i).Start) + "-" + TimeWindowText(list.Get(i).End) + ";";
  return out;
}

// The first two flags follow the firing kind and the last two the day kind, independently of each
// other. A specific time with repeating days therefore shows the first and the fourth control.
TEST(ScheduleEditingTest, KindsShowTheirControls) {
  using K = TTaskTimeType;
  struct Case {
    K fire, day;
    TScheduleEditorVisibility want;
  } cases[] = {
      {K::ttSpecific, K::ttSpecific, {true, false, true, false}},    // at ... on
      {K::ttRepetitive, K::ttRepetitive, {false, true, false, true}},  // every ... every
      {K::ttSpecific, K::ttRepetitive, {true, false, false, true}},
      {K::ttRepetitive, K::ttSpecific, {false, true, true, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScheduleEditorVisibility(c.fire, c.day), c.want);
  EXPECT_EQ(TimeWindowsHint(2), "2 Time Windows (Click to change time windows.)");
}

// The third field says whether the time is PM. Hour 12 is the special case both ways: 12 AM is
// hour 0, 12 PM stays 12, and 01 PM becomes 13.
TEST(ScheduleEditingTest, TheEntryReadsAndShowsTwelveHourTimes) {
  struct Case {
    TTimePanelText shown;
    double time;
  } reads[] = {
      {{"12", "00", false}, T(0, 0)},
      {{"12", "30", true}, T(12, 30)},
      {{"01", "05", true}, T(13, 5)},
      {{"11", "59", false}, T(11, 59)},
      {{"xx", "07", false}, T(0, 7)},  // no number reads as 0
  };
  for (const Case& c : reads) EXPECT_DOUBLE_EQ(TimePanelTimeOf(c.shown), c.time) << c.shown.Hour << ":" << c.shown.Minute;

  // Midnight's hour is shown as 12, never as 0, and both fields are filled up to two digits.
  EXPECT_EQ(TimePanelTextOf(T(0, 5)), (TTimePanelText{"12", "05", false}));
  EXPECT_EQ(TimePanelTextOf(T(12, 0)), (TTimePanelText{"12", "00", true}));
  EXPECT_EQ(TimePanelTextOf(T(23, 45, 30)), (TTimePanelText{"11", "45", true}));  // seconds dropped
  EXPECT_EQ(TimePanelTextOf(T(9, 3)), (TTimePanelText{"09", "03", false}));
}

// A value past one end comes back at the other end. In the hour's range of 1 to 12, 13 gives 1 and
// 0 gives 12, so the lower limit need not be zero; a value inside the range such as 7 is left
// alone.
TEST(ScheduleEditingTest, TheUpDownWrapsAtBothEnds) {
  struct Case {
    int value, min, max, want;
  } cases[] = {
      {13, 1, 12, 1}, {0, 1, 12, 12}, {60, 0, 59, 0}, {-1, 0, 59, 59}, {2, 0, 1, 0}, {-1, 0, 1, 1}, {7, 1, 12, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapUpDown(c.value, c.min, c.max), c.want) << c.value;
}

// The first free stretch of the day is taken, one minute clear of its neighbours: between 06:00
// and 09:00 that is 06:01 to 08:59, and the later gap after 10:00 is left. Windows ending at 06:00
// and starting at 06:01 leave no gap between them. When the day is full the answer is false and
// the list holds no new window.
TEST(ScheduleEditingTest, NewTimeWindowTakesTheFirstGapOrWarns) {
  struct Case {
    const char* windows;
    bool found;
    const char* after;
  } cases[] = {
      {"08:00-17:00;", true, "12:00 AM-07:59 AM;08:00 AM-05:00 PM;"},
      {"00:00-06:00;09:00-10:00;", true, "12:00 AM-06:00 AM;06:01 AM-08:59 AM;09:00 AM-10:00 AM;"},
      {"00:00-20:00;", true, "12:00 AM-08:00 PM;08:01 PM-11:59 PM;"},
      {"00:00-24:00;", false, "12:00 AM-11:59 PM;"},
      {"00:00-06:00;06:01-23:59;", false, "12:00 AM-06:00 AM;06:01 AM-11:59 PM;"},
  };
  for (const Case& c : cases) {
    TTimeWindowList list;
    list.FromText(c.windows);
    TTimeWindow found;
    // The test does not add the found window itself; the texts compared below already contain it.
    EXPECT_EQ(FindFreeTimeWindow(list, found), c.found) << c.windows;
    // Normalizing first makes the comparison independent of the place in the list where the new
    // window was put.
    list.Normalize();
    EXPECT_EQ(Text(list), c.after) << c.windows;
  }
}

// The list never ends up empty here: deleting its last window puts a window from 0:00 to
// 23:59:59.999 in its place.
TEST(ScheduleEditingTest, DeletingTheLastWindowLeavesTheWholeDay) {
  TTimeWindowList list;
  list.FromText("08:00-09:00;10:00-11:00;");
  DeleteTimeWindow(list, 0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_DOUBLE_EQ(list.Get(0).Start, T(10, 0));
  // After the first deletion the 10:00 window has moved to index 0, so the same index now removes
  // the last one.
  DeleteTimeWindow(list, 0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_DOUBLE_EQ(list.Get(0).Start, 0);
  EXPECT_DOUBLE_EQ(list.Get(0).End, T(23, 59, 59, 999));

  list.FromText("08:00-09:00;10:00-11:00;");
  // The new 08:30 to 12:00 reaches into the window from 08:00 to 09:00, so the two become one from
  // 08:00 to 12:00 and the count falls from two to one.
  ReplaceTimeWindow(list, 1, {T(8, 30), T(12, 0)});  // overlaps: joined
  EXPECT_EQ(list.ToText(), "08:00-12:00;");
}

// The schedule's settings are copied, while the fields that belong to the running timer, its
// enabled state, last firing and check interval, stay with the target.
TEST(ScheduleEditingTest, TheCopyLeavesEnabledLastFiredAndCheckIntervalAlone) {
  TNorvTaskTimer from;
  from.TaskName = "XML Import";
  from.SetTimeUnit(TTaskTimeUnit::tuMinutes);
  from.SetTimeInterval(15);
  from.TimeWindows().FromText("08:00-12:00;");
  from.SetTimeType(TTaskTimeType::ttRepetitive);
  // The days are a bit set in which each day's constant is the position of its bit.
  from.SetDaysOn((1u << tdMonday) | (1u << tdFriday));
  from.SetDayType(TTaskTimeType::ttSpecific);
  from.SetDayInterval(3);
  from.SetTimeSpecific(T(7, 30));
  from.LastFired = 45000.5;
  from.SetEnabled(true);

  TNorvTaskTimer to;
  // The target's own values differ from the source's, 44000.25 against 45000.5 and off against on,
  // so a field copied by mistake would show.
  to.LastFired = 44000.25;
  to.SetCheckInterval(120000);
  to.SetEnabled(false);
  CopyScheduleFields(from, to);
  EXPECT_EQ(to.TaskName, "XML Import");
  EXPECT_EQ(to.TimeType(), TTaskTimeType::ttRepetitive);
  EXPECT_EQ(to.TimeInterval(), 15);
  EXPECT_EQ(to.TimeUnit(), TTaskTimeUnit::tuMinutes);
  EXPECT_EQ(to.TimeWindows().ToText(), "08:00-12:00;");
  EXPECT_EQ(to.DayType(), TTaskTimeType::ttSpecific);
  EXPECT_EQ(to.DaysOn(), from.DaysOn());
  EXPECT_EQ(to.DayInterval(), 3);
  EXPECT_DOUBLE_EQ(to.TimeSpecific(), T(7, 30));
  EXPECT_FALSE(to.Enabled());
  EXPECT_DOUBLE_EQ(to.LastFired, 44000.25);
  EXPECT_EQ(to.CheckInterval(), 120000);
}

// The enabled flag can be written into the schedule's text without switching the scratch timer
// itself on, not even for a moment that the caller could see afterwards.
TEST(ScheduleEditingTest, TheScratchScheduleIsEnabledOnlyInItsText) {
  TNorvTaskTimer scratch;
  ResetScratchSchedule(scratch);
  const std::string on = ScheduleXMLWithEnabled(scratch, true);
  EXPECT_FALSE(scratch.Enabled());
  // LoadFromXMLText returns the flag found in the text and leaves the timer disabled. A caller
  // that wants the timer to run has to pass the answer to SetEnabled itself.
  TNorvTaskTimer read;
  EXPECT_TRUE(read.LoadFromXMLText(on));
  EXPECT_FALSE(read.Enabled());  // answered, not applied
  EXPECT_FALSE(TNorvTaskTimer().LoadFromXMLText(ScheduleXMLWithEnabled(scratch, false)));
}

}  // namespace
}  // namespace rv
