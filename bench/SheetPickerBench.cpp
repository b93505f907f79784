// bench-deps: output_widgets output_dialogs core_data
// Refilling the sheet picker's list model for a two-term filter over 20,000
// sheet headers, against a plain loop of lower-cased substring searches over
// the same row texts and file names, in the same run.  The goal is the time
// of the picker's refill over the plain search.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "core/data/QuoteInfo.h"
#include "core/data/SheetList.h"
#include "output/dialogs/SheetPickerRows.h"
#include "output/output_widgets/SheetPickerDlgs.h"
#include "platform/text/AsciiCase.h"

namespace {

constexpr int kSheets = 20000;
// BM_PlainSearch writes the same two terms out as separate strings, so a change here must be made
// there too, or the two sides search for different things.
constexpr const char* kFilter = "shoe red";

const char* const kWords[] = {"red", "blue", "shoe", "boot", "table", "lamp", "chair", "rug", "sofa", "desk"};

rv::TRVQuoteInfoList& Sheets() {
  static rv::TRVQuoteInfoList sheets;
  // The static list is filled on the first call only, and later calls find it non-empty and return
  // the same list.
  if (sheets.Count() == 0) {
    for (int i = 0; i < kSheets; ++i) {
      rv::TRVQuoteInfo header;
      // The divisors differ so that the words change at different rates from field to field. Sheet
      // 42 gets company "Retailer shoe 4", name "table chair sheet" and file name "rt_42_boot".
      header.Company = std::string("Retailer ") + kWords[i % 10] + " " + std::to_string(i / 10);
      header.Name = std::string(kWords[(i / 3) % 10]) + " " + kWords[(i / 7) % 10] + " sheet";
      header.FileName = "rt_" + std::to_string(i) + "_" + kWords[(i / 11) % 10];
      sheets.AddCopy(header);
    }
  }
  return sheets;
}

void BM_PickerRefill(benchmark::State& state) {
  rv::TSheetPickerRows rows;
  rows.SetSheets(Sheets());
  rv::TSheetRowsModel model(rows, true, nullptr);
  for (auto _ : state) {
    // The rows are filtered first, then the model is reset over them, so both steps are inside the
    // measured time. The list itself was handed over once, before the loop.
    rows.Fill(kFilter, false);
    model.Reset();
    benchmark::DoNotOptimize(model.rowCount());
  }
  state.counters["shown"] = static_cast<double>(rows.Count());
}

void BM_PlainSearch(benchmark::State& state) {
  struct TText {
    std::string Text, File;
  };
  std::vector<TText> texts;
  for (int i = 0; i < Sheets().Count(); ++i) {
    const rv::TRVQuoteInfo& header = Sheets().GetItem(i);
    // Lower-casing happens before the loop, so the timed part is substring search alone. The terms
    // below must be lower case to match these texts.
    texts.push_back({rv::LowerCase(rv::SheetRowText(header)), rv::LowerCase(header.FileName)});
  }
  const std::string a = "shoe", b = "red";
  std::vector<int> shown;
  for (auto _ : state) {
    // Clearing keeps the vector's capacity, so later passes reuse the memory.
    shown.clear();
    for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
      const TText& t = texts[static_cast<std::size_t>(i)];
      // A term counts if it is in the row text or in the file name, so the two terms may be found
      // in different places, but both must be found.
      const bool hasA = t.Text.find(a) != std::string::npos || t.File.find(a) != std::string::npos;
      const bool hasB = t.Text.find(b) != std::string::npos || t.File.find(b) != std::string::npos;
      if (hasA && hasB) shown.push_back(i);
    }
    benchmark::DoNotOptimize(shown.data());
  }
  state.counters["shown"] = static_cast<double>(shown.size());
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_PickerRefill)->Apply(Setup);
BENCHMARK(BM_PlainSearch)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  Sheets();  // made before timing starts
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The two names must stay those of the registered functions. With a bound of 2, a plain search
  // of 500 microseconds allows the refill 1000.
  PrintTimeGoal(reporter, "picker-filter-vs-plain-search", "BM_PickerRefill", "BM_PlainSearch", TGoalBound::kAtMost,
                2);
  benchmark::Shutdown();
  return 0;
}
