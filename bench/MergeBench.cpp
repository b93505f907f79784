// bench-deps: bench_fixtures engine_core
// The merge of a 10,000-product database into an empty one (request 1062
// in process, through the dispatcher) against saving the same rows through
// the storage layer's product save into an empty database.  Both empty
// databases have their tables before the timing starts.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "bench/fixtures/BenchRoot.h"
#include "core/base/Guid.h"
#include "core/base/PackedStrings.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "engine/core/Engine.h"
#include "core/codes/RequestCodes.h"
#include "engine/storage/RVDBISAMGlobalDataInterface.h"

namespace {

namespace fs = std::filesystem;
using namespace rv;

// Times two ways of filling an empty database with the same product rows: a merge request through
// the dispatcher and a direct SaveProducts call. One TRoot, built on first use and shared by both
// benchmarks, starts the engine, saves the rows into the Source database and keeps the grid and
// field definitions. Each iteration makes a target of its own with the timer paused, times the one
// call, and removes the target with the timer paused again. main then holds the merge's median
// real time to a multiple of the save's.
constexpr int kProducts = 10000;
constexpr int kExtraFields = 20;

// Every product with every field filled, a category among them.
std::unique_ptr<TRVProductDataGrid> Products() {
  auto grid = std::make_unique<TRVProductDataGrid>();
  grid->BeginUpdate();
  grid->AddColumn("Master_General", "stdLastRevised", dtDateTime);
  grid->AddColumn("Master_General", "stdProductName", dtString);
  grid->AddColumn("Master_General", "RVCategory", dtGUID);
  for (int i = 0; i < kExtraFields; ++i) grid->AddColumn("Master_General", bench::ExtraField(i), dtString);
  grid->EndUpdate();
  // Looked up once, after the last column is in, so the row loop reuses three indexes instead of
  // searching by name 30,000 times.
  const int revised = grid->IndexOfColumn("Master_General", "stdLastRevised");
  const int name = grid->IndexOfColumn("Master_General", "stdProductName");
  const int category = grid->IndexOfColumn("Master_General", "RVCategory");
  // One GUID for the whole grid: all products share a single category.
  const std::string categoryID = GUIDToString(CreateGUID());
  grid->BeginUpdate();
  for (int p = 0; p < kProducts; ++p) {
    const int row = grid->AddKeyRow(bench::BenchModel(p), "D", false);
    grid->SetCell(revised, row, "46000.5");
    grid->SetCell(name, row, "Product " + std::to_string(p));
    grid->SetCell(category, row, categoryID);
    // The texts carry both numbers, so they differ between rows and between fields: field 3 of
    // product 7 holds "value 3 of 7".
    for (int i = 0; i < kExtraFields; ++i)
      grid->SetCell(grid->IndexOfColumn("Master_General", bench::ExtraField(i)), row,
                    "value " + std::to_string(i) + " of " + std::to_string(p));
  }
  grid->EndUpdate();
  return grid;
}

struct TRoot {
  bench::TBenchRoot root{"rvmergebench"};
  // Refers to the engine that StartEngine returns by reference; nothing here deletes it.
  TRVEngine* engine = nullptr;
  TRVFieldDefListObjectList defs;
  std::unique_ptr<TRVProductDataGrid> rows;
  // Shared by both benchmarks through NewName, so no target name comes up twice in a process:
  // Target0, Target1 and so on.
  int next = 0;

  TRoot() {
    root.WriteSheet("RVMaster", "Master_General", 0x0001000100000000ull, "Sheet");
    // The loader ignores which sheet is asked for and fills in the same field definitions as defs
    // below, so the engine and the directly opened tables agree on the fields.
    InstallSheetContentLoader([](const std::string&, const std::vector<std::string>&, TRVOpenFormData& d) {
      bench::MasterFieldDefs(d.FieldDefs, kExtraFields, true);
    });
    engine = &root.StartEngine();
    engine->CreateDatabase("Source");
    root.LogOnServerAccount();
    bench::MasterFieldDefs(defs, kExtraFields, true);
    rows = Products();
    TRVDBISAMDataInterface source;
    source.SetDirectory(root.Dirs().DatabaseDir() + "Source.RV5/");
    source.OpenTables(&defs, "Master_General");
    TRVProductDataGrid grid;
    // SaveProducts gets a grid assigned from rows, not rows itself, which BM_Save needs again for
    // every iteration.
    grid.Assign(*rows);
    if (source.SaveProducts(grid, false, true, false) != RESULT_OK) bench::BenchFail("no source");
  }

  std::string NewName() { return "Target" + std::to_string(next++); }
  // A database with its tables and no rows: on both sides of the goal the
  // tables are made before the timing starts.
  void MakeEmpty(const std::string& name) {
    engine->CreateDatabase(name);
    const std::string folder = root.Dirs().DatabaseDir() + name + ".RV5/";
    // Both interfaces are locals, so they are destroyed on return, before the caller resumes the
    // timer and the merge opens the same database.
    TRVDBISAMGlobalDataInterface globals;
    globals.SetDirectory(folder);
    globals.CreateTables();
    TRVDBISAMDataInterface master;
    master.SetDirectory(folder);
    master.OpenTables(&defs, "Master_General");
  }
  // The order of the writes is the layout of the request body: a packed list of source names, here
  // just one, then the destination name, then two single bytes. Databases go by plain name here,
  // not by folder. The reply is dropped and the result code returned.
  int Merge(const std::string& destination) {
    TMemoryStream request, reply;
    Norv_WritePackedStrings({"Source"}, request);
    Norv_WritePackedStr(destination, request);
    request.WriteU8(2);
    request.WriteU8(0);
    return root.Request(REQUEST_MERGE_DATABASES, request, reply);
  }
  void Drop(const std::string& name) {
    std::string remaining;
    engine->DeleteDatabase(name, remaining);
  }
};

TRoot& Root() {
  // Built on the first call, which main makes in its setup step so that the cost does not land in
  // a benchmark.
  static TRoot root;
  return root;
}

void BM_Merge(benchmark::State& state) {
  TRoot& r = Root();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string name = r.NewName();
    r.MakeEmpty(name);
    state.ResumeTiming();
    if (r.Merge(name) != RESULT_OK) state.SkipWithError("merge failed");
    state.PauseTiming();
    r.Drop(name);
    // The timer must be running when control returns to the loop head, because the library stops
    // it itself when the loop ends.
    state.ResumeTiming();
  }
}

void BM_Save(benchmark::State& state) {
  TRoot& r = Root();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = r.root.Dirs().DatabaseDir() + r.NewName() + ".RV5/";
    // The folder is made directly and not through the engine, so this side measures the storage
    // layer alone.
    fs::create_directories(folder);
    auto target = std::make_unique<TRVDBISAMDataInterface>();
    target->SetDirectory(folder);
    target->OpenTables(&r.defs, "Master_General");
    TRVProductDataGrid grid;
    grid.Assign(*r.rows);
    state.ResumeTiming();
    if (target->SaveProducts(grid, false, true, false) != RESULT_OK) state.SkipWithError("save failed");
    state.PauseTiming();
    // Destroys the interface before its folder is removed; this is why the target is held by
    // pointer and not as a plain local.
    target.reset();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  // One iteration a run, so a run fills exactly one fresh database and the spread shows between
  // runs.
  rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime());
}

BENCHMARK(BM_Merge)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_Save)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunInterleavedMedians(
      argc, argv, [] { Root(); },
      [](const TGoalReporter& reporter) {
        // With a save median of 200 ms, the merge may take up to 600 ms.
        PrintTimeGoal(reporter, "merge-vs-save", "BM_Merge/real_time", "BM_Save/real_time", TGoalBound::kAtMost, 3);
      });
}
