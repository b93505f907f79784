// bench-deps: bench_fixtures engine_core
// OptimizeDatabase of a database of 20,000 products whose five sheet tables
// hold 2,000 orphaned rows each, against the same deletes run on the file
// directly with SQLite, in the same run.  And a sheet request (1013) for a
// sheet already open on the engine, against reading that sheet's header
// from its file.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchRoot.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "engine/core/Engine.h"
#include "engine/storage/RVFolderTables.h"
#include "platform/db/Database.h"

namespace {

namespace fs = std::filesystem;
using namespace rv;

// Products and orphans together give each sheet table 22,000 rows, so the five tables hold 110,000
// rows, 10,000 of them orphaned.
constexpr int kProducts = 20000;
constexpr int kOrphans = 2000;
constexpr int kSheetTables = 5;

// Every sheet's one table: the standard fields.
void SheetDefs(const std::string& table, TRVFieldDefListObjectList& lists) {
  // The loader in TRoot calls this for each sheet it is asked about, so the sheets differ only in
  // their table name. The list object is handed over to lists, which owns it afterwards.
  auto l = std::make_unique<TRVFieldDefList>();
  l->VersionDate = 1;
  l->KeyFields = {"ModelNumber", "DashCode"};
  for (const TRVStdField& f : RVStdFieldNames) l->AddFieldDef(table, "", std::string(f.Name), "", f.DataType, f.Size, "");
  lists.Add(std::move(l));
}

// Runs SQL that must succeed. A failed statement ends the process, because a half-filled template
// or a skipped delete would still produce a time, and that time would mean nothing. SQLite
// allocates the message, so it is released with sqlite3_free, and it may stay null, hence the "?".
void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), error ? error : "?");
    sqlite3_free(error);
    std::abort();
  }
}

// A server root with the engine on it and a template copy of the database
// "Bench": its products saved through the engine, its sheet tables filled
// directly.
struct TRoot {
  // Must stay the first member: root and server are initialized from it, and members are
  // constructed in the order they are declared.
  bench::TBenchRoot fixture{"rvenginebench"};
  std::string root = fixture.Folder();
  TRVEngine* engine = nullptr;
  TRVUserID& server = fixture.Caller();

  TRoot() {
    fixture.WriteSheet("RVMaster", "Master_General", 1);
    fixture.WriteSheet("Quote1", "Quote1_Data", 1);
    // The loader ignores the file it is given and builds the fields from the main table named in
    // the header, adding ten rates. It is installed before the engine starts, so the engine has it
    // from its first sheet on.
    InstallSheetContentLoader([](const std::string&, const std::vector<std::string>&, TRVOpenFormData& d) {
      SheetDefs(d.Header.MainTable, d.FieldDefs);
      for (int r = 0; r < 10; ++r) d.Rates.AddRate(d.Header.Name, "Rate" + std::to_string(r), "Rate", 0, 0, r);
    });
    engine = &fixture.StartEngine(/*withDispatcher=*/false);
    engine->CreateDatabase("Bench");
    fixture.LogOnServerAccount();
    engine->ChangeDatabase(server, "Bench");
    TRVUserPtr user;
    engine->GetUser(server, user);
    TRVProductDataGrid grid;
    grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
    grid.BeginUpdate();
    // The keys run from M0 to M19999, all with dash D. FillSheetTables builds the same keys in
    // SQL, and the two must agree or every sheet row would count as an orphan.
    for (int p = 0; p < kProducts; ++p) grid.AddKeyRow("M" + std::to_string(p), "D", false);
    grid.EndUpdate();
    user->SaveProducts(true, grid, false, false, true, false);
    // The session leaves Bench before the sheet tables are written to its file behind the engine's
    // back and the folder is copied.
    engine->ChangeDatabase(server, "");
    FillSheetTables(Folder() + "/" + db::Database::kFileName);
    // Copied only after the sheet tables are filled, so every later Restore brings the orphans
    // back.
    fs::copy(Folder(), Template(), fs::copy_options::recursive);
  }
  std::string Folder() const { return fixture.Dirs().DatabaseDir() + "Bench.RV5"; }
  std::string Template() const { return root + "/Template"; }

  std::string SheetFile(const std::string& name) const { return fixture.Dirs().GetFormsDir() + name + ".rvx"; }

  // Adds the tables Sheet_1 to Sheet_5 over a separate SQLite connection. One transaction encloses
  // all of it; otherwise SQLite would commit each statement on its own.
  static void FillSheetTables(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    Exec(db, "BEGIN");
    for (int t = 1; t <= kSheetTables; ++t) {
      const std::string table = "Sheet_" + std::to_string(t);
      Exec(db, "CREATE TABLE " + table + " (ModelNumber TEXT COLLATE NOCASE, DashCode TEXT COLLATE NOCASE, Qty INTEGER)");
      Exec(db, "CREATE UNIQUE INDEX " + table + "_key ON " + table + " (ModelNumber, DashCode)");
      // The recursive query counts i from 0 to 21,999. Rows below 20,000 get the key of a saved
      // product, such as M19999, and the others get X20000 to X21999, which no product has: those
      // are the 2,000 orphans.
      Exec(db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string(kProducts + kOrphans - 1) + ") INSERT INTO " + table +
                   " SELECT CASE WHEN i < " + std::to_string(kProducts) + " THEN 'M' || i ELSE 'X' || i END, 'D', i FROM n");
    }
    Exec(db, "COMMIT");
    sqlite3_close(db);
  }

  // A fresh copy of the template at folder.
  void Restore(const std::string& folder) const {
    // The old folder has to go first: without an overwrite option fs::copy reports an error for a
    // file that already exists.
    fs::remove_all(folder);
    fs::copy(Template(), folder, fs::copy_options::recursive);
  }
};

// Built on the first call and kept until the program ends. main makes that call before the
// benchmarks run, so no measurement contains the setup.
TRoot& Root() {
  static TRoot root;
  return root;
}

void BM_OptimizeDatabase(benchmark::State& state) {
  TRoot& root = Root();
  for (auto _ : state) {
    // An optimized database has no orphans left to delete, so each iteration starts from the
    // template again, with the copying kept out of the time.
    state.PauseTiming();
    root.Restore(root.Folder());
    state.ResumeTiming();
    std::vector<std::string> errors;
    // Errors can be listed beside a result of RESULT_OK, so both are checked.
    if (root.engine->OptimizeDatabase(root.server, "Bench", errors) != RESULT_OK || !errors.empty())
      state.SkipWithError("optimize failed");
  }
}

void BM_DirectDeletes(benchmark::State& state) {
  TRoot& root = Root();
  // A folder of its own, so that these deletes never touch the database the engine works on.
  const std::string folder = root.root + "/Direct";
  for (auto _ : state) {
    state.PauseTiming();
    root.Restore(folder);
    state.ResumeTiming();
    // Opening, the transaction and closing are all timed, not the deletes alone.
    sqlite3* db = nullptr;
    sqlite3_open((folder + "/" + db::Database::kFileName).c_str(), &db);
    // IMMEDIATE takes the write lock at the start instead of at the first write. The table of keys
    // to keep is created and filled once, ahead of the five deletes, so its cost is carried a
    // single time.
    Exec(db, "BEGIN IMMEDIATE");
    Exec(db, kKeepKeysTable);
    Exec(db, kKeepKeysFill);
    for (int t = 1; t <= kSheetTables; ++t) Exec(db, OrphanDelete("Sheet_" + std::to_string(t)));
    Exec(db, "COMMIT");
    sqlite3_close(db);
  }
}

// Two sessions on Bench with Quote1 open: the second keeps the sheet open
// while the first asks for it again.
struct TOpenSheet {
  // Calling Root() here makes sure the engine and Bench exist before the two sessions log on.
  TRoot& root = Root();
  TRVUserID first = Caller("first"), second = Caller("second");
  TOpenSheet() {
    for (const TRVUserID* id : {&first, &second}) {
      std::vector<std::string> dbs;
      bool admin = false;
      root.engine->Logon(*id, bench::kServerAccountDefaultPassword, dbs, admin);
      root.engine->ChangeDatabase(*id, "Bench");
      // Without an open sheet BM_OpenOpenSheet would time something else, so a failure stops the
      // program.
      if (root.engine->OpenQuoteSheet(*id, "Quote1") != RESULT_OK) std::abort();
    }
  }
  // The sessions share user name and address; only the instance tells them apart.
  static TRVUserID Caller(const std::string& instance) {
    TRVUserID id;
    id.UserName = kServerAccountName;
    id.Address = "127.0.0.1";
    id.InstanceID = instance;
    return id;
  }
};

TOpenSheet& OpenSheet() {
  static TOpenSheet open;
  return open;
}

void BM_OpenOpenSheet(benchmark::State& state) {
  TOpenSheet& open = OpenSheet();
  for (auto _ : state)
    if (open.root.engine->OpenQuoteSheet(open.first, "Quote1") != RESULT_OK) state.SkipWithError("open failed");
}

// A new header object is filled from the file in every iteration, so nothing carries over from the
// one before.
void BM_ReadSheetHeader(benchmark::State& state) {
  const std::string file = Root().SheetFile("Quote1");
  for (auto _ : state) {
    TRVQuoteInfo header;
    header.LoadFromFile(file);
    benchmark::DoNotOptimize(header.FileVersion);
  }
}

// Pinned to one iteration per repetition: each one needs a freshly restored database, and the
// library would otherwise pick the count itself.
void Setup(benchmark::internal::Benchmark* b) {
  rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)->Iterations(1));
}

BENCHMARK(BM_OptimizeDatabase)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_DirectDeletes)->UseRealTime()->Apply(Setup);
// These calls are short and need no restoring, so the library chooses how many iterations to run.
BENCHMARK(BM_OpenOpenSheet)->UseRealTime()->Apply([](auto* b) { rv::bench::MedianOfRuns(b->Unit(benchmark::kMicrosecond)); });
BENCHMARK(BM_ReadSheetHeader)->UseRealTime()->Apply([](auto* b) { rv::bench::MedianOfRuns(b->Unit(benchmark::kMicrosecond)); });

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  // Both fixtures are built here, ahead of the first benchmark, and only once the command line has
  // been accepted.
  Root();
  OpenSheet();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The bounds are ratios: if the direct deletes take 100 ms, OptimizeDatabase may take 150 ms.
  PrintTimeGoal(reporter, "optimize-vs-direct-sql", "BM_OptimizeDatabase", "BM_DirectDeletes", TGoalBound::kAtMost, 1.5);
  PrintTimeGoal(reporter, "open-sheet-vs-header-read", "BM_OpenOpenSheet", "BM_ReadSheetHeader", TGoalBound::kAtMost, 3);
  benchmark::Shutdown();
  return 0;
}
