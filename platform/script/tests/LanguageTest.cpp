// The language itself: expressions, statements, scopes and errors, each
// checked by running small programs through the public engine interface.
#include <gtest/gtest.h>

#include "platform/script/Engine.h"
#include "platform/script/tests/ScriptTesting.h"

namespace rv::script {
namespace {

using testing::Shown;

// Uses a new engine for each program, so no variable or routine can leak from one table row into
// the next. The result is shown with its type, as in "Integer:7", which lets the tables check the
// type as well as the value.
std::string RunFor(const std::string& source) {
  Engine e;
  return testing::RunAndShow(e, source);
}

struct Case {
  const char* source;
  const char* expected;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter
// of a case. It has to stay in the same namespace as Case.
void PrintTo(const Case& c, std::ostream* os) { *os << Shown(c.source); }


class Expressions : public ::testing::TestWithParam<Case> {};

TEST_P(Expressions, Evaluate) {
  const Case& c = GetParam();
  EXPECT_EQ(RunFor(std::string("r = ") + c.source), c.expected) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Expressions,
    ::testing::Values(
        // arithmetic and its types
        Case{"1 + 2 * 3", "Integer:7"}, Case{"(1 + 2) * 3", "Integer:9"}, Case{"7 / 2", "Double:3.5"},
        Case{"7 \\ 2", "Integer:3"}, Case{"-7 \\ 2", "Integer:-3"}, Case{"7 Mod 3", "Integer:1"},
        Case{"-7 Mod 3", "Integer:-1"}, Case{"7.5 Mod 2", "Integer:0"}, Case{"2 ^ 10", "Double:1024"},
        Case{"-2 ^ 2", "Double:-4"}, Case{"2 ^ -1", "Double:0.5"}, Case{"2 ^ 3 ^ 2", "Double:64"},
        Case{"2147483647 + 1", "Int64:2147483648"}, Case{"9223372036854775807 + 1", "Double:9.22337203685478E18"},
        Case{"0.1 + 0.2", "Double:0.3"}, Case{"1E15 * 10", "Double:1E16"}, Case{"1 / 3", "Double:0.333333333333333"},
        Case{"5 - 8", "Integer:-3"}, Case{"--3", "Integer:3"}, Case{"3 * 1.5", "Double:4.5"},
        // strings and conversions inside operators
        Case{"\"a\" & 1 & True", "String:a1True"}, Case{"\"1\" + 2", "Integer:3"}, Case{"\"Rows: \" + 5", "String:Rows: 5"}, Case{"\"a\" + \"b\"", "String:ab"},
        Case{"\"say \"\"hi\"\"\"", "String:say \"hi\""}, Case{"\"x\" & Null", "String:x"},
        Case{"1.5 & \"\"", "String:1.5"}, Case{"Empty + 1", "Integer:1"}, Case{"Empty & \"z\"", "String:z"},
        Case{"True + 1", "Integer:0"},
        // comparisons
        Case{"1 < 2", "Boolean:True"}, Case{"\"abc\" < \"abd\"", "Boolean:True"}, Case{"\"B\" < \"a\"", "Boolean:True"},
        Case{"\"10\" = 10", "Boolean:True"}, Case{"\"x\" = 0", "Boolean:False"}, Case{"2 >= 2.0", "Boolean:True"},
        Case{"1 <> 1", "Boolean:False"}, Case{"Empty = 0", "Boolean:True"}, Case{"Empty = \"\"", "Boolean:True"},
        Case{"Nothing Is Nothing", "Boolean:True"}, Case{"Nothing = 0", "Boolean:True"},
        // logic
        Case{"True And False", "Boolean:False"}, Case{"True Or False", "Boolean:True"},
        Case{"True Xor True", "Boolean:False"}, Case{"Not True", "Boolean:False"}, Case{"Not 0", "Integer:-1"},
        Case{"12 And 10", "Integer:8"}, Case{"12 Or 3", "Integer:15"}, Case{"Not 1 = 2", "Boolean:True"},
        Case{"1 < 2 And 2 < 3", "Boolean:True"},
        // Null
        Case{"Null + 1", "Null:"}, Case{"Null = Null", "Null:"}, Case{"Null And False", "Boolean:False"},
        Case{"Null Or True", "Boolean:True"},
        // errors inside expressions
        Case{"1 / 0", "runtime error at 1: Division by zero"}, Case{"5 Mod 0", "runtime error at 1: Division by zero"},
        Case{"\"abc\" * 2", "runtime error at 1: Type mismatch: cannot convert \"abc\" to a number"},
        Case{"Null & Null", "String:"}));

// Each program leaves its answer in the global r. A routine shares r only if the top level also
// uses that name, by Dim or by plain assignment; otherwise an assignment in the routine makes a
// local and the global stays Empty. This is why several programs carry a Dim r that looks
// superfluous.
class Statements : public ::testing::TestWithParam<Case> {};

TEST_P(Statements, Run) {
  const Case& c = GetParam();
  EXPECT_EQ(RunFor(c.source), c.expected) << c.source;
}

// Arguments go by reference unless ByVal is given, but a parenthesised argument is passed as a
// value: Inc r makes 2, Inc(r) leaves it, Call Inc(r) makes 3. An operand is read before a later
// call can change it, so x + Bump(x) is 1 + 1 although x is 11 afterwards. F(x) + x reads x after
// the call has doubled it: 6 + 6. A For loop steps from the variable's current value, so raising i
// in the body gives passes at 1, 3 and 5. Assigning an array copies it, while passing one lets the
// routine change it.
INSTANTIATE_TEST_SUITE_P(
    Table, Statements,
    ::testing::Values(
        // If in all its forms
        Case{"x = 5\nIf x > 3 Then r = \"big\" Else r = \"small\"", "String:big"},
        Case{"x = 1\nIf x > 3 Then r = \"big\" Else r = \"small\"", "String:small"},
        Case{"If True Then r = 1: r = r + 1", "Integer:2"},
        Case{"x = 2\nIf x = 1 Then\n r = \"one\"\nElseIf x = 2 Then\n r = \"two\"\nElse\n r = \"many\"\nEnd If",
             "String:two"},
        Case{"x = 9\nIF x = 1 THEN\n r = \"one\"\nelse\n r = \"other\"\nend if", "String:other"},
        Case{"If Null Then r = 1 Else r = 2", "Integer:2"},
        // For, Step, Exit For, the variable after the loop
        Case{"For i = 1 To 10\n r = r + i\nNext", "Integer:55"},
        Case{"For i = 10 To 1 Step -3\n r = r & i & \",\"\nNext i", "String:10,7,4,1,"},
        Case{"For i = 1 To 0\n r = 99\nNext\nr = i", "Integer:1"},
        Case{"For i = 1 To 3\nNext\nr = i", "Integer:4"},
        Case{"For i = 0 To 1 Step 0.25\n r = r + i\nNext", "Double:2.5"},
        Case{"For i = 1 To 100\n If i = 7 Then Exit For\nNext\nr = i", "Integer:7"},
        Case{"For i = 1 To 3\n For j = 1 To 3\n  r = r + i * j\n Next\nNext", "Integer:36"},
        Case{"For i = 1 To 5\n i = i + 1\n r = r + 1\nNext", "Integer:3"},
        // For Each over arrays
        Case{"For Each x In Array(1, 2, 3)\n r = r + x\nNext", "Integer:6"},
        Case{"For Each x In Split(\"a,b,c\", \",\")\n r = x & r\nNext", "String:cba"},
        // While / Wend, End While, Do / Loop
        Case{"While r < 5\n r = r + 2\nWend", "Integer:6"}, Case{"While r < 5\n r = r + 2\nEnd While", "Integer:6"},
        Case{"Do While r < 3\n r = r + 1\nLoop", "Integer:3"}, Case{"Do Until r >= 3\n r = r + 1\nLoop", "Integer:3"},
        Case{"Do\n r = r + 1\nLoop While r < 0", "Integer:1"}, Case{"Do\n r = r + 1\nLoop Until r = 4", "Integer:4"},
        Case{"Do\n r = r + 1\n If r = 6 Then Exit Do\nLoop", "Integer:6"},
        // Select Case
        Case{"x = 5\nSelect Case x\nCase 1, 2\n r = \"low\"\nCase 3 To 6\n r = \"mid\"\nCase Else\n r = \"high\"\nEnd Select",
             "String:mid"},
        Case{"x = 50\nSelect Case x\nCase Is < 10\n r = 1\nCase Is >= 10\n r = 2\nEnd Select", "Integer:2"},
        Case{"x = \"b\"\nSelect Case x\nCase \"a\"\n r = 1\nCase \"b\", \"c\"\n r = 2\nEnd Select", "Integer:2"},
        Case{"x = 0\nSelect Case x\nCase 1\n r = 1\nEnd Select\nr = r & \"-\"", "String:-"},
        // routines: functions, subs, arguments, recursion, exits
        Case{"Function Sq(n)\n Sq = n * n\nEnd Function\nr = Sq(7)", "Integer:49"},
        Case{"Function Fact(n)\n If n <= 1 Then\n  Fact = 1\n Else\n  Fact = n * Fact(n - 1)\n End If\nEnd Function\nr = Fact(10)",
             "Integer:3628800"},
        Case{"Sub Inc(ByRef x)\n x = x + 1\nEnd Sub\nr = 1\nInc r\nInc(r)\nCall Inc(r)", "Integer:3"},
        Case{"Sub Inc(ByVal x)\n x = x + 1\nEnd Sub\nr = 1\nInc r", "Integer:1"},
        Case{"Sub Inc(x)\n x = x + 1\nEnd Sub\nr = 1\nInc (r)", "Integer:1"},
        Case{"Sub Add(a, b)\n r = a + b\nEnd Sub\nDim r\nAdd 2, 3", "Integer:5"},
        Case{"Function F()\n F = 1\n Exit Function\n F = 2\nEnd Function\nr = F", "Integer:1"},
        Case{"Sub S()\n r = 1\n Exit Sub\n r = 2\nEnd Sub\nDim r\nS", "Integer:1"},
        Case{"FUNCTION Block1\nr = r + 1\nEND FUNCTION\nFUNCTION Block2\nr = r * 10\nEND FUNCTION\nDim r\nBlock1\nBlock2",
             "Integer:10"},
        Case{"Function Two()\n Two = 2\nEnd Function\nr = Two + Two()", "Integer:4"},
        // operands are read left to right, also when a call changes a local meanwhile
        Case{"Function Bump(ByRef v)\n v = v + 10\n Bump = 1\nEnd Function\nFunction T()\n x = 1\n T = x + Bump(x)\nEnd Function\nr = T()",
             "Integer:2"},
        Case{"x = 1\nFunction Bump()\n x = x + 10\n Bump = 1\nEnd Function\nr = (x + Bump()) & (x < Bump()) & x",
             "String:2False21"},
        Case{"Function T(a)\n b = 3\n T = a * b - a \\ b + a Mod b - b ^ 2 + a / b\nEnd Function\nr = T(2.0)",
             "Double:-0.333333333333333"},
        // scopes: implicit locals, globals, shadowing
        Case{"Sub S()\n r = 5\nEnd Sub\nS", "Empty:"},
        Case{"Dim r\nSub S()\n r = 5\nEnd Sub\nS", "Integer:5"},
        Case{"r = 1\nSub S()\n r = r + 1\nEnd Sub\nS\nS", "Integer:3"},
        Case{"Dim r\nSub S()\n Dim r\n r = 5\nEnd Sub\nS", "Empty:"},
        Case{"Function F(r)\n r = r * 2\n F = r\nEnd Function\nx = 3\nr = F(x) + x", "Integer:12"},
        // arrays
        Case{"Dim a(3)\na(0) = 1\na(3) = 4\nr = a(0) + a(3) + UBound(a)", "Integer:8"},
        Case{"Dim a(2, 3)\na(1, 2) = \"x\"\nr = a(1, 2) & UBound(a, 2)", "String:x3"},
        Case{"a = Array(1, 2)\nb = a\nb(0) = 9\nr = a(0) & b(0)", "String:19"},
        Case{"Sub SetIt(arr)\n arr(1) = 7\nEnd Sub\na = Array(1, 2)\nSetIt a\nr = a(1)", "Integer:7"},
        Case{"a = Array(1, 2)\nr = a[1]", "Integer:2"},
        Case{"Dim a(1)\na(5) = 1", "runtime error at 2: Subscript out of range: index 5, upper bound 1"},
        // strings built in place and by copy
        Case{"For i = 1 To 3\n r = r & i\nNext", "String:123"},
        Case{"s = \"ab\"\nt = s\ns = s & \"c\"\nr = t & \"/\" & s", "String:ab/abc"},
        Case{"Function G()\n s = s & \"!\"\n G = \"x\"\nEnd Function\ns = \"a\"\ns = s & G()\nr = s", "String:ax"},
        // comments, continuation, separators, case
        Case{"r = 1 ' a comment\nRem another\n// and this one\nr = r + 1", "Integer:2"},
        Case{"r = 1 + _\n    2 + _\n    3", "Integer:6"}, Case{"R = 1: r = R + 1", "Integer:2"},
        Case{"DIM X\nx = 3\nR = X", "Integer:3"}, Case{"Set r = Nothing", "Object:Nothing"}));

// Holds a list because the compiler goes on after an error; one program can show that a later
// mistake is still found.
struct ErrorCase {
  const char* source;
  std::vector<std::string> expected;  // "line:column: message"
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << Shown(c.source); }


class CompileErrors : public ::testing::TestWithParam<ErrorCase> {};

// Compares the full list in order, so an additional follow-up error fails the test just as a
// missing one does.
TEST_P(CompileErrors, AllReportedWithPosition) {
  const ErrorCase& c = GetParam();
  Engine e;
  e.SetSource(c.source);
  std::vector<std::string> got;
  for (const Diagnostic& d : e.Compile())
    got.push_back(std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message);
  EXPECT_EQ(got, c.expected) << c.source;
  EXPECT_FALSE(e.IsCompiled());
  // A program with errors must not run in part. Run reports it with CompileError, a different type
  // from the errors raised while a script executes.
  EXPECT_THROW(e.Run(), CompileError);
}

// Positions count from 1. An error at the end of a line points just past its text: "x = 1 +" has
// seven characters, so the column is 8. A block that is never closed is reported where it opens
// and not at the end of the source. Routines cannot nest: the inner Function leaves Sub S
// unclosed, and the final End Sub then has nothing to close. A Do loop does not satisfy Exit For,
// even though it is a loop.
INSTANTIATE_TEST_SUITE_P(
    Table, CompileErrors,
    ::testing::Values(
        ErrorCase{"x = 1 +\ny = 2\nz = (3", {"1:8: Expected an expression, found end of line", "3:7: Expected ')', found end of line"}},
        ErrorCase{"If x Then\n y = 1\n", {"1:1: 'If' without 'End If'"}},
        ErrorCase{"For i = 1 To 3\n x = 1\n", {"1:1: 'For' without 'Next'"}},
        ErrorCase{"Next\nWend\nx = 1", {"1:1: Unexpected 'Next'", "2:1: Unexpected 'Wend'"}},
        ErrorCase{"r = Foo(1)\nBar 2", {"1:5: Unknown function 'Foo'", "2:1: Unknown Sub or Function 'Bar'"}},
        ErrorCase{"r = Len(1, 2)", {"1:5: Wrong number of arguments for 'Len': expected 1, got 2"}},
        ErrorCase{"Function F(a)\nEnd Function\nr = F()", {"3:5: Wrong number of arguments for 'F': expected 1, got 0"}},
        ErrorCase{"Sub S\nEnd Sub\nSub S\nEnd Sub", {"3:1: Routine 'S' is already defined"}},
        ErrorCase{"Exit For\nDo\n Exit For\nLoop", {"1:1: 'Exit For' outside a 'For' loop", "3:2: 'Exit For' outside a 'For' loop"}},
        ErrorCase{"Sub S\n x = 1\n", {"1:1: 'Sub' without 'End Sub'"}},
        ErrorCase{"x = \"open\ny = 2 @ 3", {"1:5: Unterminated string", "2:7: Invalid character '@'"}},
        ErrorCase{"Sub S\n Function F\n End Function\nEnd Sub",
                  {"1:1: 'Sub' without 'End Sub'", "4:1: Unexpected 'End Sub'"}},
        ErrorCase{"x = 1 2", {"1:7: Expected end of statement, found number 2"}},
        ErrorCase{"Select Case x\nCase 1\n y = 1\n", {"1:1: 'Select Case' without 'End Select'"}},
        ErrorCase{"Sub S\nEnd Sub\nr = S", {"3:5: Sub 'S' has no value"}}));

TEST(RuntimeErrors, ReportTheFailingStatementAndRoutine) {
  Engine e;
  e.SetSource("x = 1\nSub Fails()\n  y = 2\n  z = y / 0\nEnd Sub\nFails\n");
  ASSERT_TRUE(e.Compile().empty());
  try {
    e.Run();
    // Reached only if the division did not throw; without it the test would pass with no check
    // made.
    FAIL() << "no error";
  } catch (RuntimeError& err) {
    EXPECT_EQ(err.Line(), 4);
    // The statement z = y / 0 is indented by two spaces, so column 3 is its start and not the
    // place of the division sign.
    EXPECT_EQ(err.Column(), 3);
    EXPECT_EQ(err.Routine(), "Fails");
    EXPECT_STREQ(err.what(), "Division by zero");
  }
}

TEST(RuntimeErrors, UnknownRoutineByName) {
  Engine e;
  e.SetSource("Sub A\nEnd Sub\n");
  try {
    e.Run("Missing");
    FAIL() << "no error";
  } catch (RuntimeError& err) {
    // The source itself is valid, so a wrong name passed by the host is a runtime error; its kind
    // lets a caller tell it apart from a failing script.
    EXPECT_EQ(err.ErrorKind(), RuntimeError::Kind::UnknownRoutine);
    EXPECT_NE(std::string(err.what()).find("Missing"), std::string::npos);
  }
}

TEST(Program, GlobalsLiveAcrossRunsAndRoutinesRunByName) {
  Engine e;
  // The top-level statement sits after the routines and adds 10 in the first run. The two calls by
  // name then make 11 and 12, which shows that routine names ignore case and that running a
  // routine neither resets the globals nor repeats the top level.
  e.SetSource("Dim count\nSub Bump()\n count = count + 1\nEnd Sub\nFunction Twice(x)\n Twice = x * 2\nEnd Function\ncount = count + 10\n");
  e.Run();
  e.Run("Bump");
  e.Run("bump");
  EXPECT_EQ(e.GetVariable("count").ToInt(), 12);
  Value result;
  // A named value is needed because the span only points at it and must not outlive it.
  const Value arg(21);
  e.Run("Twice", std::span<const Value>(&arg, 1), &result);
  EXPECT_EQ(result.ToInt(), 42);
  // A new source starts afresh.
  e.SetSource("count = 1");
  e.Run();
  EXPECT_EQ(e.GetVariable("count").ToInt(), 1);
}

TEST(Program, StatementLinesAndSourceLines) {
  Engine e;
  e.SetSource("Dim a\r\nx = 1\r\n\r\nIf x Then\r\n y = 2\r\nEnd If\r\n");
  e.Compile();
  EXPECT_EQ(e.StatementLines(), (std::vector<int>{2, 4, 5}));
  // Six lines and not seven: the final line break does not open another one. The check is an
  // assertion because the next one indexes into the list.
  ASSERT_EQ(e.SourceLines().size(), 6u);
  EXPECT_EQ(e.SourceLines()[4], " y = 2");
}

}  // namespace
}  // namespace rv::script
