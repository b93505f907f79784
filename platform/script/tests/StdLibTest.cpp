// The standard functions: strings, conversions, dates, arrays and dialogs.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/script/Convert.h"
#include "platform/script/Engine.h"
#include "platform/script/tests/ScriptTesting.h"

namespace rv::script {
namespace {

using testing::Shown;

std::string Eval(const std::string& expr, Engine* engine = nullptr) {
  Engine local;
  return testing::RunAndShow(engine ? *engine : local, "r = " + expr);
}

// The expected text carries the type as well as the value, so Integer:5 and Double:5 are different
// answers.
struct Case {
  const char* expr;
  const char* expected;
};
// GoogleTest finds this by argument-dependent lookup; without it a case would be listed as raw
// bytes, which hold pointers. Len("hello") is shown as Len__hello__.
void PrintTo(const Case& c, std::ostream* os) { *os << Shown(c.expr); }


class Functions : public ::testing::TestWithParam<Case> {};

// The full expression is added to the failure text because Shown cuts it and replaces its
// punctuation.
TEST_P(Functions, Answer) { EXPECT_EQ(Eval(GetParam().expr), GetParam().expected) << GetParam().expr; }

// Positions count from 1, and InStr counts from the start of the text even when it searches from
// later: from 4 it finds the second "l" at 4. A length past the end is cut, but a negative length
// or a start of 0 is an error. A final 1 makes InStr, Replace and StrComp ignore case. Split with
// limit 2 leaves the rest whole, "b,c", and an empty text splits into no elements, hence the bound
// -1.
INSTANTIATE_TEST_SUITE_P(
    Strings, Functions,
    ::testing::Values(
        Case{"Len(\"hello\")", "Integer:5"}, Case{"Len(12.5)", "Integer:4"}, Case{"Len(Null)", "Null:"},
        Case{"Left(\"hello\", 2)", "String:he"}, Case{"Left(\"hi\", 9)", "String:hi"},
        Case{"Left(\"hi\", -1)", "runtime error at 1: Invalid argument to Left: a negative length"},
        Case{"Right(\"hello\", 3)", "String:llo"}, Case{"Mid(\"hello\", 2, 3)", "String:ell"},
        Case{"Mid(\"hello\", 4)", "String:lo"}, Case{"Mid(\"hello\", 9)", "String:"},
        Case{"Mid(\"hello\", 0)", "runtime error at 1: Invalid argument to Mid: the start must be 1 or more"},
        Case{"InStr(\"hello\", \"l\")", "Integer:3"}, Case{"InStr(4, \"hello\", \"l\")", "Integer:4"},
        Case{"InStr(\"hello\", \"z\")", "Integer:0"}, Case{"InStr(1, \"HeLLo\", \"ll\", 1)", "Integer:3"},
        Case{"InStr(\"abc\", \"\")", "Integer:1"},
        Case{"Replace(\"a-b-c\", \"-\", \"+\")", "String:a+b+c"},
        Case{"Replace(\"a-b-c\", \"-\", \"\", 1, 1)", "String:ab-c"},
        Case{"Replace(\"aXbx\", \"x\", \"_\", 1, -1, 1)", "String:a_b_"},
        Case{"Trim(\"  a b  \") & \"|\" & LTrim(\" a \") & \"|\" & RTrim(\" a \")", "String:a b|a | a"},
        Case{"UCase(\"abc\" & Chr(228))", "String:ABC\xE4"}, Case{"LCase(\"ABC\")", "String:abc"},
        Case{"Chr(65) & Asc(\"a\")", "String:A97"}, Case{"Chr(300)", "runtime error at 1: Invalid argument to Chr: the code must be 0 to 255"},
        Case{"Asc(\"\")", "runtime error at 1: Invalid argument to Asc: the text is empty"},
        Case{"UBound(Split(\"a,b,,c\", \",\"))", "Integer:3"}, Case{"Split(\"a b\")(1)", "String:b"},
        Case{"UBound(Split(\"\", \",\"))", "Integer:-1"}, Case{"Join(Split(\"a,b,c\", \",\", 2), \"|\")", "String:a|b,c"},
        Case{"Join(Array(1, \"x\", True), \"-\")", "String:1-x-True"}, Case{"Join(Array())", "String:"},
        Case{"StrComp(\"a\", \"b\") & StrComp(\"b\", \"a\") & StrComp(\"A\", \"a\", 1)", "String:-110"},
        Case{"\"[\" & Space(3) & \"]\"", "String:[   ]"}, Case{"String(3, \"xy\") & String(2, 65)", "String:xxxAA"}));

// Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4. Round(2.675, 2) must still give
// 2.68, although the nearest double lies just below 2.675. Int goes down and Fix towards zero, so
// -2.7 gives -3 and -2. CInt overflows beyond 32 bits where CLng answers Int64. A date is a count
// of days, so 0.5 is noon and prints without a date.
INSTANTIATE_TEST_SUITE_P(
    Conversions, Functions,
    ::testing::Values(
        Case{"CStr(1.5)", "String:1.5"}, Case{"CStr(True)", "String:True"},
        Case{"CStr(Null)", "runtime error at 1: Invalid use of Null"}, Case{"CInt(\"2.5\")", "Integer:2"},
        Case{"CInt(3.5)", "Integer:4"}, Case{"CInt(-2.5)", "Integer:-2"}, Case{"CLng(\"123456789012\")", "Int64:123456789012"},
        Case{"CInt(3000000000)", "runtime error at 1: Overflow"}, Case{"CDbl(\" 1.25 \")", "Double:1.25"},
        Case{"CDbl(\"1,5\")", "runtime error at 1: Type mismatch: cannot convert \"1,5\" to a number"},
        Case{"CDbl(\"\")", "runtime error at 1: Type mismatch: cannot convert \"\" to a number"},
        Case{"CBool(\"true\") & CBool(0) & CBool(\"2\")", "String:TrueFalseTrue"},
        Case{"CBool(\"maybe\")", "runtime error at 1: Type mismatch: cannot convert \"maybe\" to Boolean"},
        Case{"CDate(\"2024-02-29\")", "Date:02/29/2024"}, Case{"CDate(\"2024-02-30\")",
                                                                 "runtime error at 1: Type mismatch: cannot convert \"2024-02-30\" to a date"},
        Case{"CDate(\"2000-01-01 12:30\")", "Date:01/01/2000 12:30:00"}, Case{"CDate(0.5)", "Date:12:00:00"},
        Case{"CDate(\"13:05:09\")", "Date:13:05:09"},
        Case{"Int(2.7) & \",\" & Int(-2.7) & \",\" & Fix(-2.7) & \",\" & Int(5)", "String:2,-3,-2,5"},
        Case{"Round(2.5) & \",\" & Round(3.5) & \",\" & Round(2.675, 2) & \",\" & Round(-1.5)", "String:2,4,2.68,-2"},
        Case{"Abs(-3) & Abs(-2.5) & Abs(4)", "String:32.54"},
        Case{"IsNumeric(\"1e3\") & IsNumeric(\"abc\") & IsNumeric(5) & IsNumeric(\"\")", "String:TrueFalseTrueFalse"},
        Case{"IsEmpty(x) & IsNull(Null) & IsArray(Array()) & IsArray(1)", "String:TrueTrueTrueFalse"},
        Case{"VarType(1) & \",\" & VarType(1.5) & \",\" & VarType(\"s\") & \",\" & VarType(Array()) & \",\" & VarType(CLng(1))",
             "String:3,5,8,8204,20"}));

// DateSerial carries out-of-range parts over: month 13 is the next January, day 0 the last day of
// the month before. DateAdd instead holds the day to the month's length, so January 31 plus a
// month is February 29. DateDiff counts boundaries crossed, not time elapsed: 23:59 to 00:01 is
// one hour. The last row reads the clock, so it checks bounds only.
INSTANTIATE_TEST_SUITE_P(
    Dates, Functions,
    ::testing::Values(
        Case{"DateSerial(2000, 12, 1)", "Date:12/01/2000"}, Case{"CDbl(DateSerial(1899, 12, 30))", "Double:0"},
        Case{"DateSerial(2024, 13, 1)", "Date:01/01/2025"}, Case{"DateSerial(2024, 3, 0)", "Date:02/29/2024"},
        Case{"Year(DateSerial(2023, 7, 4)) & Month(DateSerial(2023, 7, 4)) & Day(DateSerial(2023, 7, 4))", "String:202374"},
        Case{"Hour(CDate(\"10:20:30\")) & Minute(CDate(\"10:20:30\")) & Second(CDate(\"10:20:30\"))", "String:102030"},
        Case{"DateAdd(\"m\", 1, DateSerial(2024, 1, 31))", "Date:02/29/2024"},
        Case{"DateAdd(\"yyyy\", -1, DateSerial(2024, 2, 29))", "Date:02/28/2023"},
        Case{"DateAdd(\"d\", 10, DateSerial(2024, 12, 25))", "Date:01/04/2025"},
        Case{"DateAdd(\"h\", 36, DateSerial(2024, 1, 1))", "Date:01/02/2024 12:00:00"},
        Case{"DateAdd(\"x\", 1, 0)", "runtime error at 1: Invalid argument to DateAdd: unknown interval \"x\""},
        Case{"DateDiff(\"d\", DateSerial(2024, 1, 1), DateSerial(2024, 3, 1))", "Integer:60"},
        Case{"DateDiff(\"m\", DateSerial(2023, 11, 30), DateSerial(2024, 1, 1))", "Integer:2"},
        Case{"DateDiff(\"yyyy\", DateSerial(2023, 12, 31), DateSerial(2024, 1, 1))", "Integer:1"},
        Case{"DateDiff(\"h\", CDate(\"2024-01-01 23:59\"), CDate(\"2024-01-02 00:01\"))", "Integer:1"},
        Case{"DateSerial(2024, 1, 1) + 1", "Date:01/02/2024"},
        Case{"CDbl(DateSerial(2024, 1, 2) - DateSerial(2024, 1, 1))", "Double:1"},
        Case{"Year(Now) >= 2024 And Date <= Now And Time < 1", "Boolean:True"}));

// Bounds are zero-based, so three elements end at 2 and an empty array at -1.
INSTANTIATE_TEST_SUITE_P(
    Arrays, Functions,
    ::testing::Values(Case{"UBound(Array(1, 2, 3))", "Integer:2"}, Case{"LBound(Array(1, 2, 3))", "Integer:0"},
                      Case{"UBound(Array())", "Integer:-1"}, Case{"Array(4, 5)(1)", "Integer:5"},
                      Case{"UBound(1)", "runtime error at 1: Invalid argument to UBound: an array is needed, found Integer"},
                      Case{"UBound(Array(1), 2)", "runtime error at 1: Invalid argument to UBound: no such dimension"}));

TEST(DateText, FollowsTheFormatSettings) {
  Engine e;
  // The default is the system's fixed settings; a host may pass others.
  EXPECT_EQ(Eval("CStr(DateSerial(2024, 3, 9))", &e), "String:03/09/2024");
  FormatSettings fs;
  fs.ShortDateFormat = "dd.mm.yyyy";
  fs.DateSeparator = '.';
  // Changed between two evaluations on one engine, so the same expression must print differently
  // afterwards.
  e.SetFormatSettings(fs);
  EXPECT_EQ(Eval("CStr(DateSerial(2024, 3, 9))", &e), "String:09.03.2024");
  // Read month first, this text would give 9, so the 3 shows that parsing follows the day-first
  // format too.
  EXPECT_EQ(Eval("Month(CDate(\"09.03.2024\"))", &e), "Integer:3");
  EXPECT_EQ(Eval("Year(CDate(\"9.3.24\"))", &e), "Integer:2024");
  EXPECT_EQ(Eval("Day(CDate(\"2024-03-09\"))", &e), "Integer:9");  // ISO dates whatever the settings
}

// All three calls log into one list, so their order is checked along with their arguments.
struct Recording final : DialogHost {
  std::vector<std::string> calls;
  void ShowMessage(const std::string& text) override { calls.push_back("show " + text); }
  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
    calls.push_back("msg " + prompt + " " + std::to_string(buttons) + " " + title);
    // Differs from the 6 that the default host answers to the same program, so a stale r would be
    // noticed.
    return 7;
  }
  std::string InputBox(const std::string& prompt, const std::string&, const std::string&) override {
    calls.push_back("input " + prompt);
    return "typed";
  }
};

TEST(Dialogs, GoToTheHostAndHaveHeadlessAnswers) {
  Engine e;
  // The source is set once and run twice, first with the default host and then with the recording
  // one.
  e.SetSource("ShowMessage \"hi\"\nr = MsgBox(\"Sure?\", vbYesNo + vbQuestion, \"Title\")\ns = InputBox(\"Name\", \"T\", \"def\")\n");
  e.Run();  // the default host shows nothing and answers the default button and text
  EXPECT_EQ(e.GetVariable("r").ToInt(), 6);
  EXPECT_EQ(e.GetVariable("s").ToString(), "def");
  // The second button of a Yes/No box is No, 7; the default button is otherwise the first.
  EXPECT_EQ(Eval("MsgBox(\"x\", vbYesNo + vbDefaultButton2)"), "Integer:7");
  EXPECT_EQ(Eval("MsgBox(\"x\")"), "Integer:1");
  auto rec = std::make_shared<Recording>();
  e.SetDialogHost(rec);
  e.Run();
  // 36 is vbYesNo, 4, plus vbQuestion, 32: the host gets the sum unsplit.
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"show hi", "msg Sure? 36 Title", "input Name"}));
  EXPECT_EQ(e.GetVariable("r").ToInt(), 7);
  EXPECT_EQ(e.GetVariable("s").ToString(), "typed");
}

TEST(NumberText, RoundTripsAndRejects) {
  struct T {
    const char* text;
    bool ok;
    double value;
  };
  // A sign, a bare leading or trailing point and an exponent are accepted; a point alone, an
  // exponent without digits, inner spaces, hex and empty text are not. The 0 in rejected rows is
  // not compared.
  for (const T& t : {T{"12", true, 12}, T{"-1.5e3", true, -1500}, T{"+.5", true, 0.5}, T{"1.", true, 1},
                     T{".", false, 0}, T{"1e", false, 0}, T{"1 2", false, 0}, T{"0x10", false, 0}, T{"", false, 0}}) {
    Value v;
    EXPECT_EQ(TextToNumber(t.text, v), t.ok) << t.text;
    if (t.ok) {
      EXPECT_DOUBLE_EQ(v.ToDouble(), t.value) << t.text;
    }
  }
  for (const double d : {0.1, 1.0 / 3, 123456789.125, -2.5e-7, 1e300}) {
    Value back;
    // ASSERT ends the test here, since back holds no number to compare after a failed parse.
    ASSERT_TRUE(TextToNumber(NumberToText(d), back));
    // The tolerance is relative, as a value like 1/3 may lose its last digits in text; fabs keeps
    // it positive for -2.5e-7.
    EXPECT_NEAR(back.ToDouble(), d, std::fabs(d) * 1e-14);
  }
}

}  // namespace
}  // namespace rv::script
