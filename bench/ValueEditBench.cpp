// bench-deps: sheets_controls
// Values set through the links of the value edits, as a fill sets them:
// 100,000 values each into a float edit, a pop-up list edit with 50
// options (full text shown), a bar-code edit (auto type) and a calendar
// edit, with their validation, formatting and compare state, against the
// same values set through base edits whose links have the same data types.
// Goal: the value edits take at most three times as long.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVCalendarEdits.h"
#include "sheets/controls/RVCodeEdits.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPopupListEdits.h"

namespace {

constexpr int kValues = 100000;

struct Values {
  std::vector<std::string> Floats, Options, Codes, Days;
};

const Values& TestValues() {
  static const Values values = [] {
    Values v;
    std::mt19937 rnd(26);
    std::uniform_real_distribution<double> price(0, 10000);
    std::uniform_int_distribution<int> option(0, 49), digit(0, 9), day(30000, 50000);
    for (int i = 0; i < kValues; ++i) {
      // Prices as product rows store them: two decimals, written as stored.
      v.Floats.push_back(rv::FloatToStr(std::round(price(rnd) * 100) / 100));
      v.Options.push_back("V" + std::to_string(option(rnd)));
      std::string code;
      for (int d = 0; d < 12 + (i % 3); ++d) code += static_cast<char>('0' + digit(rnd));
      v.Codes.push_back(code);
      v.Days.push_back(std::to_string(day(rnd)));
    }
    return v;
  }();
  return values;
}

std::vector<std::string> FiftyOptions() {
  std::vector<std::string> options;
  for (int i = 0; i < 50; ++i) options.push_back("Option number " + std::to_string(i) + "=V" + std::to_string(i));
  return options;
}

// Sets every value into the four links in turn.
void SetAll(benchmark::State& state, rv::TRvcEdit& a, rv::TRvcEdit& b, rv::TRvcEdit& c, rv::TRvcEdit& d) {
  const Values& v = TestValues();
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i) {
      a.RVLink().SetData(v.Floats[i]);
      b.RVLink().SetData(v.Options[i]);
      c.RVLink().SetData(v.Codes[i]);
      d.RVLink().SetData(v.Days[i]);
    }
    benchmark::DoNotOptimize(d.Text().data());
  }
  state.SetItemsProcessed(state.iterations() * kValues * 4);
}

void BM_ValueEdits(benchmark::State& state) {
  rv::TRvcFloatEdit number;
  rv::TRvcPopupListEdit list;
  list.SetOptionList(FiftyOptions());
  list.ShowFullText = true;
  rv::TRvcBarcodeEdit code;
  code.SetBarcodeType(rv::bcAutoEAN);
  rv::TRvcCalendarEdit date;
  for (rv::TRvcEdit* e : {static_cast<rv::TRvcEdit*>(&number), static_cast<rv::TRvcEdit*>(&list),
                          static_cast<rv::TRvcEdit*>(&code), static_cast<rv::TRvcEdit*>(&date)})
    e->RVLink().SetMasterData("1");
  SetAll(state, number, list, code, date);
}

void BM_BaseEdits(benchmark::State& state) {
  rv::TRvcEdit number, list, code, date;
  number.RVLink().SetDataType(rv::dtFloat);
  date.RVLink().SetDataType(rv::dtDateTime);
  code.RVLink().SetDataSize(14);
  for (rv::TRvcEdit* e : {&number, &list, &code, &date}) e->RVLink().SetMasterData("1");
  SetAll(state, number, list, code, date);
}

BENCHMARK(BM_ValueEdits)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("min", rv::bench::Fastest);
BENCHMARK(BM_BaseEdits)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("min", rv::bench::Fastest);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  TestValues();
  if (!InitializeShortRun(argc, argv, true)) return 1;
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kFastest);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeGoal(reporter, "value-edits-vs-base-edit", "BM_ValueEdits", "BM_BaseEdits", TGoalBound::kAtMost, 3);
  return 0;
}
