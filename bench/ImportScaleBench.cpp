// bench-deps: bench_fixtures engine_core
// One import request (1078) of new products through the master sheet, each
// run into a database of its own made just before it, at 10,000 and 100,000
// products: the time per product must stay the same when the import grows
// tenfold.
#include <benchmark/benchmark.h>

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

struct TRoot {
  bench::TBenchRoot fixture{"rvimportscale"};
  TRVEngine* engine = nullptr;
  int run = 0;

  TRoot() {
    bench::WriteImportMasterSheet(fixture.Dirs().GetFormsDir());
    engine = &fixture.StartEngine();
    fixture.LogOnServerAccount();
  }
};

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
    state.PauseTiming();
    const std::string database = "Fresh" + std::to_string(r.run++);
    if (r.engine->CreateDatabase(database) != RESULT_OK) bench::BenchFail("the database was not made");
    bench::FillImportRows(grid, rows, "F-");
    request.Clear();
    Norv_WritePackedStr(database, request);
    request.WriteU8(0);
    grid.SaveToStream(request);
    reply.Clear();
    state.ResumeTiming();
    const int result = r.fixture.Request(REQUEST_IMPORT_DATA, request, reply);
    state.PauseTiming();
    if (!IsResultCode(result)) state.SkipWithError(("the import failed: " + reply.Bytes().substr(0, 200)).c_str());
    // Each run's database goes, so that the disk holds one at a time.
    std::string remaining;
    r.engine->DeleteDatabase(database, remaining);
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
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  Root();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double small = reporter.Seconds("BM_ImportFresh/10000"), large = reporter.Seconds("BM_ImportFresh/100000");
  if (small > 0 && large > 0)
    PrintRatioGoal("import-per-row-100k-vs-10k", (large / 100000) / (small / 10000), TGoalBound::kAtMost, 1.2);
  benchmark::Shutdown();
  return 0;
}
