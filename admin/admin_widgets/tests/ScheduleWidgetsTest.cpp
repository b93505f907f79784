// The schedule editor, the time-of-day entry and the time-window dialogs
// on screen: what each kind shows, the spin ranges, the entry's 12-hour
// texts and wrapping up-down, the dialogs' add and delete rules, and a
// load that leaves the schedule's firing state alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include "admin/admin_core/ScheduleEditing.h"
#include "admin/admin_widgets/TaskTimerEditor.h"
#include "admin/admin_widgets/TimePanel.h"
#include "admin/admin_widgets/TimeWindowDialogs.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

// Each test builds a widget or dialog directly, sets its child controls by hand and reads the
// outcome back from those controls or from a saved timer. Questions, warnings and nested dialogs
// go through callbacks such as Confirm and RunEditDialog, which a test must assign before it
// triggers the action that calls them. Most tests walk a small table of cases, with times built
// from hour and minute and window rows compared as text. The last two tests follow a whole
// schedule from a timer into the editor and out again.
double T(int h, int m) { return EncodeTime(h, m, 0, 0); }

// Joins the first two cells of a row with a dash, so a window reads "08:00 AM-05:00 PM". Both
// cells are dereferenced unchecked, so a row without items there would crash the test.
std::vector<std::string> Rows(const QTableWidget& grid) {
  std::vector<std::string> rows;
  for (int r = 0; r < grid.rowCount(); ++r)
    rows.push_back(grid.item(r, 0)->text().toStdString() + "-" + grid.item(r, 1)->text().toStdString());
  return rows;
}

// Qt needs its application object before the first widget is constructed. Base classes are
// constructed before the test body runs, so what TAppFirst sets up is there in time.
class ScheduleWidgetsTest : public ::testing::Test, public test::TAppFirst {};

TEST_F(ScheduleWidgetsTest, EachKindShowsItsControls) {
  TNorvTaskTimerEditor editor;
  // isVisible() is false for a child of a hidden parent, so without this call the checks below
  // could not tell shown controls from hidden ones.
  editor.show();
  struct Case {
    int fire, day;
    bool panel, interval, weekDays, dayInterval;
  } cases[] = {
      {0, 0, true, false, true, false},  // at ... on
      {1, 1, false, true, false, true},  // every ... every
      {1, 0, false, true, true, false},
  };
  // The first combo decides between the time panel and the interval controls, the second between
  // the week days and the day interval. The third row mixes them (1, 0) to show that the two
  // choices work independently.
  for (const Case& c : cases) {
    editor.FireKind()->setCurrentIndex(c.fire);
    editor.DayKind()->setCurrentIndex(c.day);
    EXPECT_EQ(editor.TimePanel()->isVisible(), c.panel);
    EXPECT_EQ(editor.Interval()->isVisible(), c.interval);
    EXPECT_EQ(editor.Unit()->isVisible(), c.interval);
    EXPECT_EQ(editor.WindowsButton()->isVisible(), c.interval);
    EXPECT_EQ(editor.WeekDays()->isVisible(), c.weekDays);
    EXPECT_EQ(editor.DayInterval()->isVisible(), c.dayInterval);
    EXPECT_EQ(editor.DaysLabel()->isVisible(), c.dayInterval);
  }
  // This pairing, 0 with 1, is not in the table above; it is recorded here as a picture.
  editor.FireKind()->setCurrentIndex(0);
  editor.DayKind()->setCurrentIndex(1);
  test::SaveScreenshot(editor, "schedule_editor_at_every");
  editor.FireKind()->setCurrentIndex(1);
  editor.DayKind()->setCurrentIndex(0);
  test::SaveScreenshot(editor, "schedule_editor_every_on");
}

TEST_F(ScheduleWidgetsTest, TheIntervalsKeepTheirRanges) {
  TNorvTaskTimerEditor editor;
  struct Case {
    QSpinBox* spin;
    int typed, want;
  } cases[] = {
      {editor.Interval(), 24, 23}, {editor.Interval(), 0, 1}, {editor.DayInterval(), 91, 90}, {editor.DayInterval(), 0, 1},
  };
  // QSpinBox::setValue clamps to the range instead of rejecting a value, so typing one past either
  // end reveals the limit: 91 comes back as 90 and 0 as 1.
  for (const Case& c : cases) {
    c.spin->setValue(c.typed);
    EXPECT_EQ(c.spin->value(), c.want);
  }
}

TEST_F(ScheduleWidgetsTest, TheEntryReadsTwelveHourTimesAndWrapsItsParts) {
  TNorvTimePanel panel;
  panel.show();
  // The two readings are the odd ones of a 12-hour clock: 12:00 with list row 0 (AM) is hour 0,
  // while 12:30 with row 1 (PM) stays hour 12.
  struct Read {
    const char* hour;
    const char* minute;
    int pm;
    double want;
  } reads[] = {{"12", "00", 0, T(0, 0)}, {"12", "30", 1, T(12, 30)}};
  for (const Read& r : reads) {
    panel.HourEdit()->setText(r.hour);
    panel.MinuteEdit()->setText(r.minute);
    panel.AmPmBox()->setCurrentRow(r.pm);
    EXPECT_DOUBLE_EQ(panel.GetTime(), r.want);
  }
  // The way back: hour 0 must be written as "12", and minute 5 padded to "05".
  panel.SetTime(T(0, 5));
  EXPECT_EQ(panel.HourEdit()->text(), "12");
  EXPECT_EQ(panel.MinuteEdit()->text(), "05");
  EXPECT_EQ(panel.AmPmBox()->currentItem()->text(), "AM");

  struct Step {
    QWidget* part;
    const char* start;
    int delta;
    const char* want;
  } steps[] = {
      {panel.HourEdit(), "12", 1, "01"},
      {panel.HourEdit(), "01", -1, "12"},
      {panel.MinuteEdit(), "59", 1, "00"},
      {panel.MinuteEdit(), "00", -1, "59"},
  };
  for (const Step& s : steps) {
    // The cast holds because the table lists just the hour and minute edits. The AM/PM part is a
    // list and is stepped separately after the loop.
    auto* edit = static_cast<QLineEdit*>(s.part);
    edit->setText(s.start);
    panel.activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    // Entering the part takes its range; the offscreen platform may not
    // deliver the focus, so enter it the way the event filter does.
    QFocusEvent in(QEvent::FocusIn);
    // sendEvent delivers at once, so the panel knows which part is being edited before Step is
    // called on the shared up-down.
    QApplication::sendEvent(edit, &in);
    panel.UpDown()->Step(s.delta);
    EXPECT_EQ(edit->text().toStdString(), s.want) << s.start << " " << s.delta;
  }
  QFocusEvent in(QEvent::FocusIn);
  panel.AmPmBox()->setCurrentRow(0);
  QApplication::sendEvent(panel.AmPmBox(), &in);
  // The list has two rows, so a second step up from PM wraps to AM. One focus event serves both
  // steps, as the part stays the same.
  panel.UpDown()->Step(1);
  EXPECT_EQ(panel.AmPmBox()->currentRow(), 1);
  panel.UpDown()->Step(1);
  EXPECT_EQ(panel.AmPmBox()->currentRow(), 0);
}

TEST_F(ScheduleWidgetsTest, NewAndDeleteKeepTheDayCovered) {
  struct Case {
    const char* windows;
    std::vector<std::string> after;
    bool warned;
  } cases[] = {
      {"08:00-17:00;", {"12:00 AM-07:59 AM", "08:00 AM-05:00 PM"}, false},
      {"00:00-06:00;09:00-10:00;", {"12:00 AM-06:00 AM", "06:01 AM-08:59 AM", "09:00 AM-10:00 AM"}, false},
      {"00:00-24:00;", {"12:00 AM-11:59 PM"}, true},
  };
  // New fills the first gap and stops a minute short of its neighbours: between 06:00 and 09:00 it
  // adds 06:01 to 08:59, in time order. A full day has no gap, so the rows stay as they were and
  // the warning comes instead.
  for (const Case& c : cases) {
    TdlgTimeWindows dialog;
    // Fresh for each case, so an empty string afterwards proves that no warning was given.
    std::string warning;
    dialog.Warn = [&warning](const std::string& text) { warning = text; };
    TTimeWindowList list;
    list.FromText(c.windows);
    dialog.Execute(list);
    dialog.NewAction()->trigger();
    EXPECT_EQ(Rows(*dialog.Grid()), c.after) << c.windows;
    EXPECT_EQ(warning, c.warned ? kNoFreeTimeWindowText : "") << c.windows;
  }

  TdlgTimeWindows dialog;
  int asked = 0;
  dialog.Confirm = [&asked](const std::string& question) {
    EXPECT_EQ(question, "Are you sure you want to delete this time window?");
    // The count rises before the comparison: the first call gives 1 > 1, a No, and the second 2 >
    // 1, a Yes.
    return ++asked > 1;  // No first, then Yes
  };
  TTimeWindowList list;
  list.FromText("08:00-09:00;");
  dialog.Execute(list);
  dialog.DeleteAction()->trigger();
  EXPECT_EQ(Rows(*dialog.Grid()), std::vector<std::string>{"08:00 AM-09:00 AM"});
  // Deleting the only window does not leave an empty list; a single window from 0 to kEndOfDay
  // takes its place.
  dialog.DeleteAction()->trigger();
  TTimeWindowList back;
  dialog.GetWindows(back);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_DOUBLE_EQ(back.Get(0).Start, 0);
  EXPECT_DOUBLE_EQ(back.Get(0).End, kEndOfDay);
}

TEST_F(ScheduleWidgetsTest, EditTimesChangesTheSelectedWindowAndTheEditorTakesTheList) {
  TNorvTaskTimer timer;
  timer.SetTimeType(TTaskTimeType::ttRepetitive);
  timer.TimeWindows().FromText("08:00-12:00;");
  TNorvTaskTimerEditor editor;
  editor.LoadFromTimer(timer);
  EXPECT_EQ(editor.WindowsButton()->toolTip(), "1 Time Windows (Click to change time windows.)");
  // Replaces the modal run of the dialog. Returning true accepts it, after which the editor takes
  // over the changed list.
  editor.RunWindowsDialog = [](TdlgTimeWindows& dialog) {
    dialog.show();
    test::SaveScreenshot(dialog, "time_windows_dialog");
    // Has to be set before EditAction is triggered below, since the trigger calls it directly.
    dialog.RunEditDialog = [](TdlgTimeWindow& edit) {
      EXPECT_DOUBLE_EQ(edit.StartPanel()->GetTime(), T(8, 0));
      edit.show();
      test::SaveScreenshot(edit, "edit_times_dialog");
      edit.StopPanel()->SetTime(T(13, 30));
      return true;
    };
    dialog.EditAction()->trigger();
    // With the edited window now 08:00-13:30, the first gap is the early morning, so this adds
    // 00:00-07:59.
    dialog.NewAction()->trigger();
    return true;
  };
  editor.EditTimeWindows();
  EXPECT_EQ(editor.WindowsButton()->toolTip(), "2 Time Windows (Click to change time windows.)");
  // Saving into a fresh timer shows that the windows come from the editor and not from the timer
  // it was loaded from.
  TNorvTaskTimer saved;
  editor.SaveToTimer(saved);
  EXPECT_EQ(saved.TimeWindows().ToText(), "00:00-07:59;08:00-13:30;");
}

TEST_F(ScheduleWidgetsTest, ALoadAndSaveKeepEnabledLastFiredAndCheckInterval) {
  TNorvTaskTimer timer;
  timer.SetTimeUnit(TTaskTimeUnit::tuMinutes);
  timer.SetTimeInterval(45);  // past what the spin edit offers: kept
  timer.SetTimeType(TTaskTimeType::ttRepetitive);
  // DaysOn is a bit mask with one bit per day, shifted by the day's constant.
  timer.SetDaysOn((1u << tdMonday) | (1u << tdFriday));
  timer.SetDayType(TTaskTimeType::ttSpecific);
  timer.LastFired = 45000.25;
  timer.SetCheckInterval(90000);
  timer.SetEnabled(true);
  TNorvTaskTimerEditor editor;
  editor.LoadFromTimer(timer);
  EXPECT_TRUE(timer.Enabled());
  // The editor works on its own copy, which starts disabled and never fired; the loaded timer
  // itself is left enabled.
  EXPECT_FALSE(editor.Edited().Enabled());
  EXPECT_DOUBLE_EQ(editor.Edited().LastFired, kNeverFired);

  // The list's rows follow the same day constants as the mask, so unchecking this row clears the
  // Friday bit and leaves Monday's.
  editor.WeekDays()->item(tdFriday)->setCheckState(Qt::Unchecked);
  editor.SaveToTimer(timer);
  EXPECT_EQ(timer.DaysOn(), 1u << tdMonday);
  EXPECT_EQ(timer.TimeInterval(), 45);
  EXPECT_EQ(timer.TimeUnit(), TTaskTimeUnit::tuMinutes);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_DOUBLE_EQ(timer.LastFired, 45000.25);
  EXPECT_EQ(timer.CheckInterval(), 90000);
}

}  // namespace
}  // namespace rv
