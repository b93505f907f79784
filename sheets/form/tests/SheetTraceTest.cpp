// What a sheet's calculation in debug mode hands to the trace service of
// its environment, and the refusal of a second run while the first is
// paused (as it is while the debugger window waits for the user).
#include <gtest/gtest.h>

#include "sheets/calc/RVCalculator.h"
#include "sheets/calc/ScriptTracer.h"
#include "sheets/form/tests/SheetFormFixture.h"

namespace rv {
namespace {

using test::LoadedSheet;

struct TRecordingTraces : IScriptTraceService {
  std::vector<std::string> Shown;
  int TraceLines = -1;
  void ShowSource(const std::string&, const std::vector<std::string>& messages) override {
    Shown.push_back("source: " + (messages.empty() ? std::string() : messages.front()));
  }
  void ShowTrace(const TScriptTracer& tracer, const std::string& message) override {
    Shown.push_back("trace: " + message.substr(0, message.find('\n')));
    TraceLines = tracer.Lines().Count();
  }
};

void FailingForward(TRVForm& s) {
  test::DesignSheet(s);
  TRVCalcBlockList& blocks = s.CalcBlocks();
  blocks.GetBlock(blocks.IndexOf("ForwardCalcs")).SetText("Q.Total = 2\nQ.Total = 1 / 0");
}

TEST(SheetTrace, ADebugRunThatFailsReachesTheServiceAndNothingWithoutOne) {
  auto traces = std::make_shared<TRecordingTraces>();
  auto env = std::make_shared<SheetEnvironment>();
  env->Traces = traces;
  auto sheet = LoadedSheet(env, FailingForward);
  sheet->SetDebugMode(true);
  EXPECT_THROW(sheet->Recalculate(false), ERVScriptError);
  ASSERT_EQ(traces->Shown.size(), 1u);
  EXPECT_EQ(traces->Shown[0].rfind("trace: ", 0), 0u);
  EXPECT_GT(traces->TraceLines, 0);  // the assignment before the failure

  // A sheet without a service (a server's) shows nothing and still fails.
  auto quiet = LoadedSheet(nullptr, FailingForward);
  quiet->SetDebugMode(true);
  EXPECT_THROW(quiet->Recalculate(false), ERVScriptError);
  // Outside debug mode the service hears nothing either.
  traces->Shown.clear();
  sheet->SetDebugMode(false);
  EXPECT_THROW(sheet->Recalculate(false), ERVScriptError);
  EXPECT_TRUE(traces->Shown.empty());
}

TEST(SheetTrace, ARecalculationWhileTheRunIsPausedIsRefused) {
  auto sheet = LoadedSheet();
  script::Engine& engine = sheet->Calculator().Scripter();
  int pauses = 0;
  std::string refusal;
  engine.SetPauseHandler([&](const script::PauseInfo&) {
    if (pauses++) return;
    try {
      sheet->Recalculate(false);
    } catch (const ERVCalculatorBusy& e) {
      refusal = e.what();
    }
    EXPECT_THROW(sheet->RunCalcBlock("ReverseCalcs", false), ERVCalculatorBusy);
    EXPECT_THROW(sheet->Calculator().Compile("x = 1"), ERVCalculatorBusy);
  });
  engine.StepInto();
  sheet->Recalculate(false);
  EXPECT_EQ(pauses, 1);
  EXPECT_NE(refusal.find("still running"), std::string::npos);
  // Once the run is over the next one goes ahead.
  engine.SetPauseHandler(nullptr);
  EXPECT_NO_THROW(sheet->Recalculate(false));
}

}  // namespace
}  // namespace rv
