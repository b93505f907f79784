/*
 * Checks the trace that TScriptTracer records while a script runs. The tracer attaches itself to
 * an engine as its hook, and the events it receives go into a TTraceLines, grouped under the
 * source line they belong to. The tests cover the order of a full trace, the grouping rule, the
 * saved file and detaching.
 */
#include "sheets/calc/ScriptTracer.h"

#include <gtest/gtest.h>

#include "platform/stream/Stream.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// The tracer has to be attached before Run, and Flush comes before the lines are read so that the
// end of the trace is included.
std::vector<std::string> Trace(const std::string& source) {
  script::Engine engine;
  TScriptTracer tracer;
  tracer.SetScripter(&engine);
  engine.SetSource(source);
  engine.Run();
  tracer.Flush();
  std::vector<std::string> lines;
  tracer.Lines().ToStrings(lines);
  return lines;
}

TEST(ScriptTracerTest, EventsAreGroupedByLineInTheOrderOfExecution) {
  const auto lines = Trace(
      "Sub Show(a)\r\n"
      "x = a\r\n"
      "End Sub\r\n"
      "Function Twice(n)\r\n"
      "Twice = n * 2\r\n"
      "End Function\r\n"
      "Show 5\r\n"
      "y = Twice(1.5) : z = \"s\"\r\n"
      "x = 1\r\n");
  const std::vector<std::string> expected = {
      "6. Show 5",
      "\tProcedure Show",
      "0. Sub Show(a)",
      "\tSubroutine Started: Show",
      "\tParam: a = Integer:5",
      "1. x = a",
      "\tx = Integer:5",
      "3. Function Twice(n)",
      "\tSubroutine Started: Twice",
      "\tParam: n = Double:1.5",
      "4. Twice = n * 2",
      "\tTwice = Double:3",
      "3. Function Twice(n)",
      "\tFunction \"Twice\" returned Double:3",
      "7. y = Twice(1.5) : z = \"s\"",
      "\ty = Double:3",
      "\tz = String:s",
      "8. x = 1",
      "\tx = Integer:1",
  };
  EXPECT_EQ(lines, expected);
}

TEST(ScriptTracerTest, AddEventStartsANewLineOnlyWhenTheLineChanges) {
  TTraceLines lines;
  EXPECT_EQ(lines.AddEvent(3, "x = 1", "a"), 0);
  EXPECT_EQ(lines.AddEvent(3, "x = 1", "b"), -1);
  EXPECT_EQ(lines.AddEvent(4, "y = 2", "c"), 1);
  EXPECT_EQ(lines.AddEvent(3, "x = 1", "d"), 2);
  EXPECT_EQ(lines.GetLine(0).Events, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(TraceValueText(script::Value::Null()), "Null:");
  EXPECT_EQ(TraceValueText(script::Value()), "Empty:");
  EXPECT_EQ(TraceValueText(script::Value(true)), "Boolean:True");
  EXPECT_EQ(TraceValueText(script::Value::ArrayOf({script::Value(1)})), "????");
}

TEST(ScriptTracerTest, SaveToFileWritesTheLinesByteForByte) {
  TTraceLines lines;
  lines.AddEvent(3, "x = 1", "x = Integer:1");
  lines.AddEvent(3, "x = 1", "Procedure P");
  test::TempFolder dir;
  lines.SaveToFile(dir / "trace.txt");
  TMemoryStream file;
  file.LoadFromFile(dir / "trace.txt");
  EXPECT_EQ(file.DataString(), "3. x = 1\r\n\tx = Integer:1\r\n\tProcedure P\r\n");
}

TEST(ScriptTracerTest, DetachingStopsTheRecording) {
  script::Engine engine;
  TScriptTracer tracer;
  tracer.SetScripter(&engine);
  EXPECT_EQ(engine.Hook(), &tracer);
  tracer.SetScripter(nullptr);
  // Detaching clears the engine's hook, so the run below leaves no lines.
  EXPECT_EQ(engine.Hook(), nullptr);
  engine.SetSource("x = 1");
  engine.Run();
  EXPECT_EQ(tracer.Lines().Count(), 0);
}

}  // namespace
}  // namespace rv
