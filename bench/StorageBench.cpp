// bench-deps: bench_fixtures engine_storage
// Saving and loading 10,000 products of 60 fields through product grids,
// against raw SQLite inserts and keyed selects of the same rows in one
// transaction, in the same run.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "engine/storage/RVDataInterfaceDBISAM.h"

namespace {

namespace fs = std::filesystem;
using namespace rv;

constexpr int kProducts = 10000;
constexpr int kExtraFields = 44;  // beside the 16 standard fields: 60 in all

std::string ExtraName(int i) { return "Field" + std::to_string(i); }

std::string NewFolder() { return rv::bench::MakeBenchFolder("rvbench"); }

void Definitions(TRVFieldDefListObjectList& lists) {
  auto l = std::make_unique<TRVFieldDefList>();
  l->Caption = "Bench";
  l->VersionDate = 1;
  // The same two fields identify a row in FillGrid's AddKeyRow calls and in the raw table's unique
  // index.
  l->KeyFields = {"ModelNumber", "DashCode"};
  for (const TRVStdField& f : RVStdFieldNames)
    l->AddFieldDef("Master_General", "", std::string(f.Name), "", f.DataType, f.Size, "");
  // The longest text, "v9999_44", has 8 characters and fits the size of 40.
  for (int i = 0; i < kExtraFields; ++i) l->AddFieldDef("Master_General", "", ExtraName(i), "", dtString, 40, "");
  lists.Add(std::move(l));
}

// The text of field f of product p, the same for both sides.
std::string Text(int p, int f) { return "v" + std::to_string(p) + "_" + std::to_string(f); }

// Without values the grid gets the same columns and key rows but no cell texts, which is the form
// BM_LoadThroughGrids passes to LoadProducts.
void FillGrid(TRVProductDataGrid& grid, bool withValues) {
  grid.Clear();
  grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
  grid.AddColumn("Master_General", "stdProductName", dtString);
  for (int i = 0; i < kExtraFields; ++i) grid.AddColumn("Master_General", ExtraName(i), dtString);
  grid.BeginUpdate();
  for (int p = 0; p < kProducts; ++p) {
    int r = grid.AddKeyRow("M" + std::to_string(p), "D", false);
    if (!withValues) continue;
    // The product name takes text 0, so extra field i takes text i + 1. Field5 of product 3 holds
    // "v3_6".
    grid.SetCell(grid.IndexOfColumn("Master_General", "stdProductName"), r, Text(p, 0));
    for (int i = 0; i < kExtraFields; ++i)
      grid.SetCell(grid.IndexOfColumn("Master_General", ExtraName(i)), r, Text(p, i + 1));
  }
  grid.EndUpdate();
}

// A product store in a folder of its own, opened on construction and deleted with its folder on
// destruction.
struct TOurs {
  std::string folder = NewFolder();
  TRVDBISAMDataInterface data;
  TRVFieldDefListObjectList lists;
  TOurs() {
    // The lists are filled before OpenTables receives them, and the directory is set before the
    // tables are opened.
    Definitions(lists);
    data.SetDirectory(folder);
    data.OpenTables(&lists, "Master_General");
  }
  ~TOurs() {
    // The destructor's body runs before the members are destroyed, so the data is closed while the
    // lists still exist and before its folder is removed.
    data.Close();
    data.SetDirectory("");
    fs::remove_all(folder);
  }
};

void BM_SaveThroughGrids(benchmark::State& state) {
  TRVProductDataGrid grid;
  FillGrid(grid, true);
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass saves into a new, empty folder, and the pause keeps making it out of the measured
    // time.
    auto ours = std::make_unique<TOurs>();
    state.ResumeTiming();
    if (ours->data.SaveProducts(grid, true, true, false) != RESULT_OK) state.SkipWithError("save failed");
    state.PauseTiming();
    // Reset by hand inside the pause, since leaving it to the end of the scope would time the
    // closing and the folder's removal.
    ours.reset();
    state.ResumeTiming();
  }
}

void BM_LoadThroughGrids(benchmark::State& state) {
  TOurs ours;
  TRVProductDataGrid grid;
  FillGrid(grid, true);
  ours.data.SaveProducts(grid, true, true, false);
  TRVProductDataGrid keys;
  // Only keys are filled in here, outside the timing. Setup allows one iteration a run, so each
  // measured load starts from a grid without values.
  FillGrid(keys, false);
  for (auto _ : state) {
    ours.data.LoadProducts(keys, false);
    benchmark::DoNotOptimize(keys.GetCell(10, kProducts - 1));
  }
}

// The same rows straight through SQLite: one table of 60 text and number
// columns with a case-insensitive unique key, one transaction, prepared
// statements, every value bound.
struct TRaw {
  // Initialized before the constructor's body, which opens the database inside this folder.
  std::string folder = NewFolder();
  sqlite3* db = nullptr;
  TRaw() {
    sqlite3_open((folder + "/raw.sqlite").c_str(), &db);
    std::string cols = "ModelNumber TEXT COLLATE NOCASE, DashCode TEXT COLLATE NOCASE";
    // Two key columns and 58 more make 60, the count that the placeholders in InsertRaw and the
    // column loop in BM_RawSelect rely on.
    for (int i = 0; i < 58; ++i) cols += ", f" + std::to_string(i) + " TEXT";
    // The journal mode has to be set outside a transaction. With WAL and full synchronization,
    // SQLite syncs the log at each commit, so the insert pays for one durable commit.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec("CREATE TABLE t (" + cols + ")");
    // The index serves the keyed selects, and as it exists before the rows do, its upkeep is part
    // of the insert time.
    Exec("CREATE UNIQUE INDEX tk ON t (ModelNumber, DashCode)");
  }
  ~TRaw() {
    // sqlite3_close refuses to close while a prepared statement is left, so users of this struct
    // finalize theirs before it goes out of scope.
    sqlite3_close(db);
    fs::remove_all(folder);
  }
  void Exec(const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
};

// Every text the raw side binds, made before timing as the grid is.
const std::vector<std::vector<std::string>>& RawTexts() {
  // Entry 0 of a product is its model number and entries 1 to 58 are its values. The first call
  // builds them all, so main makes that call before the benchmarks run.
  static const auto texts = [] {
    std::vector<std::vector<std::string>> t(kProducts);
    for (int p = 0; p < kProducts; ++p) {
      t[p].push_back("M" + std::to_string(p));
      for (int f = 0; f < 58; ++f) t[p].push_back(Text(p, f));
    }
    return t;
  }();
  return texts;
}

void InsertRaw(TRaw& raw) {
  std::string sql = "INSERT INTO t VALUES (?, ?";
  for (int i = 0; i < 58; ++i) sql += ", ?";
  sql += ")";
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(raw.db, sql.c_str(), -1, &st, nullptr);
  // One transaction around all the rows avoids a commit for each, and IMMEDIATE takes the write
  // lock at the start.
  raw.Exec("BEGIN IMMEDIATE");
  const auto& texts = RawTexts();
  for (int p = 0; p < kProducts; ++p) {
    sqlite3_bind_text(st, 1, texts[p][0].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, "D", -1, SQLITE_STATIC);
    // Parameters count from 1 and the first two are the keys, so f = 0 binds text 1 to parameter 3
    // and f = 57 binds text 58 to parameter 60.
    for (int f = 0; f < 58; ++f) sqlite3_bind_text(st, f + 3, texts[p][f + 1].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    // A stepped statement must be reset before new values can be bound to it.
    sqlite3_reset(st);
  }
  raw.Exec("COMMIT");
  sqlite3_finalize(st);
}

void BM_RawInsert(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto raw = std::make_unique<TRaw>();
    state.ResumeTiming();
    InsertRaw(*raw);
    state.PauseTiming();
    raw.reset();
    state.ResumeTiming();
  }
}

void BM_RawSelect(benchmark::State& state) {
  TRaw raw;
  InsertRaw(raw);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(raw.db, "SELECT * FROM t WHERE ModelNumber = ? AND DashCode = ?", -1, &st, nullptr);
  for (auto _ : state) {
    // One read transaction spans all 10,000 selects, so SQLite does not start and end one for each
    // product.
    raw.Exec("BEGIN");
    std::size_t bytes = 0;
    for (int p = 0; p < kProducts; ++p) {
      sqlite3_bind_text(st, 1, RawTexts()[p][0].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, "D", -1, SQLITE_STATIC);
      // The unique key lets at most one row match, and the loop ends when the step returns
      // anything other than a row.
      while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < 60; ++c) {
          const unsigned char* t = sqlite3_column_text(st, c);
          // A NULL column gives a null pointer, which becomes an empty string. The copy is made at
          // once because the pointer is valid only until the next step or reset.
          std::string v = t ? reinterpret_cast<const char*>(t) : "";
          bytes += v.size();
        }
      }
      sqlite3_reset(st);
    }
    raw.Exec("COMMIT");
    benchmark::DoNotOptimize(bytes);
  }
  // Must come before raw is destroyed, whose destructor closes the connection.
  sqlite3_finalize(st);
}

// One save or load a run, five runs interleaved with the other side's; the
// goals compare medians.
void Setup(benchmark::internal::Benchmark* b) {
  rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)->Iterations(1));
}

BENCHMARK(BM_SaveThroughGrids)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_RawInsert)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_LoadThroughGrids)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_RawSelect)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  RawTexts();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The ratio is raw SQLite's time over ours for the same rows: the share
  // of raw SQLite's rate that the product grids reach.
  PrintTimeGoal(reporter, "save-products-vs-raw-sqlite", "BM_SaveThroughGrids", "BM_RawInsert", TGoalBound::kAtLeast, 0.7);
  // At a bound of 0.7, raw selects taking 700 ms allow the grids up to 1000 ms.
  PrintTimeGoal(reporter, "load-products-vs-raw-sqlite", "BM_LoadThroughGrids", "BM_RawSelect", TGoalBound::kAtLeast, 0.7);
  benchmark::Shutdown();
  return 0;
}
