/*
 * Checks how TNorvTaskTimer works out its next firing, fires, and keeps its schedule as XML and in
 * a TNorvRegFolder. The schedule tables set up a fresh timer per row through the setters and
 * compare NextFire() or the text form with a worked result. The refusal tests also check that a
 * rejected value leaves the timer as it was. Setter order matters throughout, because interval,
 * unit and type are checked against each other, as are chosen days and day type. Loading returns
 * the stored enabled flag without switching the timer on, so the tests pass it to SetEnabled
 * themselves.
 */
#include "engine/tasklib/TaskTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/settings/FolderRegistry.h"
#include "platform/text/DateText.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// 2026-12-07 is a Monday.
TDateTime At(int day, int hour, int minute, int second = 0) { return EncodeDateTime(2026, 12, day, hour, minute, second, 0); }
// A time with no date. Read as a TDateTime it falls on the origin date, which is what the "new
// timer" row of the schedule table expects.
double Clock(int hour, int minute) { return EncodeTime(hour, minute, 0, 0); }
// Sets one bit for each day, at the position of its enumerator, so naming a day twice changes
// nothing. An empty list gives 0, which SetDayType refuses for ttSpecific.
constexpr TTaskDays Days(std::initializer_list<TTaskDay> days) {
  TTaskDays set = 0;
  for (TTaskDay d : days) set |= 1u << d;
  return set;
}

// One row of settings plus the last firing. Each row fills in both the fixed time and the
// interval, although the time type decides which of them counts: rows with ttSpecific carry an
// interval of 1 hour that has no effect on the expected date.
struct ScheduleCase {
  const char* what;
  TTaskTimeType timeType;
  double timeSpecific;
  int interval;
  TTaskTimeUnit unit;
  const char* windows;  // nullptr: the default window
  TTaskTimeType dayType;
  TTaskDays days;
  int dayInterval;
  TDateTime lastFired;
  TDateTime expected;
};

TEST(TaskTimerTest, NextFiringTable) {
  // Repeats count from the last firing, not from the start of the window: 10:07 plus 15 minutes
  // gives 10:22, not 10:15. A result outside the windows moves to the next window start: 11:50
  // plus 15 is 12:05, past 12:00, so 08:00 the next day; 12:10 plus 15 is 12:25, so 13:00 the same
  // day. Specific days wrap around the week: Friday the 11th leads to Monday the 14th, and
  // Saturday the 12th to Saturday the 19th.
  const ScheduleCase cases[] = {
      {"specific Monday and Friday, after Monday's firing", TTaskTimeType::ttSpecific, Clock(8, 0), 1,
       TTaskTimeUnit::tuHours, nullptr, TTaskTimeType::ttSpecific, Days({tdMonday, tdFriday}), 1, At(7, 8, 0, 30),
       At(11, 8, 0)},
      {"specific Monday and Friday, after Friday's firing", TTaskTimeType::ttSpecific, Clock(8, 0), 1,
       TTaskTimeUnit::tuHours, nullptr, TTaskTimeType::ttSpecific, Days({tdMonday, tdFriday}), 1, At(11, 9, 0),
       At(14, 8, 0)},
      {"specific time later the same day", TTaskTimeType::ttSpecific, Clock(8, 0), 1, TTaskTimeUnit::tuHours,
       nullptr, TTaskTimeType::ttSpecific, Days({tdFriday}), 1, At(8, 6, 0), At(8, 8, 0)},
      {"specific Saturday only, fired Saturday", TTaskTimeType::ttSpecific, Clock(8, 0), 1, TTaskTimeUnit::tuHours,
       nullptr, TTaskTimeType::ttSpecific, Days({tdSaturday}), 1, At(12, 8, 30), At(19, 8, 0)},
      {"every 15 minutes inside the window", TTaskTimeType::ttRepetitive, 0, 15, TTaskTimeUnit::tuMinutes,
       "08:00-12:00;", TTaskTimeType::ttRepetitive, kAllTaskDays, 1, At(9, 10, 7), At(9, 10, 22)},
      {"every 15 minutes past the last point", TTaskTimeType::ttRepetitive, 0, 15, TTaskTimeUnit::tuMinutes,
       "08:00-12:00;", TTaskTimeType::ttRepetitive, kAllTaskDays, 1, At(9, 11, 50), At(10, 8, 0)},
      {"before the second window", TTaskTimeType::ttRepetitive, 0, 15, TTaskTimeUnit::tuMinutes,
       "08:00-12:00;13:00-17:00;", TTaskTimeType::ttRepetitive, kAllTaskDays, 1, At(9, 12, 10), At(9, 13, 0)},
      {"past the last window on chosen weekdays", TTaskTimeType::ttRepetitive, 0, 30, TTaskTimeUnit::tuSeconds,
       "08:00-12:00;", TTaskTimeType::ttSpecific, Days({tdMonday}), 1, At(9, 18, 0), At(14, 8, 0)},
      {"repeated time without windows repeats all day", TTaskTimeType::ttRepetitive, 0, 2, TTaskTimeUnit::tuHours,
       "", TTaskTimeType::ttRepetitive, kAllTaskDays, 1, At(9, 10, 0), At(9, 12, 0)},
      {"every 2 days", TTaskTimeType::ttSpecific, Clock(23, 0), 1, TTaskTimeUnit::tuHours, nullptr,
       TTaskTimeType::ttRepetitive, kAllTaskDays, 2, At(8, 23, 0, 5), At(10, 23, 0)},
      {"a new timer fires on the origin date", TTaskTimeType::ttSpecific, Clock(6, 0), 1, TTaskTimeUnit::tuHours,
       nullptr, TTaskTimeType::ttRepetitive, kAllTaskDays, 1, kNeverFired, Clock(6, 0)},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.what);
    TNorvTaskTimer timer;
    timer.LastFired = c.lastFired;
    timer.SetTimeType(c.timeType);
    timer.SetTimeSpecific(c.timeSpecific);
    // The unit goes in before the interval, because the type may already be repetitive and the
    // interval is then checked against the current unit. The row with 30 seconds would be refused
    // under the default unit, which does not even take 24.
    timer.SetTimeUnit(c.unit);
    timer.SetTimeInterval(c.interval);
    // An empty text is not the same as nullptr: it is parsed and set as an empty list, which lets
    // the timer repeat all day, so 10:00 plus 2 hours gives 12:00.
    if (c.windows) {
      TTimeWindowList windows;
      windows.FromText(c.windows);
      timer.SetTimeWindows(windows);
    }
    // The days come before the day type, since SetDayType checks the days chosen so far and must
    // see those of this row.
    timer.SetDaysOn(c.days);
    timer.SetDayInterval(c.dayInterval);
    timer.SetDayType(c.dayType);
    // The values are fractions of a day, so they are compared with a tolerance. 1e-6 of a day is
    // about 0.09 seconds, and a result one second off still fails.
    EXPECT_NEAR(timer.NextFire(), c.expected, 1e-6)
        << FormatDateTime("yyyy-mm-dd hh:nn:ss", timer.NextFire());
  }
}

// An empty set of days is accepted by SetDaysOn itself and refused only when the day type becomes
// ttSpecific. The interval is refused with a different exception type, so callers that want both
// must catch both.
TEST(TaskTimerTest, BadSchedulesRaise) {
  TNorvTaskTimer timer;
  timer.SetDaysOn(0);
  EXPECT_THROW(timer.SetDayType(TTaskTimeType::ttSpecific), ENorvTaskException);
  // No unit is set here, so 24 is measured against the default unit. The same timer takes 30 once
  // its unit is minutes.
  TNorvTaskTimer hourly;
  hourly.SetTimeType(TTaskTimeType::ttRepetitive);
  EXPECT_THROW(hourly.SetTimeInterval(24), EConvertError);
}

// Parsing sorts and merges the windows, and ToText writes each with a closing ";". For example
// 11:30-17:00 and 09:00-12:00 overlap and come out as 09:00-17:00. An unfinished last entry is
// dropped only because a whole window stands before it; alone it is refused, as a later test
// shows. Minutes above 59 are cut to 59, so 22:75 becomes 22:59, while 24:00 is kept as an end.
TEST(TaskTimerTest, WindowsFromAndToText) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"08:00-12:00;13:00-17:00", "08:00-12:00;"},      // a last entry without ";" is ignored
      {"08:00-12:00;12:00-13:00;", "08:00-13:00;"},     // touching windows become one
      {"11:30-17:00;09:00-12:00;", "09:00-17:00;"},     // overlapping, out of order
      {"17:00-09:00;", "09:00-17:00;"},                 // start after end
      {"22:75-24:00;", "22:59-24:00;"},                 // minutes and the end of the day
      {"  ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    TTimeWindowList list;
    list.FromText(c.in);
    EXPECT_EQ(list.ToText(), c.out);
  }
  // An hour that is no number raises, unlike minutes that are merely too large.
  TTimeWindowList list;
  EXPECT_THROW(list.FromText("ab:00-12:00;"), EConvertError);
}

// What a schedule is given, by setter, XML or store, either reads as what it
// says or is refused, leaving the schedule as it was: no interval that
// never moves on, no window list that reads as the whole day.
TEST(TaskTimerTest, ScheduleInputsReadAsWrittenOrAreRefused) {
  // Provides XML exactly as the timer writes it, so the first row proves that a timer can read
  // back its own output. Its interval of 30 would be refused if it were checked against the
  // default unit.
  TNorvTaskTimer every30;
  every30.TaskName = "Feed";
  every30.SetTimeType(TTaskTimeType::ttRepetitive);
  every30.SetTimeUnit(TTaskTimeUnit::tuMinutes);
  every30.SetTimeInterval(30);
  const std::string written = every30.GetXMLText();
  const std::string head = "<TaskTimer TaskName=\"Feed\">";
  const std::string repeating = "<TimeType>ttRepetitive</TimeType>";
  // The refusal is a piece of text the exception message must contain; interval and unit are not
  // looked at in those rows. The rows put the elements in different orders because the loader has
  // to judge the combination, not each element as it comes: 50 is too large for the default unit
  // but fine with the tuMinutes that follows it. A value such as "often" reads as 0 and is refused
  // as 0.
  struct TCase {
    const char* what;
    std::string xml;
    const char* refusal;  // nullptr: read, with the interval and unit below
    int interval;
    TTaskTimeUnit unit;
  } cases[] = {
      {"a 30-minute timer as it writes itself", written, nullptr, 30, TTaskTimeUnit::tuMinutes},
      {"the unit before the interval", head + repeating + "<TimeUnit>tuSeconds</TimeUnit><TimeInterval>45</TimeInterval></TaskTimer>",
       nullptr, 45, TTaskTimeUnit::tuSeconds},
      {"the type last", head + "<TimeInterval>50</TimeInterval><TimeUnit>tuMinutes</TimeUnit>" + repeating + "</TaskTimer>",
       nullptr, 50, TTaskTimeUnit::tuMinutes},
      {"an interval of 0", head + repeating + "<TimeInterval>0</TimeInterval></TaskTimer>", "TimeInterval 0", 0, {}},
      {"a negative interval", head + "<TimeInterval>-5</TimeInterval>" + repeating + "</TaskTimer>", "TimeInterval -5", 0, {}},
      {"an interval that is no number", head + repeating + "<TimeInterval>often</TimeInterval></TaskTimer>",
       "TimeInterval 0", 0, {}},
      {"60 minutes", head + repeating + "<TimeInterval>60</TimeInterval><TimeUnit>tuMinutes</TimeUnit></TaskTimer>",
       "time encode", 0, {}},
      {"a window without its ';'", head + "<TimeWindows>09:00-12:00</TimeWindows></TaskTimer>", "holds no time window",
       0, {}},
      {"specific days with none chosen", head + "<DaysOn>[]</DaysOn><DayType>ttSpecific</DayType></TaskTimer>",
       "No Specific Days Selected", 0, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TNorvTaskTimer timer;
    timer.TaskName = "Feed";
    // The whole XML text serves as a picture of the timer's state, so one comparison after the
    // refusal shows up a setting that was changed before the exception.
    const std::string before = timer.GetXMLText();
    if (!c.refusal) {
      EXPECT_NO_THROW(timer.LoadFromXMLText(c.xml));
      EXPECT_EQ(timer.TimeInterval(), c.interval);
      EXPECT_EQ(timer.TimeUnit(), c.unit);
      continue;
    }
    // Caught by hand rather than with EXPECT_THROW, because the message is checked and the
    // exception type differs between rows.
    try {
      timer.LoadFromXMLText(c.xml);
      ADD_FAILURE() << "read";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
    EXPECT_EQ(timer.GetXMLText(), before);
  }

  // The setters refuse the same and keep the value they had.
  TNorvTaskTimer timer;
  timer.SetTimeType(TTaskTimeType::ttRepetitive);
  // The refused 0 leaves the interval at 1, the value a new timer starts with.
  EXPECT_THROW(timer.SetTimeInterval(0), ENorvTaskException);
  EXPECT_EQ(timer.TimeInterval(), 1);
  timer.SetTimeUnit(TTaskTimeUnit::tuMinutes);
  // 40 fits minutes but not hours, so the unit setter must check the interval already set and keep
  // tuMinutes when the two do not fit.
  timer.SetTimeInterval(40);
  EXPECT_THROW(timer.SetTimeUnit(TTaskTimeUnit::tuHours), EConvertError);
  EXPECT_EQ(timer.TimeUnit(), TTaskTimeUnit::tuMinutes);

  // Window texts: blank is the whole day, a text without a whole window is
  // no window list at all.
  for (const char* text : {"09:00-12:00", "  09:00-24:00  ", "x", "09:00-12:00 13:00-14:00"}) {
    SCOPED_TRACE(text);
    TTimeWindowList list;
    EXPECT_THROW(list.FromText(text), EConvertError);
  }
}

// A stored schedule that does not hold together is refused when it is read,
// so that the server can leave that timer off and start.
TEST(TaskTimerTest, StoredSchedulesThatDoNotHoldTogetherAreRefused) {
  test::TempFolder dir;
  TNorvRegFolder folder;
  folder.SetRootFolder(dir / "Plugins");
  TNorvTaskTimer timer;
  timer.TaskName = "Feed";
  timer.SetTimeType(TTaskTimeType::ttRepetitive);
  timer.SetTimeUnit(TTaskTimeUnit::tuMinutes);
  timer.SetTimeInterval(5);
  timer.SetEnabled(true);
  timer.SaveToRegFolder(folder);
  // Each row names the stored value to spoil. With a text it is overwritten by that string,
  // otherwise by the integer 0.
  struct TCase {
    const char* what;
    const char* value;
    const char* text;  // nullptr: an integer of 0
  } cases[] = {
      {"an interval of 0", "TimeInterval", nullptr},
      {"a window without its ';'", "TimeWindows", "09:00-12:00"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Saving again puts right the value spoiled by the previous row, so each row has just one bad
    // value.
    timer.SaveToRegFolder(folder);
    ASSERT_TRUE(folder.OpenKey("Feed", false));
    if (c.text) folder.WriteString(c.value, c.text);
    else folder.WriteInteger(c.value, 0);
    folder.CloseKey();
    TNorvTaskTimer back;
    back.TaskName = "Feed";
    // The load runs first, as the argument of SetEnabled, so when it throws the timer is not
    // switched on. The check accepts an exception from either call.
    EXPECT_ANY_THROW(back.SetEnabled(back.LoadFromRegFolder(folder)));
    EXPECT_FALSE(back.Enabled());
  }
}

TEST(TaskTimerTest, CheckFiresOnlyWhenDueAndKeepsARefusedFiring) {
  TNorvTaskTimer timer;
  // The timer has not fired yet, so its 06:00 firing is already due at the first check.
  timer.SetTimeSpecific(Clock(6, 0));
  timer.SetEnabled(true);
  int asked = 0;
  bool accept = false;
  // The callback answers through reset: true accepts the firing, false leaves it due. Check
  // returns true in both cases, since its result says that the callback was asked.
  auto fire = [&](TNorvTaskTimer&, bool& reset) {
    ++asked;
    reset = accept;
  };
  // Refused (another task runs): the firing stays due.
  EXPECT_TRUE(timer.Check(At(9, 10, 0), fire));
  EXPECT_TRUE(timer.Check(At(9, 10, 1), fire));
  accept = true;
  EXPECT_TRUE(timer.Check(At(9, 10, 2), fire));
  EXPECT_EQ(asked, 3);
  // LastFired takes the time passed to Check, not the time the firing was due. The next firing is
  // still 06:00 the next day, so a late one does not shift the schedule.
  EXPECT_NEAR(timer.LastFired, At(9, 10, 2), 1e-9);
  EXPECT_NEAR(timer.NextFire(), At(10, 6, 0), 1e-6);
  // 23:00 on the 9th is before the next firing, at 06:00 on the 10th. The check on the 11th is
  // past it, so there only the disabled state holds the firing back.
  EXPECT_FALSE(timer.Check(At(9, 23, 0), fire));
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Check(At(11, 0, 0), fire));
}

TEST(TaskTimerTest, XmlRoundTripEscapesTheNameAndRaisesTheCheckInterval) {
  TNorvTaskTimer timer;
  // Holds the characters that need escaping inside an XML attribute.
  timer.TaskName = "Feeds & \"Prices\" <EU>";
  // Given in whole seconds, because the XML text carries no finer part and the next firing is
  // compared after the round trip.
  timer.LastFired = At(9, 10, 7, 5);
  timer.SetTimeType(TTaskTimeType::ttRepetitive);
  timer.SetTimeInterval(15);
  timer.SetTimeUnit(TTaskTimeUnit::tuMinutes);
  TTimeWindowList windows;
  windows.FromText("08:00-12:00;13:00-24:00;");
  timer.SetTimeWindows(windows);
  timer.SetDaysOn(Days({tdMonday, tdFriday}));
  timer.SetDayType(TTaskTimeType::ttSpecific);
  timer.SetEnabled(true);
  const std::string xml = timer.GetXMLText();
  EXPECT_NE(xml.find("<LastFired>Dec 9 2026 10:07:05</LastFired>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<DaysOn>[tdMonday,tdFriday]</DaysOn>"), std::string::npos) << xml;

  test::TempFolder dir;
  { std::ofstream(dir / "timer.xml", std::ios::binary) << xml; }
  // The well-formedness check runs only where xmllint is installed; elsewhere the test goes on
  // without it.
  if (test::RunCommand("command -v xmllint >/dev/null").exitCode == 0) {
    EXPECT_EQ(test::RunCommand("xmllint --noout " + (dir / "timer.xml")).exitCode, 0) << xml;
  }

  TNorvTaskTimer back;
  EXPECT_TRUE(back.LoadFromXMLText(xml));
  EXPECT_EQ(back.TaskName, timer.TaskName);
  // The load returned true for the enabled flag but left the timer off, so the expected text is
  // the original with its Enabled element replaced. The 10 is the length of "</Enabled>".
  EXPECT_EQ(back.GetXMLText(), xml.substr(0, xml.find("<Enabled>")) + "<Enabled>False</Enabled>" +
                                   xml.substr(xml.find("</Enabled>") + 10));
  EXPECT_NEAR(back.NextFire(), timer.NextFire(), 1e-9);

  // A check interval of 0 would make the timer spin.
  std::string fast = xml;
  // The 20 characters replaced are the opening tag, 15 long, and the 5 digits of the default
  // 60000. If that default changes, the search finds nothing and replace throws.
  fast.replace(fast.find("<CheckInterval>60000"), 20, "<CheckInterval>0");
  ASSERT_TRUE(back.LoadFromXMLText(fast));
  EXPECT_EQ(back.CheckInterval(), TNorvTaskTimer::kMinCheckInterval);
}

// Unlike a bad interval, an unreadable LastFired or TimeSpecific does not refuse the XML: both
// become 0, and a warning is handed back. Enabled takes 0 and 1, but a word it does not know
// raises, as does an empty text.
TEST(TaskTimerTest, UnreadableXmlValues) {
  const std::string head = "<?xml version=\"1.0\"?><TaskTimer TaskName=\"T\">";
  TNorvTaskTimer timer;
  std::string warning;
  EXPECT_FALSE(timer.LoadFromXMLText(head + "<LastFired>Foo 9 2026</LastFired><TimeSpecific>x:y</TimeSpecific>"
                                            "<Enabled>0</Enabled></TaskTimer>",
                                     &warning));
  EXPECT_EQ(timer.LastFired, 0);
  EXPECT_FALSE(warning.empty());
  EXPECT_EQ(timer.TimeSpecific(), 0);
  EXPECT_TRUE(timer.LoadFromXMLText(head + "<Enabled>1</Enabled></TaskTimer>"));
  EXPECT_ANY_THROW(timer.LoadFromXMLText(head + "<Enabled>maybe</Enabled></TaskTimer>"));
  EXPECT_THROW(timer.LoadFromXMLText(""), ENorvTaskException);
}

TEST(TaskTimerTest, StoreRoundTripAndCheckIntervalCorrected) {
  test::TempFolder dir;
  TNorvRegFolder folder;
  folder.SetRootFolder(dir / "Plugins");
  TNorvTaskTimer timer;
  timer.TaskName = "Update";
  // A timer that was not stored is no error: loading returns false.
  EXPECT_FALSE(timer.ExistsInRegFolder(folder));
  EXPECT_FALSE(timer.LoadFromRegFolder(folder));
  timer.LastFired = At(9, 10, 7, 5);
  timer.SetTimeType(TTaskTimeType::ttRepetitive);
  timer.SetTimeUnit(TTaskTimeUnit::tuMinutes);
  timer.SetTimeInterval(20);
  TTimeWindowList windows;
  windows.FromText("07:00-09:30;");
  timer.SetTimeWindows(windows);
  timer.SetTimeSpecific(Clock(6, 45));
  timer.SetDaysOn(Days({tdTuesday}));
  timer.SetEnabled(true);
  timer.SaveToRegFolder(folder);
  EXPECT_TRUE(timer.ExistsInRegFolder(folder));

  TNorvTaskTimer back;
  back.TaskName = "update";
  EXPECT_TRUE(back.LoadFromRegFolder(folder));
  // Loading only returns the stored flag, and the XML text contains the enabled state, so it must
  // be switched on before the two texts are compared.
  back.SetEnabled(true);
  back.TaskName = timer.TaskName;  // the key was found ignoring case
  EXPECT_EQ(back.GetXMLText(), timer.GetXMLText());
  EXPECT_NEAR(back.NextFire(), timer.NextFire(), 1e-9);

  // A one-second check is raised to a minute, in the store too.
  ASSERT_TRUE(folder.OpenKey("Update", false));
  folder.WriteInteger("CheckInterval", 1000);
  folder.CloseKey();
  // This load both raises the value and writes it back, which the file read below confirms.
  back.LoadFromRegFolder(folder);
  EXPECT_EQ(back.CheckInterval(), 60000);
  const auto stored = test::RunCommand("cat " + test::ShellQuote(dir / "Plugins/Update/CheckInterval.rgf"));
  EXPECT_NE(stored.output.find("60000"), std::string::npos) << stored.output;

  // Missing values take their defaults.
  std::filesystem::remove(dir / "Plugins/Update/TimeWindows.rgf");
  std::filesystem::remove(dir / "Plugins/Update/Enabled.rgf");
  TNorvTaskTimer defaults;
  defaults.TaskName = "Update";
  EXPECT_FALSE(defaults.LoadFromRegFolder(folder));
  EXPECT_EQ(defaults.TimeWindows().Count(), 0);
}

}  // namespace
}  // namespace rv
