// bench-deps: bench_fixtures engine_core
// One import request (1078) of new products through the master sheet, each
// run into a database of its own made just before it, at 10,000 and 100,000
// products: the time per product must stay the same when the import grows
// tenfold.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "bench/fixtures/BenchImport.h"
#include "bench/fixtures/BenchRoot.h"
#include "core/base/PackedStrings.h"
#include "core/codes/RequestCodes.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "engine/core/Engine.h"

namespace {

using namespace rv;

// The engine and its caller, shared by both sizes. The master sheet is written before the engine
// starts, and the logon needs a started engine. The run counter goes into the database names.
struct TRoot {
  bench::TBenchRoot fixture{"rvimportscale"};
  int run = 0;

  TRoot() {
    bench::WriteImportMasterSheet(fixture.Dirs().GetFormsDir());
    fixture.StartEngine();
    fixture.LogOnServerAccount();
  }
};

// Built on the first call and kept; main's setup step makes that call, so the start of the engine
// isn't left to a timed loop.
TRoot& Root() {
  static TRoot root;
  return root;
}

void BM_ImportFresh(benchmark::State& state) {
  TRoot& r = Root();
  const int rows = static_cast<int>(state.range(0));
  TRVProductDataGrid grid;
  TMemoryStream request, reply;
  for (auto _ : state) {
    // Only the request itself is timed. Making the database, filling the rows and packing them
    // into the stream all happen while the clock is stopped.
    state.PauseTiming();
    // The counter rises over all runs and both sizes, Fresh0, Fresh1 and so on, so no run meets
    // the products of an earlier one.
    auto database = std::make_unique<bench::TFreshDatabase>(r.fixture, "Fresh" + std::to_string(r.run++));
    bench::FillImportRows(grid, rows, "F-");
    // The streams are reused between iterations and must be emptied first. The body is then
    // written in a fixed order: database name, one byte, grid.
    request.Clear();
    Norv_WritePackedStr(database->Name(), request);
    request.WriteU8(0);
    grid.SaveToStream(request);
    reply.Clear();
    state.ResumeTiming();
    const int result = r.fixture.Request(REQUEST_IMPORT_DATA, request, reply);
    state.PauseTiming();
    if (!IsResultCode(result)) state.SkipWithError(("the import failed: " + reply.Bytes().substr(0, 200)).c_str());
    // The database has to live until the request has returned; it's released with the clock
    // stopped so that its removal isn't counted.
    database.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_ImportFresh)->UseRealTime()
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply([](benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b); });

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunInterleavedMedians(
      argc, argv, [] { Root(); },
      [](const TGoalReporter& reporter) {
        const double small = reporter.Seconds("BM_ImportFresh/10000"),
                     large = reporter.Seconds("BM_ImportFresh/100000");
        // Compares times per row: 1 s for 10,000 and 11 s for 100,000 give 0.11 ms over 0.10 ms,
        // or 1.1, within the limit. Without two positive times no ratio is printed, which also
        // avoids a division by zero.
        if (small > 0 && large > 0)
          PrintRatioGoal("import-per-row-100k-vs-10k", (large / 100000) / (small / 10000), TGoalBound::kAtMost, 1.2);
      });
}
