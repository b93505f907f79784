// bench-deps: sheets_widgets core_data
// A sheet's recalculation whose script runs a million statements, under the
// script debugger without breakpoints (the run stops at its first
// statement, then Run; the end message answered at once) against the same
// recalculation without the debugger, in the same run.
// Goal: under the debugger it takes at most one and a half times as long.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "bench/BenchQt.h"
#include "platform/win/TraceSink.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/form/tests/SheetFormFixture.h"
#include "sheets/sheets_widgets/ScriptDebugger.h"

namespace {

// Two statements per pass: a million in all.
void Design(rv::TRVForm& sheet) {
  rv::test::DesignSheet(sheet);
  rv::TRVCalcBlockList& blocks = sheet.CalcBlocks();
  blocks.GetBlock(blocks.IndexOf("ForwardCalcs"))
      .SetText("s = 0\r\nFor i = 1 To 333333\r\n  s = s + i\r\n  t = s Mod 7\r\nNext\r\nQ.Total = t");
}

std::unique_ptr<rv::TRVForm>& Sheet() {
  static std::unique_ptr<rv::TRVForm> sheet = rv::test::LoadedSheet(nullptr, Design);
  return sheet;
}

rv::TDebugForm& Debugger() {
  static rv::TDebugForm* form = [] {
    auto* f = new rv::TDebugForm(std::make_shared<rv::THeadlessPromptService>());
    f->OnPaused = [f] { f->Run(); };
    return f;
  }();
  return *form;
}

void BM_RecalculatePlain(benchmark::State& state) {
  rv::TRVForm& sheet = *Sheet();
  sheet.Events.OnBeforeExecute = nullptr;
  for (auto _ : state) sheet.Recalculate(false);
}

void BM_RecalculateUnderDebugger(benchmark::State& state) {
  rv::TRVForm& sheet = *Sheet();
  rv::TDebugForm& debugger = Debugger();
  debugger.show();
  sheet.Events.OnBeforeExecute = [&debugger](rv::TRVInternalCalculator& c, bool& handled) {
    debugger.BeforeExecute(c, handled);
  };
  for (auto _ : state) sheet.Recalculate(false);
  debugger.hide();
  sheet.Events.OnBeforeExecute = nullptr;
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_RecalculatePlain)->Apply(Setup);
BENCHMARK(BM_RecalculateUnderDebugger)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  rv::TTraceCapture quiet([](std::string_view) {});
  return RunOffscreenMedians(
      argc, argv,
      [] { Sheet()->Recalculate(false); },  // compiled before timing starts
      [](const TGoalReporter& reporter) {
        PrintTimeGoal(reporter, "debugger-run-vs-plain", "BM_RecalculateUnderDebugger", "BM_RecalculatePlain",
                      TGoalBound::kAtMost, 1.5);
        delete &Debugger();
        Sheet().reset();
      });
}
