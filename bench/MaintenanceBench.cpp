// bench-deps: bench_fixtures engine_core
// Database maintenance, export and import through the engine's requests
// (in process, through the dispatcher), each against a peer in the same run:
// a backup of a 200 MB database against SQLite's online backup followed by
// zlib of the snapshot; the XML export of 20,000 products against the
// product XML writer on grids in memory; the import of 5,000 rows through
// the master sheet against the product save alone, and the import's time
// per row at 20,000 rows against 1,000, each run into an empty database.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "bench/fixtures/BenchImport.h"
#include "bench/fixtures/BenchRoot.h"
#include "core/base/PackedStrings.h"
#include "core/base/Zlib.h"
#include "core/data/DataGridBytes.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXml.h"
#include "core/data/RVConstants.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineProducts.h"
#include "core/codes/RequestCodes.h"
#include "platform/db/Database.h"
#include "platform/stream/AtomicFile.h"
#include "platform/win/TraceSink.h"

namespace {

namespace fs = std::filesystem;
using namespace rv;

constexpr int kBlobRows = 200000;  // 200,000 rows of 1,000 characters: 200 MB
constexpr int kExportProducts = 20000;

// Holds one engine with two prepared databases: Big for the backup pair and Export for the XML
// export. Imports and saves get databases of their own. The fixture must stay the first member,
// because server is bound to its caller during initialization.
struct TRoot {
  bench::TBenchRoot fixture{"rvmaintbench"};
  TRVEngine* engine = nullptr;
  TRVUserID& server = fixture.Caller();
  int importRun = 0;

  TRoot() {
    bench::WriteImportMasterSheet(fixture.Dirs().GetFormsDir());
    engine = &fixture.StartEngine();
    for (const char* name : {"Big", "Export"}) engine->CreateDatabase(name);
    fixture.LogOnServerAccount();
    engine->ChangeDatabase(server, "Big");
    {
      // Fills the table through a connection of its own instead of engine requests. The block
      // closes it before the constructor goes on to the export's products.
      db::Database big(fixture.Dirs().DatabaseDir() + "Big.RV5");
      big.Open();
      big.Write([&] {
        big.Execute("CREATE TABLE Master_Load (n INTEGER, pad TEXT)", {}, {});
        // Each randomblob(250) becomes 500 hex digits, and two of them make the 1,000 characters
        // of a row. A random hex digit carries four bits in an eight-bit character, so zlib can
        // shrink this text to about half but hardly further, which gives both backups real work.
        big.Execute("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                        std::to_string(kBlobRows) +
                        ") INSERT INTO Master_Load SELECT x, hex(randomblob(250)) || hex(randomblob(250)) FROM c",
                    {}, {});
      });
    }
    // The export's products, saved through the engine.
    engine->ChangeDatabase(server, "Export");
    TRVProductDataGrid grid;
    bench::FillImportRows(grid, kExportProducts, "E");
    grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
    std::vector<std::string> revised;
    // A failed save ends the setup here, as the export would otherwise be timed over missing
    // products.
    if (!IsResultCode(SetProducts(*engine, server, true, false, true, grid, revised)))
      bench::BenchFail("the export's products were not saved");
    engine->ChangeDatabase(server, "");
  }

  // Runs one request whose body the callback writes. Building the body happens inside this call,
  // so callers that time it also time the packing, for an import that of the whole grid.
  int Request(std::uint16_t code, const std::function<void(TStream&)>& payload, TMemoryStream& reply) {
    TMemoryStream request;
    payload(request);
    // Callers reuse one reply over their iterations; emptying it keeps an earlier answer out of
    // the next.
    reply.SetSize(0);
    return fixture.Request(code, request, reply);
  }
};

TRoot& Root() {
  static TRoot root;
  return root;
}

// Puts at most the first 200 bytes of the reply into the error, enough for a message without
// printing a large body.
void Check(int result, const TMemoryStream& reply, benchmark::State& state) {
  if (!IsResultCode(result)) state.SkipWithError(("request failed: " + reply.Bytes().substr(0, 200)).c_str());
}

void BM_Backup(benchmark::State& state) {
  TRoot& r = Root();
  TMemoryStream reply;
  for (auto _ : state) {
    Check(r.Request(REQUEST_BACKUP_DATABASE, [](TStream& s) {
      Norv_WritePackedStr("Big", s);
      s.WriteU8(1);
      Norv_WritePackedStr("", s);
      s.WriteU8(7);
    }, reply), reply, state);
    benchmark::DoNotOptimize(reply.Size());
  }
  // Counts the nominal 200,000 * 1,000 bytes of text, not the size of the database file or of the
  // reply. The peer uses the same figure, so the two rates compare.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * std::int64_t{kBlobRows} * 1000);
}

// Does the backup's basic work with SQLite and zlib alone: copy the engine's database file into a
// snapshot, read that back whole and compress it in memory.
void BM_SqliteBackupZlib(benchmark::State& state) {
  TRoot& r = Root();
  const std::string source = r.fixture.Dirs().DatabaseDir() + "Big.RV5/" + db::Database::kFileName;
  const std::string target = r.fixture.Folder() + "/peer.sqlite";
  for (auto _ : state) {
    sqlite3 *from = nullptr, *to = nullptr;
    sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open(target.c_str(), &to);
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    // A page count of -1 copies all remaining pages in a single step.
    sqlite3_backup_step(backup, -1);
    // The backup must be finished before the connections are closed, because SQLite refuses to
    // close one that still has a backup open. Both are closed before the snapshot is read as a
    // plain file.
    sqlite3_backup_finish(backup);
    sqlite3_close(to);
    sqlite3_close(from);
    const std::string packed = ZlibCompress(ReadWholeFile(target));
    benchmark::DoNotOptimize(packed.size());
    // Removed so that the next iteration again writes a new file and not over an old one.
    fs::remove(target);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * std::int64_t{kBlobRows} * 1000);
}

void BM_Export(benchmark::State& state) {
  TRoot& r = Root();
  TMemoryStream reply;
  for (auto _ : state) {
    Check(r.Request(REQUEST_EXPORT_MASTER, [](TStream& s) {
      Norv_WritePackedStr("Export", s);
      Norv_WritePackedStr("", s);
      s.WriteU8(1);
      s.WriteU8(0);
      s.WriteU8(0);
      Norv_WritePackedStr("", s);
    }, reply), reply, state);
    benchmark::DoNotOptimize(reply.Size());
  }
}

void BM_XmlWriter(benchmark::State& state) {
  // Filled once outside the loop with the same rows as the Export database, so the peer pays only
  // for making the XML and not for reading products from a database.
  TRVProductDataGrid grid;
  bench::FillImportRows(grid, kExportProducts, "E");
  for (auto _ : state) {
    TRVXMLExporter exporter;
    std::vector<std::string> lines;
    std::string text;
    for (int row = 0; row < grid.RowCount(); ++row) {
      exporter.ExportProduct(grid, nullptr, row, lines, false, false);
      for (const std::string& line : lines) text += line + "\r\n";
      // The lines have already been added to the text; emptying the list keeps them from being
      // added again with the next product.
      lines.clear();
    }
    benchmark::DoNotOptimize(text.size());
  }
}

// The database an import or save run writes into, empty for each run.
std::unique_ptr<bench::TFreshDatabase> ImportDatabase(TRoot& root) {
  // Imports and saves share this counter, so their database names don't collide even when runs of
  // the two are interleaved.
  return std::make_unique<bench::TFreshDatabase>(root.fixture, "Import" + std::to_string(root.importRun++));
}

// The clock is stopped while the database is made, filled rows are prepared and the database is
// dropped. Writing the grid into the request is timed here, since the callback runs inside the
// request.
void BM_Import(benchmark::State& state) {
  TRoot& r = Root();
  const int rows = static_cast<int>(state.range(0));
  TRVProductDataGrid grid;
  TMemoryStream reply;
  for (auto _ : state) {
    state.PauseTiming();
    auto database = ImportDatabase(r);
    bench::FillImportRows(grid, rows, "I-");
    state.ResumeTiming();
    Check(r.Request(REQUEST_IMPORT_DATA, [&](TStream& s) {
      Norv_WritePackedStr(database->Name(), s);
      s.WriteU8(0);
      grid.SaveToStream(s);
    }, reply), reply, state);
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
}

// The baseline for the import: it hands the same kind of rows straight to SetProducts, without a
// request or the master sheet, so the ratio shows what those add.
void BM_Save(benchmark::State& state) {
  TRoot& r = Root();
  const int rows = static_cast<int>(state.range(0));
  TRVProductDataGrid grid;
  for (auto _ : state) {
    state.PauseTiming();
    auto database = ImportDatabase(r);
    // SetProducts is given no database name, so the caller has to be moved into the new database
    // first. An import names its database in the request body instead.
    r.engine->ChangeDatabase(r.server, database->Name());
    bench::FillImportRows(grid, rows, "S-");
    grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
    state.ResumeTiming();
    std::vector<std::string> revised;
    if (!IsResultCode(SetProducts(*r.engine, r.server, true, true, true, grid, revised))) state.SkipWithError("save");
    state.PauseTiming();
    // The caller leaves the database before it's dropped on the next line; both steps are outside
    // the timed part.
    r.engine->ChangeDatabase(r.server, "");
    database.reset();
    state.ResumeTiming();
  }
}

void Setup(benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)); }

BENCHMARK(BM_Backup)->UseRealTime()->Apply(Setup)->Iterations(1);
BENCHMARK(BM_SqliteBackupZlib)->UseRealTime()->Apply(Setup)->Iterations(1);
BENCHMARK(BM_Export)->UseRealTime()->Apply(Setup)->Iterations(1);
BENCHMARK(BM_XmlWriter)->UseRealTime()->Apply(Setup)->Iterations(1);
// The argument becomes part of the benchmark's name, as in BM_Import/5000, and main looks the
// times up by these names. A changed size must be changed there too, also in the divisors of the
// per-row ratio.
BENCHMARK(BM_Import)->UseRealTime()->Arg(5000)->Apply(Setup)->Iterations(1);
BENCHMARK(BM_Save)->UseRealTime()->Arg(5000)->Apply(Setup)->Iterations(1);
BENCHMARK(BM_Import)->UseRealTime()->Arg(1000)->Apply(Setup)->Iterations(1);
BENCHMARK(BM_Import)->UseRealTime()->Arg(20000)->Apply(Setup)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunInterleavedMedians(
      argc, argv,
      [] {
        // The export and the import trace lines for every product: written
        // inside the timed part, so they go nowhere.
        rv::DiscardTrace();
        // Comes after the trace is switched off, so saving the 20,000 products for the export
        // doesn't trace either.
        Root();
      },
      [](const TGoalReporter& reporter) {
        PrintTimeGoal(reporter, "backup-vs-sqlite-zlib", "BM_Backup", "BM_SqliteBackupZlib", TGoalBound::kAtLeast, 0.7);
        PrintTimeGoal(reporter, "export-vs-xml-writer", "BM_Export", "BM_XmlWriter", TGoalBound::kAtMost, 3);
        PrintTimeGoal(reporter, "import-vs-save", "BM_Import/5000", "BM_Save/5000", TGoalBound::kAtMost, 5);
        const double small = reporter.Seconds("BM_Import/1000"), large = reporter.Seconds("BM_Import/20000");
        // With 0.1 s for 1,000 rows and 2.4 s for 20,000, the times per row are 0.10 and 0.12 ms
        // and the ratio is 1.2, within the limit. Both times must be positive for the division to
        // make sense.
        if (small > 0 && large > 0)
          PrintRatioGoal("import-per-row-20k-vs-1k", (large / 20000) / (small / 1000), TGoalBound::kAtMost, 1.3);
      });
}
