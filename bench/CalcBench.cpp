// bench-deps: sheets_calc sheets_definitions sheets_controls
// A sheet's forward block of 200 reads and writes of Q fields, on a link
// list the size of a sheet, run 10,000 times by the calculator; against the
// same reads and writes made directly in C++ through the link list (find
// the link, its value as a number, set the new value).  Goal: the script
// within 3x of the direct way.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "platform/text/NumberText.h"
#include "sheets/definitions/RVCalcBlocks.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/controls/RVLinkList.h"

namespace {

constexpr int kFields = 300;    // about one sheet's worth
constexpr int kTouched = 200;   // fields the block reads and writes
constexpr int kRuns = 10000;

std::string FieldName(int i) { return "Field" + std::to_string(i); }

struct Sheet : rv::ICalculationHost {
  Sheet() {
    for (int i = 0; i < kFields; ++i) {
      links.push_back(std::make_unique<rv::TRVLink>());
      rv::TRVLink* link = links.back().get();
      link->SetDataTable("Product");
      link->SetDataName(FieldName(i));
      link->SetDataType(rv::dtFloat);
      link->SetData(std::to_string(i));
      list.AddControlLink(link);
    }
    list.SortAndMerge();
  }
  rv::TRVControlLinkList* CalcLinks() override { return &list; }

  std::vector<std::unique_ptr<rv::TRVLink>> links;
  rv::TRVControlLinkList list;
};

void Script(benchmark::State& state) {
  Sheet sheet;
  std::string block;
  for (int i = 0; i < kTouched; ++i) block += "Q." + FieldName(i) + " = Q." + FieldName(i) + " + 1\r\n";
  rv::TRVCalcBlockList blocks;
  blocks.Add("ForwardCalcs", block, rv::cdirForward);
  rv::TRVInternalCalculator calc(&sheet);
  calc.Compile(blocks.BuildScript(), {.RaiseErrors = true});
  for (auto _ : state) calc.Execute();
  if (sheet.list.GetData(FieldName(7), 0) != std::to_string(7 + state.iterations()))
    state.SkipWithError("the script computed something else");
}

void Direct(benchmark::State& state) {
  Sheet sheet;
  std::vector<std::string> names;
  for (int i = 0; i < kTouched; ++i) names.push_back(FieldName(i));
  for (auto _ : state) {
    for (const std::string& name : names) {
      const double value = sheet.list.FindLink(name, 0)->GetDataAsFloat();
      sheet.list.FindLinkList(name, 0)->SetData(rv::FloatToStr(value + 1));
    }
  }
  if (sheet.list.GetData(FieldName(7), 0) != std::to_string(7 + state.iterations()))
    state.SkipWithError("the direct way computed something else");
}

BENCHMARK(Script)->UseRealTime()->Iterations(kRuns)->Unit(benchmark::kMicrosecond);
BENCHMARK(Direct)->UseRealTime()->Iterations(kRuns)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv)) return 1;
  TGoalReporter reporter(TGoalTime::kReal);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeGoal(reporter, "calc-q-fields-vs-direct", "Script", "Direct", TGoalBound::kAtMost, 3);
  return 0;
}
