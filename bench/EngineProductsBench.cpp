// bench-deps: bench_fixtures engine_core
// Product loads and saves of 1,001 products of 60 fields through the engine's
// requests (in process, through the dispatcher) against the storage layer's
// own LoadProducts and SaveProducts of the same grid; the system file list
// of 3,000 files against listing and stat-ing them.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "bench/fixtures/BenchRoot.h"
#include "core/base/PackedStrings.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "engine/core/Engine.h"
#include "core/codes/RequestCodes.h"
#include "engine/storage/RVDataInterfaceDBISAM.h"

namespace {

namespace fs = std::filesystem;
using namespace rv;

// The number of rows in both grids, the one with keys only and the one with values.
constexpr int kProducts = 1001;
// Comes to 44. Grid and both uses of MasterFieldDefs take this same count, so the columns asked
// for match the fields defined.
constexpr int kExtraFields = 60 - 16;  // beside the sixteen standard fields
// Together 3,000 files; the RVMaster sheet comes on top of them.
constexpr int kSheets = 1000, kTemplates = 200, kHelpFiles = 800, kNews = 1000;

// Creates missing parent folders first, since an ofstream does not. The stream is a temporary, so
// the file is flushed and closed by the end of the statement.
void Put(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The grid of every product with every field (values when asked).
std::unique_ptr<TRVProductDataGrid> Grid(bool values) {
  // Columns and rows are added in two separate updates. The column numbers are looked up by name
  // between them, when all columns are in place, and not taken from what AddColumn returned.
  auto grid = std::make_unique<TRVProductDataGrid>();
  grid->BeginUpdate();
  grid->AddColumn("Master_General", "stdLastRevised", dtDateTime);
  grid->AddColumn("Master_General", "stdProductName", dtString);
  for (int i = 0; i < kExtraFields; ++i) grid->AddColumn("Master_General", bench::ExtraField(i), dtString);
  grid->EndUpdate();
  std::vector<int> cols;
  for (int i = 0; i < kExtraFields; ++i) cols.push_back(grid->IndexOfColumn("Master_General", bench::ExtraField(i)));
  const int name = grid->IndexOfColumn("Master_General", "stdProductName");
  const int revised = grid->IndexOfColumn("Master_General", "stdLastRevised");
  grid->BeginUpdate();
  for (int p = 0; p < kProducts; ++p) {
    // The row number is used at once, while the update is still open: ending an update can sort
    // the grid and move rows.
    const int row = grid->AddKeyRow(bench::BenchModel(p), "D", false);
    // Without values the grid carries only the keys and the column list, which is what a load
    // request sends.
    if (!values) continue;
    grid->SetCell(revised, row, "46000.5");
    grid->SetCell(name, row, "Product " + std::to_string(p));
    // The text differs in every cell: column 5 of product 7 holds "value 5 of 7".
    for (int col : cols) grid->SetCell(col, row, "value " + std::to_string(col) + " of " + std::to_string(p));
  }
  grid->EndUpdate();
  return grid;
}

struct TRoot {
  // Declared first, so it is constructed before storage and destroyed after it; storage has tables
  // open in a folder below this root.
  bench::TBenchRoot root{"rvproductsbench"};
  // Passed to storage by pointer. Being declared before storage, it also outlives it.
  TRVFieldDefListObjectList defs;
  TRVDBISAMDataInterface storage;
  std::unique_ptr<TRVProductDataGrid> keys, full;

  TRoot() {
    const TRVDirs& dirs = root.Dirs();
    const std::string forms = dirs.GetFormsDir();
    // The files are written before the engine starts, then the database is created, filled by one
    // save through the engine, and only then opened by storage.
    root.WriteSheet("RVMaster", "Master_General", 0x0001000100000000ull, "Sheet");
    for (int i = 0; i < kSheets; ++i)
      Put(forms + "Sheet" + std::to_string(i) + ".rvx",
          bench::HeaderOnlySheet("Sheet", "Master_General", 0x0001000200000000ull));
    for (int i = 0; i < kTemplates; ++i)
      Put(forms + "Base" + std::to_string(i) + ".rvt",
          bench::HeaderOnlySheet("Sheet", "Master_General", 0x0001000300000000ull));
    for (int i = 0; i < kHelpFiles; ++i) Put(dirs.GetBinDir() + "Help" + std::to_string(i) + ".chm", "help");
    for (int i = 0; i < kNews; ++i) Put(dirs.GetNewsDir() + "News" + std::to_string(i) + ".txt", "news");
    // Every sheet gets the same field definitions, whatever its file is called; they cover the
    // extra fields that Grid adds.
    InstallSheetContentLoader([](const std::string&, const std::vector<std::string>&, TRVOpenFormData& d) {
      bench::MasterFieldDefs(d.FieldDefs, kExtraFields);
    });
    TRVEngine& engine = root.StartEngine();
    engine.CreateDatabase("Bench");
    root.LogOnServerAccount();
    engine.ChangeDatabase(root.Caller(), "Bench");
    keys = Grid(false);
    full = Grid(true);
    // Needs keys and full, which are null until the two lines above have run.
    BuildPayloads();
    // This save puts the products into the database, so that the load benchmarks find values to
    // read. Saves are judged with IsResultCode, while loads must return exactly RESULT_OK.
    if (!IsResultCode(Request(REQUEST_SETPRODUCTS, savePayload))) bench::BenchFail("the first save failed");
    bench::MasterFieldDefs(defs, kExtraFields);
    // The same database folder the engine uses, opened here a second time through the storage
    // layer.
    storage.SetDirectory(dirs.DatabaseDir() + "Bench.RV5/");
    storage.OpenTables(&defs, "Master_General");
  }

  // The reply goes into a new stream and is dropped; callers look at the result code alone.
  int Request(std::uint16_t code, TMemoryStream& request) {
    TMemoryStream reply;
    return root.Request(code, request, reply);
  }
  // The requests as a client sends them, built once.
  void BuildPayloads() {
    // The order of the writes is the layout of the request. A save is two bytes, the full grid and
    // one more byte; a load is one byte, the grid of keys and ten more bytes.
    savePayload.WriteU8(1);
    savePayload.WriteU8(0);
    full->SaveToStream(savePayload);
    savePayload.WriteU8(1);
    loadPayload.WriteU8(1);
    keys->SaveToStream(loadPayload);
    loadPayload.WriteU8(0);
    loadPayload.WriteBytes(std::string(8, '\0'));
    loadPayload.WriteU8(0);
  }
  // Kept for the whole run, so the cost of writing a grid into a request is not part of any
  // measurement.
  TMemoryStream savePayload, loadPayload;
};

// The first call builds everything, which takes thousands of files and a full save; main makes it
// during setup.
TRoot& Root() {
  static TRoot root;
  return root;
}

// Each side reads and writes through its own database connection, whose
// page cache a write through the other connection empties.  The random
// interleaving of the repetitions would give one side a cold cache more
// often than the other, so every repetition starts with one untimed call
// of its own: both sides are measured with the cache their own calls leave.
void BM_EngineLoad(benchmark::State& state) {
  TRoot& r = Root();
  r.Request(REQUEST_RETRIEVEPRODUCTS, r.loadPayload);
  for (auto _ : state)
    if (r.Request(REQUEST_RETRIEVEPRODUCTS, r.loadPayload) != RESULT_OK) state.SkipWithError("load failed");
}

void BM_StorageLoad(benchmark::State& state) {
  TRoot& r = Root();
  {
    // The inner block frees the warm-up grid before the timed loop starts.
    TRVProductDataGrid warm;
    warm.Assign(*r.keys);
    r.storage.LoadProducts(warm, false);
  }
  for (auto _ : state) {
    TRVProductDataGrid grid;
    // LoadProducts works on a copy, so r.keys stays a grid of keys for the next iteration. The
    // copy is part of the measured time.
    grid.Assign(*r.keys);
    if (r.storage.LoadProducts(grid, false) != RESULT_OK) state.SkipWithError("load failed");
  }
}

void BM_EngineSave(benchmark::State& state) {
  TRoot& r = Root();
  r.Request(REQUEST_SETPRODUCTS, r.savePayload);
  for (auto _ : state)
    if (!IsResultCode(r.Request(REQUEST_SETPRODUCTS, r.savePayload))) state.SkipWithError("save failed");
}

void BM_StorageSave(benchmark::State& state) {
  TRoot& r = Root();
  {
    TRVProductDataGrid warm;
    warm.Assign(*r.full);
    r.storage.SaveProducts(warm, true, true, false);
  }
  for (auto _ : state) {
    TRVProductDataGrid grid;
    // Each save starts from the same values, whatever the previous one did to its own grid.
    grid.Assign(*r.full);
    if (!IsResultCode(r.storage.SaveProducts(grid, true, true, false))) state.SkipWithError("save failed");
  }
}

void BM_SystemList(benchmark::State& state) {
  TRoot& r = Root();
  for (auto _ : state) {
    // The request has no body, so an empty stream is sent.
    TMemoryStream none;
    if (r.Request(REQUEST_RETRIEVE_SYSTEMVERSIONLIST, none) != RESULT_OK) state.SkipWithError("list failed");
  }
}

void BM_ListAndStat(benchmark::State& state) {
  TRoot& r = Root();
  for (auto _ : state) {
    // The sum serves only to make the loop read each file's time and size. It is unsigned, so
    // running over wraps around and does no harm.
    std::uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(r.root.Dirs().SystemDir())) {
      if (!entry.is_regular_file()) continue;
      total += static_cast<std::uintmax_t>(fs::last_write_time(entry.path()).time_since_epoch().count()) +
               entry.file_size();
    }
    benchmark::DoNotOptimize(total);
  }
}

// No iteration count is fixed, since no benchmark here needs anything restored between its
// iterations.
void Setup(benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)); }

BENCHMARK(BM_EngineLoad)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_StorageLoad)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_EngineSave)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_StorageSave)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_SystemList)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_ListAndStat)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  // The first function builds the fixture, and the second gets the finished reporter to print the
  // goals from.
  return RunInterleavedMedians(
      argc, argv, [] { Root(); },
      [](const TGoalReporter& reporter) {
        // The two product goals set a lower bound of 0.7. The list goal sets an upper one: if
        // listing and stat-ing takes 10 ms, the request may take 50 ms.
        PrintTimeGoal(reporter, "products-load-vs-storage", "BM_EngineLoad", "BM_StorageLoad", TGoalBound::kAtLeast,
                      0.7);
        PrintTimeGoal(reporter, "products-save-vs-storage", "BM_EngineSave", "BM_StorageSave", TGoalBound::kAtLeast,
                      0.7);
        PrintTimeGoal(reporter, "system-list-vs-stat", "BM_SystemList", "BM_ListAndStat", TGoalBound::kAtMost, 5);
      });
}
