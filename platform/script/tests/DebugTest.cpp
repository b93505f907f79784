// The statement hook, the trace events, the step budget, the depth and
// memory limits, pausing, stepping, evaluation in the paused scope, and the
// syntax tree.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/script/Engine.h"

namespace rv::script {
namespace {

// The tests below rely on these line numbers and results: a is 2, t and b are 4, c is 5. A line
// added or removed shifts the expected stops and events.
const char* kProgram =
    "Function Sq(n)\n"      // 1
    "  t = n * n\n"         // 2
    "  Sq = t\n"            // 3
    "End Function\n"        // 4
    "a = 2\n"               // 5
    "b = Sq(a)\n"           // 6
    "c = b + 1\n";          // 7

// Turns each callback into one string, so a single vector comparison checks the order across the
// different kinds of event. The main block has an empty routine name, which gives "stmt 5 @0".
struct Recorder final : RunHook {
  std::vector<std::string> events;
  void OnStatement(const StatementInfo& s) override {
    events.push_back("stmt " + std::to_string(s.line) + " " + std::string(s.routine) + "@" + std::to_string(s.depth));
  }
  void OnRoutineEnter(std::string_view name, int, const std::vector<std::pair<std::string, Value>>& params) override {
    std::string e = "enter " + std::string(name);
    for (const auto& [n, v] : params) e += " " + n + "=" + v.ToString();
    events.push_back(e);
  }
  void OnRoutineExit(std::string_view name, int, const Value* result) override {
    // result is null for a Sub, so its exit shows the name alone.
    events.push_back("exit " + std::string(name) + (result ? " " + result->ToString() : ""));
  }
  void OnAssign(std::string_view target, int line, const Value& v) override {
    events.push_back("assign " + std::to_string(line) + " " + std::string(target) + "=" + v.ToString());
  }
  void OnProcedureCall(std::string_view name, int line) override {
    events.push_back("call " + std::to_string(line) + " " + std::string(name));
  }
};

TEST(Hook, SeesEveryStatementAndTheTraceEvents) {
  Engine e;
  Recorder rec;
  e.SetHook(&rec);
  e.SetSource(std::string(kProgram) + "Sub P\nEnd Sub\nP\n");
  e.Run();
  // An assign event follows the evaluation of its right side, so everything from "enter Sq" to
  // "exit Sq" lies between statement 6 and its assign. P, called as a statement, has a call event
  // before it is entered; Sq, called in an expression, has none.
  const std::vector<std::string> expected = {
      "stmt 5 @0", "assign 5 a=2", "stmt 6 @0", "enter Sq n=2", "stmt 2 Sq@1", "assign 2 t=4", "stmt 3 Sq@1",
      "assign 3 Sq=4", "exit Sq 4", "assign 6 b=4", "stmt 7 @0", "assign 7 c=5", "stmt 10 @0", "call 10 P",
      "enter P", "exit P"};
  EXPECT_EQ(rec.events, expected);
  // Without the hook nothing is recorded and the run is the same.
  e.SetHook(nullptr);
  rec.events.clear();
  e.Run();
  EXPECT_TRUE(rec.events.empty());
  EXPECT_EQ(e.GetVariable("c").ToInt(), 5);
}

TEST(Limits, StepBudgetStopsRunawayLoops) {
  // Runs each source with and without a hook, so that a budget enforced in only one of the two
  // modes fails the test.
  for (const bool hooked : {false, true}) {
    // Two of the loops have empty bodies, so their own turns must be counted and not just
    // statements inside them.
    for (const char* source : {"Do\nLoop", "While True\n x = x + 1\nWend", "For i = 1 To 2000000000\nNext",
                               "Sub S\n S2\nEnd Sub\nSub S2\n S\nEnd Sub\nDo\n x = 1\nLoop"}) {
      Engine e;
      Recorder rec;
      if (hooked) e.SetHook(&rec);
      e.SetLimits({1000, 200});
      e.SetSource(source);
      try {
        e.Run();
        ADD_FAILURE() << "no stop for " << source;
      } catch (RuntimeError& err) {
        EXPECT_TRUE(err.ErrorKind() == RuntimeError::Kind::StepLimit || err.ErrorKind() == RuntimeError::Kind::DepthLimit)
            << source;
        EXPECT_NE(std::string(err.what()).find("Script stopped"), std::string::npos) << source;
      }
    }
  }
}

TEST(Limits, BudgetCountsExactlyAndRenewsEachRun) {
  for (const bool hooked : {false, true}) {
    Engine e;
    Recorder rec;
    if (hooked) e.SetHook(&rec);
    e.SetSource("a = 1\nb = 2\nc = 3\n");
    e.SetLimits({3, 10});
    EXPECT_EQ(e.Run(), RunOutcome::Completed);
    EXPECT_EQ(e.Run(), RunOutcome::Completed);  // a new run, a new budget
    e.SetLimits({2, 10});
    try {
      e.Run();
      ADD_FAILURE() << "budget of 2 not enforced";
    } catch (RuntimeError& err) {
      EXPECT_EQ(err.Line(), 3);
      EXPECT_EQ(err.ErrorKind(), RuntimeError::Kind::StepLimit);
      EXPECT_STREQ(err.what(), "Script stopped: it exceeded its budget of 2 statements");
    }
  }
}

TEST(Limits, DepthLimitStopsDeepRecursion) {
  Engine e;
  // The first number is the statement budget and the second the call depth. The 0 does not stop
  // the run, so the depth limit is what ends the recursion.
  e.SetLimits({0, 50});
  e.SetSource("Function F(n)\n F = F(n + 1)\nEnd Function\nx = F(1)\n");
  try {
    e.Run();
    FAIL() << "no stop";
  } catch (RuntimeError& err) {
    EXPECT_EQ(err.ErrorKind(), RuntimeError::Kind::DepthLimit);
    EXPECT_EQ(err.Line(), 2);
    EXPECT_STREQ(err.what(), "Script stopped: routine calls nested deeper than 50");
  }
  // F(49) calls down to F(0), which is 50 nested calls and just within the limit. The 49 returns
  // that add 1 give 49.
  e.SetSource("Function F(n)\n If n > 0 Then F = F(n - 1) + 1 Else F = 0\nEnd Function\nx = F(49)\n");
  e.Run();
  EXPECT_EQ(e.GetVariable("x").ToInt(), 49);
}

// The memory a run's values take: one value above its limit, or all of them
// above the run's budget, stops the run with an error naming the limit,
// before the memory is taken; memory given back counts back.
TEST(Limits, MemoryLimitsStopValuesThatGrowWithoutBound) {
  Limits small;
  small.maxValueBytes = 1 << 20;
  small.maxMemoryBytes = 4 << 20;
  const std::string oneValue = "exceeds the limit of 1048576 bytes for one value";
  const std::string budget = "more than its memory budget of 4194304 bytes";
  // Doubling reaches 2^20 bytes after 20 rounds, which equals the limit and passes; round 21 asks
  // for 2^21 and is refused. Appending 8 bytes fills the limit after 131072 rounds in the same
  // way. Replace would make 2000 * 1000 = 2000000 bytes. In the case of many values, 42 strings of
  // 100000 bytes already exceed the budget though each is small. The last case asks for 45000000
  // bytes in total but frees each string when t is assigned again.
  struct TCase {
    const char* what;
    const char* source;
    std::string stop;  // "": the run completes
  } cases[] = {
      {"doubling a string forty times", "s = \"x\"\nFor i = 1 To 40\n s = s & s\nNext\n", oneValue},
      {"appending in place", "s = \"\"\nDo\n s = s & \"abcdefgh\"\nLoop\n", oneValue},
      {"String of two million", "s = String(2000000, \"x\")\n", oneValue},
      {"Space of two million", "s = Space(2000000)\n", oneValue},
      {"Replace that grows", "s = Replace(String(2000, \"x\"), \"x\", String(1000, \"y\"))\n", oneValue},
      {"an array of ten million", "Dim a(10000000)\n", oneValue},
      {"many values each below the limit", "Dim a(100)\nFor i = 0 To 100\n a(i) = String(100000, \"y\")\nNext\n",
       budget},
      {"values made and freed again", "For i = 1 To 50\n t = String(900000, \"z\")\nNext\n", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    e.SetLimits(small);
    e.SetSource(c.source);
    try {
      e.Run();
      EXPECT_EQ(c.stop, "") << "completed";
    } catch (RuntimeError& err) {
      EXPECT_EQ(err.ErrorKind(), RuntimeError::Kind::MemoryLimit) << err.what();
      EXPECT_NE(std::string(err.what()).find(c.stop), std::string::npos) << err.what();
      EXPECT_NE(c.stop, "");
    }
    // What the run left does not count against the next one's budget.
    e.SetSource("t = String(900000, \"z\")\n");
    EXPECT_EQ(e.Run(), RunOutcome::Completed);
  }

  // The defaults refuse a two-gigabyte string at once, without taking it.
  Engine e;
  e.SetSource("s = String(2000000000, \"x\")\n");
  try {
    e.Run();
    ADD_FAILURE() << "no stop";
  } catch (RuntimeError& err) {
    EXPECT_EQ(err.ErrorKind(), RuntimeError::Kind::MemoryLimit);
    EXPECT_STREQ(err.what(),
                 "Script stopped: a value of 2000000000 bytes exceeds the limit of 268435456 bytes for one value");
  }
}

// Pauses and records where, answering each pause with the next action.
struct Stepper {
  Engine& e;
  std::vector<std::function<void()>> actions;
  std::vector<std::string> stops;
  std::size_t next = 0;
  void Install() {
    // The handler holds this object's address, so the Stepper must stay in place while the engine
    // can pause. When the actions run out it only records, and the run goes on.
    e.SetPauseHandler([this](const PauseInfo& p) {
      stops.push_back(std::to_string(p.line) + (p.routine.empty() ? "" : " " + std::string(p.routine)));
      if (next < actions.size()) actions[next++]();
    });
  }
};

TEST(Debugger, StepIntoOverAndOut) {
  Engine e;
  e.SetSource(kProgram);
  Stepper s{e, {}, {}};
  s.actions = {[&] { e.StepOver(); }, [&] { e.StepInto(); }, [&] { e.StepOut(); }, [&] { e.StepOver(); }};
  s.Install();
  e.StepInto();  // stop at the first statement
  e.Run();
  EXPECT_EQ(s.stops, (std::vector<std::string>{"5", "6", "2 Sq", "7"}));
  // Stepping over line 6 does not stop inside Sq.
  s.stops.clear();
  s.next = 0;
  s.actions = {[&] { e.StepOver(); }, [&] { e.StepOver(); }, [&] { e.StepOver(); }};
  e.StepOver();
  e.Run();
  EXPECT_EQ(s.stops, (std::vector<std::string>{"5", "6", "7"}));
  // After the run no stepping is left over.
  s.stops.clear();
  e.Run();
  EXPECT_TRUE(s.stops.empty());
}

TEST(Debugger, BreakpointsRunToLineAndEvaluateInScope) {
  Engine e;
  e.SetSource(kProgram);
  std::vector<std::string> seen;
  e.SetPauseHandler([&](const PauseInfo& p) {
    if (p.line == 3) {
      seen.push_back("n*10=" + e.Evaluate("n * 10").ToString());
      seen.push_back("t=" + e.Evaluate("t").ToString());
      seen.push_back("a=" + e.Evaluate("a").ToString());  // a global, seen from the routine
      std::string vars;
      for (const auto& [name, v] : e.VisibleVariables()) vars += name + "=" + v.ToString() + ";";
      seen.push_back(vars);
      EXPECT_THROW(e.Evaluate("nosuchname"), CompileError);
      e.RunToLine(7);
    } else {
      seen.push_back("line " + std::to_string(p.line));
    }
  });
  e.SetBreakpoint(3, true);
  e.SetBreakpoint(4, true);  // no code there: never stops
  EXPECT_TRUE(e.HasBreakpoint(3));
  e.Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"n*10=20", "t=4", "a=2", "n=2;Sq=;t=4;a=2;b=;c=;", "line 7"}));
  EXPECT_FALSE(e.IsPaused());
  // Outside a pause, evaluation happens in the main block's scope.
  EXPECT_EQ(e.Evaluate("b + c").ToInt(), 9);
}

TEST(Debugger, HaltFromThePauseAndPauseRequestsFromTheHost) {
  Engine e;
  e.SetSource("a = 1\nStopHere\nb = 2\nc = 3\n");
  e.DefineFunction("StopHere", 0, [&](CallContext&) {
    e.RequestPause();
    return Value();
  });
  std::vector<int> stops;
  e.SetPauseHandler([&](const PauseInfo& p) {
    stops.push_back(p.line);
    EXPECT_TRUE(e.IsPaused());
    EXPECT_TRUE(e.IsRunning());
    e.Halt();
  });
  EXPECT_EQ(e.Run(), RunOutcome::Halted);
  EXPECT_EQ(stops, std::vector<int>{3});
  EXPECT_EQ(e.GetVariable("b").ToString(), "");  // the rest did not run
  EXPECT_FALSE(e.IsRunning());
  // The next run starts clean and completes.
  e.SetPauseHandler(nullptr);
  // StopHere requests a pause again in this run, but with no handler set the run completes.
  EXPECT_EQ(e.Run(), RunOutcome::Completed);
  EXPECT_EQ(e.GetVariable("c").ToInt(), 3);
}

// A reading evaluation works out variables and property reads but runs
// nothing: each kind of call is refused before its code is reached.
TEST(Debugger, ReadingEvaluationRefusesEveryCall) {
  struct Box {
    int total = 7;
  } box;
  Engine e;
  int calls = 0;
  // The counter goes up only when a handler body runs, so it tells a refused call from one that
  // ran and then failed. Touch takes 0 or 1 arguments, which makes both Touch and Touch(1) valid
  // calls.
  e.DefineFunction("Touch", 0, 1, [&](CallContext&) { return Value(++calls); });
  ClassInfo& cls = e.Class("TBox");
  cls.Property("Total", [](CallContext& c) { return Value(c.Self<Box>().total); });
  cls.Method("Bump", 0, [&](CallContext&) { return Value(++calls); });
  cls.Constructor("Create", 0, [&](CallContext&) { return Value(++calls); });
  // The engine does not own box, which therefore has to outlive the runs; it is declared before e
  // and destroyed after it.
  e.BindObject("B", Value::Object(&box, &cls));
  // Touch returns 1 on its first call, so x is 4 + 1 = 5 and x * 2 below gives 10.
  e.SetSource("Function F()\n  F = Touch()\nEnd Function\nx = 4 + F()\n");
  e.Run();
  EXPECT_EQ(calls, 1);
  calls = 0;
  EXPECT_EQ(e.EvaluateReading("x * 2").ToInt(), 10);
  EXPECT_EQ(e.EvaluateReading("B.Total").ToInt(), 7);
  // The list covers a host function, a script function, a method and a constructor, some with and
  // without parentheses, and a call nested in a larger expression.
  for (const char* expr : {"Touch", "Touch(1)", "F", "F()", "B.Bump", "B.Bump()", "TBox.Create", "x + Touch"}) {
    SCOPED_TRACE(expr);
    EXPECT_THROW(e.EvaluateReading(expr), RuntimeError);
  }
  EXPECT_EQ(calls, 0);
  // The plain evaluation still runs calls, and refusing does not stick.
  EXPECT_EQ(e.Evaluate("Touch").ToInt(), 1);
}

TEST(Debugger, PauseHandlerCanBeReadBack) {
  Engine e;
  EXPECT_FALSE(e.PauseHandler());
  int stops = 0;
  e.SetPauseHandler([&](const PauseInfo&) { ++stops; });
  // Takes a copy, so the handler survives being cleared in the engine and can be set again.
  std::function<void(const PauseInfo&)> saved = e.PauseHandler();
  e.SetPauseHandler(nullptr);
  e.SetPauseHandler(saved);
  e.SetSource("a = 1\n");
  e.StepInto();
  e.Run();
  EXPECT_EQ(stops, 1);
}

TEST(Names, ListWhatAScriptCanUse) {
  Engine e;
  e.DefineConstant("vtFull", Value(0));
  e.SetSource("Dim gTotal\nSub Page0\nEnd Sub\nx = 1\n");
  // Compiling is enough; nothing runs before the names are listed. x is never declared, only
  // assigned, and still counts.
  e.Compile();
  const auto names = e.Names();
  for (const char* n : {"Page0", "gTotal", "x", "vtFull", "Len", "MsgBox"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), TextLess()));
}

TEST(SyntaxTree, AssignmentsConditionsAndCases) {
  Engine e;
  e.SetSource(
      "Q.Total = M.Price * 2\n"
      "If M.Kind = 1 Then Q.Ship = A.CompanyName(1)\n"
      "Select Case M.Size\nCase 1\n Q.S = 1\nEnd Select\n");
  auto tree = e.SyntaxTree();
  // The ASSERT checks stop the test before a missing node is dereferenced or indexed.
  ASSERT_EQ(tree->kind, "program");
  const SyntaxNode* main = tree->Child("main_block");
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->children.size(), 3u);
  const SyntaxNode& assign = *main->children[0];
  ASSERT_EQ(assign.kind, "assign");
  ASSERT_EQ(assign.children.size(), 2u);
  const SyntaxNode& target = *assign.children[0];
  // A name being assigned is a data_ref and one being read a data_val; the member after the dot is
  // a nested node of the same kind.
  EXPECT_EQ(target.kind, "data_ref");
  EXPECT_EQ(target.Child("id")->text, "Q");
  EXPECT_EQ(target.Child("data_ref")->Child("id")->text, "Total");
  const SyntaxNode& value = *assign.children[1];
  EXPECT_EQ(value.kind, "binary");
  EXPECT_EQ(value.children[0]->kind, "data_val");
  EXPECT_EQ(value.children[0]->Child("data_val")->Child("id")->text, "Price");
  EXPECT_EQ(value.children[0]->parent, &value);

  const SyntaxNode& ifNode = *main->children[1];
  EXPECT_EQ(ifNode.kind, "if");
  EXPECT_EQ(ifNode.children[0]->kind, "binary");  // the condition comes first
  const SyntaxNode& inner = *ifNode.Child("then")->children[0];
  EXPECT_EQ(inner.kind, "assign");
  // A call with arguments has the shape of a member read plus an arg_list.
  const SyntaxNode* call = inner.children[1]->Child("data_val");
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->Child("id")->text, "CompanyName");
  EXPECT_EQ(call->Child("arg_list")->children[0]->kind, "const");

  const SyntaxNode& caseNode = *main->children[2];
  EXPECT_EQ(caseNode.kind, "case");
  // The selector M.Size is read, not assigned, and so is a data_val.
  EXPECT_EQ(caseNode.Child("case_expr")->children[0]->kind, "data_val");
}

}  // namespace
}  // namespace rv::script
