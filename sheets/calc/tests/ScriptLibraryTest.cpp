/*
 * Checks the functions the calculator offers to scripts by evaluating one expression at a time and
 * comparing the result as text. Check walks a table of cases through Eval, which assigns the
 * expression to r, runs it and reads r back. One calculator serves a whole test, so what a script
 * keeps in the engine, such as globals, is still there for the next expression. The last test
 * calls the padding and mask functions directly.
 */
#include "sheets/calc/NorvScriptLibrary.h"

#include <gtest/gtest.h>

#include "sheets/calc/RVCalculator.h"

namespace rv {
namespace {

using script::Value;

// Each case is an expression whose value the script returns as text.
struct Case {
  const char* expression;
  const char* expected;
};

class ScriptLibraryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Gives the scripts a way to get a string list, which the StringListMembers test needs.
    calc.Scripter().DefineFunction("NewList", 0, [](script::CallContext& c) { return NewScriptStringList(c.engine); });
  }
  // Compile and run-time failures both come back as text starting with "error: ", so a table can
  // expect an error like any other value.
  std::string Eval(const std::string& expression) {
    try {
      calc.Compile("r = " + expression, {.RaiseErrors = true});
      calc.Execute();
      return calc.Scripter().GetVariable("r").ToString();
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  }
  void Check(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  }
  TRVInternalCalculator calc;
};

TEST_F(ScriptLibraryTest, Text) {
  // Repeat uses only the first character of its text. Mask trims the text and stops when it runs
  // out, so 12345 in ***-*** gives 123-45. With utAuto the length of the number picks the layout,
  // and 11 digits leave the last place open after its dash. Lines and positions count from 1; a
  // line or position past the end gives empty text.
  Check({
      {"Repeat(\"xyz\", 3)", "xxx"},
      {"Repeat(\"\", 3)", ""},
      {"Mid(\"abcdef\", 2, 3)", "bcd"},
      {"Mid(\"abcdef\", 5, 9)", "ef"},
      {"Mid(\"abc\", 7, 1)", ""},
      {"Right(\"abcdef\", 2)", "ef"},
      {"Right(\"ab\", 5)", "ab"},
      {"Mask(\" 12345 \", \"***-***\")", "123-45"},
      {"UPCMask(\"123456789012\", utUPC12)", "1-23456-78901-2"},
      {"UPCMask(\"1234567890123\", utAuto)", "1-234567-890123"},
      {"UPCMask(\"12345678901234\", utAuto)", "1-23-45678-90123-4"},
      {"UPCMask(\"12345678901\", utAuto)", "1-23456-78901-"},
      {"Len(_CR) & Asc(_TAB)", "29"},
      {"GetLine(\"  one\" & _CR & \"two\" & Chr(13) & \"three\" & Chr(10) & \"four \", 3)", "three"},
      {"GetLine(\"one\", 2)", ""},
      {"StripNonNumbers(\"a1-b2 3\")", "123"},
      {"SameText(\"Abc\", \"aBC\") & SameText(\"a\", \"b\")", "10"},
      {"WordBreak(\"hello world\", 1, 8)", "hello"},
      {"WordBreak(\"hello world\", 7, 8)", "world"},
      {"WordBreak(\"  hello world\", 1, 8)", "hello"},
      {"PadString(\"abc\", \"x\", 5)", "abcxx"},
      {"PrePadString(\"abc\", \"xyz\", 5)", "xyzab"},
      {"PadWithSpaces(\"abcdef\", 3)", "abc"},
      {"PrePadWithSpaces(\"ab\", 4)", "  ab"},
      {"PadString(\"ab\", \"\", 3) & \"|\"", "ab |"},
      {"IfNotBlank(\"  \") & \"|\" & IfNotBlank(\" a\")", "| a"},
      {"AppendString(\"a\", \"b\", \", \")", "a, b"},
      {"AppendString(\"\", \"b\", \", \")", "b"},
      {"AppendString(\"a\", \"  \", \", \")", "a"},
      {"ReplaceLineReturns(\" a\\b\" & _TAB & \"c\" & _CR & \"d \")", "a\\\\b\\tc\\nd"},
      {"DblQuotedStr(\"say \"\"hi\"\"\")", "\"say \"\"hi\"\"\""},
      {"ChangeFileExt(\"dir.v1/name.txt\", \".csv\")", "dir.v1/name.csv"},
      {"ChangeFileExt(\"dir.v1/name\", \".csv\")", "dir.v1/name.csv"},
      {"Join(Split(\" a;b;;c \", \";\"), \"|\")", "a|b||c"},
      {"UBound(Split(\"\", \";\"))", "-1"},
      {"Replace(\"aXbxc\", \"x\", \"-\", False)", "a-bxc"},
      {"Replace(\"aXbxc\", \"x\", \"-\", True)", "aXb-c"},
      {"ReplaceAll(\"aXbxc\", \"x\", \"-\", False)", "a-b-c"},
      {"DoIf(1 > 2, \"yes\", \"no\") & DoIf(5, \"yes\", \"no\") & DoIf(\"\", \"yes\", \"no\")", "noyesno"},
      {"DoIf(\"True\", \"yes\", \"no\") & DoIf(\"0\", \"yes\", \"no\")", "yesno"},
  });
  // Empty text, "0" and "True" have a truth value, but other words are an error and do not count
  // as false.
  EXPECT_TRUE(Eval("DoIf(\"nothing\", 1, 2)").starts_with("error: "));
  EXPECT_TRUE(Eval("GetLine(\"a\", 0)").starts_with("error: "));
}

TEST_F(ScriptLibraryTest, Numbers) {
  // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Int cuts towards zero, so
  // -2.7 gives -2. FormatNumDigits counts all digits, a leading zero too, so 0.5 with 3 digits is
  // 0.50, but it never shortens the whole part: 1234.5 gives 1234. In NorvFormatFloat the width
  // includes sign and point, a comma is taken as the decimal point, and unreadable text counts as
  // zero.
  Check({
      {"Day(36861) & \"/\" & Month(36861) & \"/\" & Year(36861)", "1/12/2000"},
      {"RoundTo(\"2.5\", 0) & \"|\" & RoundTo(\"3.5\", 0) & \"|\" & RoundTo(\"1.2345\", 2)", "2|4|1.23"},
      {"RoundTo(\"\", 2) & \"|\"", "|"},
      {"Int(-2.7) & \"|\" & Int(2.7)", "-2|2"},
      {"Sqrt(16)", "4"},
      {"FormatNumDigits(0.5, 3) & \"|\" & FormatNumDigits(5, 3) & \"|\" & FormatNumDigits(50, 3)", "0.50|5.00|50.0"},
      {"FormatNumDigits(500, 3) & \"|\" & FormatNumDigits(1234.5, 3)", "500|1234"},
      {"FormatInt(2.5, 3) & \"|\" & FormatInt(3.5, 3) & \"|\" & FormatInt(-7, 3)", "002|004|-007"},
      {"NorvFormatFloat(\"3.5\", 8, 2)", "00003.50"},
      {"NorvFormatFloat(\"-3.5\", 8, 2)", "-0003.50"},
      {"NorvFormatFloat(\"3,5\", 6, 1)", "0003.5"},
      {"NorvFormatFloat(\"abc\", 4, 1)", "00.0"},
      {"F2S(2.5) & \"|\" & F2S(1.23456) & \"|\" & F2S(3)", "2.5|1.235|3"},
      {"F2SX(1.23456, 2) & \"|\" & F2SX(2, 2)", "1.23|2"},
      {"utUPC12 & utEAN13 & utUPC14 & utAuto", "0123"},
  });
  // Unreadable text raises here, while empty text passes through as empty.
  EXPECT_EQ(Eval("RoundTo(\"abc\", 1)"), "error: abc is not a valid floating point Value.");
}

TEST_F(ScriptLibraryTest, GlobalsLastAsLongAsTheEngine) {
  EXPECT_EQ(Eval("SetGlobal(\"Total\", 5)"), "");
  // The value was set by an earlier compile and run and is found under another case of its name.
  EXPECT_EQ(Eval("GetGlobal(\"TOTAL\") + 1"), "6");
  EXPECT_EQ(Eval("IsEmpty(GetGlobal(\"never\"))"), "True");
  // A second calculator has its own engine and must not see the first one's globals.
  TRVInternalCalculator other;
  other.Compile("r = IsEmpty(GetGlobal(\"Total\"))");
  other.Execute();
  EXPECT_EQ(other.Scripter().GetVariable("r").ToString(), "True");
  EXPECT_EQ(Eval("ClearGlobals()"), "");
  EXPECT_EQ(Eval("IsEmpty(GetGlobal(\"Total\"))"), "True");
}

TEST_F(ScriptLibraryTest, StringListMembers) {
  // Indexes count from 0, and both round and square brackets reach Strings. IndexOf ignores case
  // and gives -1 for a missing entry. "fig" is read at index 2 before Sort, which then moves it to
  // index 1.
  calc.Compile(
      "Set L = NewList()\r\nL.Add \"pear\"\r\nL.Add \"Apple\"\r\nL.Add \"fig\"\r\n"
      "a = L.Count & \"|\" & L.IndexOf(\"APPLE\") & \"|\" & L.IndexOf(\"kiwi\") & \"|\" & L.Strings(2)\r\n"
      "L.Sort\r\nb = L.Text\r\nc = L.Strings[0]\r\nL.Clear\r\nd = L.Count\r\n");
  calc.Execute();
  script::Engine& e = calc.Scripter();
  EXPECT_EQ(e.GetVariable("a").ToString(), "3|1|-1|fig");
  EXPECT_EQ(e.GetVariable("b").ToString(), "Apple\r\nfig\r\npear\r\n");
  EXPECT_EQ(e.GetVariable("c").ToString(), "Apple");
  EXPECT_EQ(e.GetVariable("d").ToString(), "0");
  // The new list is empty, so even index 0 is out of range, and the failure arrives as a script
  // error.
  calc.Compile("Set L = NewList()\r\nx = L.Strings(0)\r\n");
  EXPECT_THROW(calc.Execute(), ERVScriptError);
}

TEST(NorvPadTest, ThePaddingRule) {
  // The padding text is repeated whole and the result is cut to the width. At the start, "xy"
  // twice before "abc" makes 7 characters, so width 6 drops the "c".
  EXPECT_EQ(NorvPad("abc", "xy", 6, false), "abcxyx");
  EXPECT_EQ(NorvPad("abc", "xy", 6, true), "xyxyab");  // padding at the start cuts the end
  EXPECT_EQ(NorvPad("abcdef", "x", 0, true), "");
  EXPECT_EQ(NorvMask("12", "*-**-*"), "1-2");
}

}  // namespace
}  // namespace rv
