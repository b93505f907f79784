/*
 * Tests the date edit, which stores a day number and shows a formatted date, and its string
 * variant, which stores the text itself. Python's datetime supplies the expected dates, so
 * formatting is not checked against the code's own arithmetic. Keys and clicks do not edit the
 * date directly; they send a popup request, and the chosen day comes back through
 * CalendarDateSelected. The new value reaches the link when the edit is left.
 */
#include "sheets/controls/RVCalendarEdits.h"

#include <gtest/gtest.h>

#include <sstream>

#include "testsupport/ShellCommand.h"
#include "sheets/controls/tests/ValueEditFixture.h"

namespace rv {
namespace {

using test::TValueEditFixture;

// Python's datetime writes each day number in three patterns.
const char* kDateScript = R"PY(
import datetime
base = datetime.date(1899, 12, 30)
for day in (1, 366, 36526, 39000, 39076, 45000, 73050):
    d = base + datetime.timedelta(days=day)
    print(day, d.strftime("%d-%b-%y"), d.strftime("%m.%d.%Y"), d.strftime("%d/%m/%Y"))
)PY";

struct FormatCase {
  const char* name;
  const char* dateFormat;  // the edit's DateFormat
  const char* envFormat;   // the environment's date format
  char envSeparator;
  int column;              // which of Python's patterns it must give
};

TEST(CalendarEditTest, DaysShowInTheWorkingFormatAndReadBack) {
  // Error output is merged into the result so that a failing script explains itself in the
  // assertion message.
  const test::TCommandResult r = test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(kDateScript) + " 2>&1");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const FormatCase cases[] = {
      {"environment's format", "", "dd-MMM-yy", '-', 0},
      {"environment's separator replaces the format's", "", "dd/MMM/yy", '-', 0},
      {"own format keeps its point", "mm.dd.yyyy", "dd-MMM-yy", '-', 1},
      {"own format whatever the separator", "mm.dd.yyyy", "dd-MMM-yy", '/', 1},
      {"slashes", "dd/mm/yyyy", "dd-MMM-yy", '.', 2},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    TValueEditFixture f;
    f.Env.DateFormat = c.envFormat;
    f.Env.DateSeparator = c.envSeparator;
    TRvcCalendarEdit edit;
    f.Wire(edit);
    edit.DateFormat = c.dateFormat;
    std::istringstream lines(r.output);
    std::string day, p[3];
    int rows = 0;
    // None of the patterns contains a space, so reading word by word gives the day and its three
    // dates.
    while (lines >> day >> p[0] >> p[1] >> p[2]) {
      SCOPED_TRACE(day);
      edit.RVLink().SetData(day);
      EXPECT_EQ(edit.Text(), p[c.column]);
      // Two-digit years read back inside the century window only.
      if (c.column != 0) {
        // Day 1 is 31 December 1899 and day 73050 is 31 December 2099. Both are written 31-Dec-99,
        // so that text cannot give both numbers back.
        EXPECT_EQ(edit.UnformatText(edit.Text()), day);
      }
      ++rows;
    }
    // Without this count, output that could not be parsed would end the loop early and the test
    // would pass with nothing compared.
    EXPECT_EQ(rows, 7);
  }
}

TEST(CalendarEditTest, ChosenDatesAreCommittedAsDayNumbers) {
  TValueEditFixture plain;
  TRvcCalendarEdit twoDigits;
  plain.Wire(twoDigits);
  EXPECT_EQ(twoDigits.UnformatText("10-Oct-06"), "39000");
  EXPECT_EQ(twoDigits.UnformatText("10-oct-06"), "39000");

  for (char separator : {'-', '/'}) {
    TValueEditFixture f;
    f.Env.DateSeparator = separator;
    TRvcCalendarEdit edit;
    f.Wire(edit);
    edit.DateFormat = "mm.dd.yyyy";
    // The edit is entered first because a chosen date only changes the text and marks it modified.
    // Leaving the edit turns the text back into a day number and stores it, which must work
    // whatever the environment's separator is.
    edit.DoEnter();
    edit.CalendarDateSelected(39076);  // 25 December 2006
    EXPECT_EQ(edit.Text(), "12.25.2006");
    EXPECT_TRUE(edit.Modified());
    edit.DoExit();
    EXPECT_EQ(edit.RVLink().GetDataString(), "39076");
  }
}

TEST(CalendarEditTest, UnreadableAndNegativeValuesGiveNoDate) {
  TValueEditFixture f;
  TRvcCalendarEdit edit;
  f.Wire(edit);
  EXPECT_EQ(edit.UnformatText("not a date"), "");  // not day 0 (30-Dec-99)
  EXPECT_EQ(edit.FormatText("abc"), "");
  EXPECT_EQ(edit.FormatText(""), "");
  // A negative day is refused by the link itself, so the stored data is empty too and not just the
  // text.
  edit.RVLink().SetData("-5");
  EXPECT_EQ(edit.RVLink().GetDataString(), "");
  EXPECT_EQ(edit.Text(), "");
  edit.RVLink().SetData("39000.75");  // a time of day is shown as its date
  EXPECT_EQ(edit.Text(), "10-Oct-06");
  EXPECT_FALSE(edit.IsValidText("10-Oct-06"));
  EXPECT_EQ(edit.RVLink().DataType(), dtDateTime);
}

// A click passes its screen point, while a key has none and gives a point inside the edit, at two
// thirds of its width and half its height. The value decides where the calendar starts: an empty
// one keeps the last date, 39000 opens on that day, and 0 opens on today.
TEST(CalendarEditTest, KeysAndClicksAskForTheCalendar) {
  TValueEditFixture f;
  TRvcCalendarEdit edit;
  f.Wire(edit);
  std::vector<TRvcPopupRequest> asked;
  edit.OnPopupRequest = [&](TRvcEdit*, const TRvcPopupRequest& r) { asked.push_back(r); };
  edit.Click(100, 200);  // empty value: the calendar keeps its last date
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Kind, TRvcPopupKind::Calendar);
  EXPECT_TRUE(asked[0].ScreenPoint);
  EXPECT_EQ(asked[0].CalendarStart, TRvcCalendarStart::KeepLast);
  edit.RVLink().SetData("39000");
  EXPECT_EQ(edit.KeyPress('q'), TKeyPressResult::Dropped);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_FALSE(asked[1].ScreenPoint);
  EXPECT_EQ(asked[1].X, edit.Width * 2 / 3);
  EXPECT_EQ(asked[1].Y, edit.Height / 2);
  EXPECT_EQ(asked[1].CalendarStart, TRvcCalendarStart::Value);
  EXPECT_EQ(asked[1].CalendarDate, 39000);
  edit.RVLink().SetData("0");
  edit.Click(1, 1);
  EXPECT_EQ(asked.back().CalendarStart, TRvcCalendarStart::Today);
  // Backspace and Delete empty the date and open nothing.
  edit.RVLink().SetData("39000");
  edit.DoEnter();
  EXPECT_EQ(edit.KeyPress('\b'), TKeyPressResult::Dropped);
  EXPECT_EQ(edit.Text(), "");
  edit.DoExit();
  EXPECT_EQ(edit.RVLink().GetDataString(), "");
  edit.RVLink().SetData("39000");
  edit.DoEnter();
  edit.KeyDown(46, 0);
  EXPECT_EQ(edit.Text(), "");
  edit.DoExit();
  EXPECT_EQ(edit.RVLink().GetDataString(), "");
  EXPECT_EQ(asked.size(), 3u);
  // A read-only edit never opens the calendar.
  edit.ReadOnly = true;
  edit.Click(1, 1);
  edit.KeyPress('a');
  EXPECT_EQ(asked.size(), 3u);
}

// This variant accepts free text, so a click opens the calendar only once the edit has been
// entered. Text that is no date starts it at today, and a chosen date is stored as formatted text,
// not as a day number.
TEST(CalendarEditTest, StringCalendarKeepsTypedText) {
  TValueEditFixture f;
  TRvcCalendarStringEdit edit;
  f.Wire(edit);
  std::vector<TRvcPopupRequest> asked;
  edit.OnPopupRequest = [&](TRvcEdit*, const TRvcPopupRequest& r) { asked.push_back(r); };
  TValueEditFixture::Type(edit, "next spring");
  EXPECT_EQ(edit.RVLink().GetDataString(), "next spring");
  edit.Click(5, 5);  // not focused
  EXPECT_TRUE(asked.empty());
  edit.DoEnter();
  edit.Click(5, 5);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].CalendarStart, TRvcCalendarStart::Today);
  edit.CalendarDateSelected(39000);
  EXPECT_EQ(edit.Text(), "10-Oct-06");
  edit.DoExit();
  EXPECT_EQ(edit.RVLink().GetDataString(), "10-Oct-06");
}

}  // namespace
}  // namespace rv
