// bench-deps: bench_fixtures engine_core
// The comparison of an uploaded briefcase copy with its server database
// (20,000 products, 200 changed on each side since the shared check-out,
// half of them on both) against the two changed-products queries alone,
// run on connections that stay open.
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
#include "core/codec/RVCompression.h"
#include "core/codes/RequestCodes.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineBriefcase.h"
#include "engine/core/EngineMaintenance.h"
#include "engine/storage/RVDataInterfaceDBISAM.h"
#include "platform/db/Database.h"

namespace {

namespace fs = std::filesystem;
using namespace rv;

// These counts fix the results both benchmarks check: the copy changes products 0 to 199 and the
// server 100 to 299, so 100 are conflicts and 100 are changed in the briefcase alone. Keep
// kChanged even, because half of it is both the second save's offset and the expected count.
constexpr int kProducts = 20000;
constexpr int kChanged = 200;
// Sizes both the sheet's field definitions and the columns Save writes, so the two stay in step.
constexpr int kExtraFields = 10;

struct TRoot {
  bench::TBenchRoot root{"rvbriefcasebench"};
  TRVEngine* engine = nullptr;
  std::string token;
  // The highest LastVersion in the copy, read before either side changes; BM_Queries passes it to
  // the query on both databases.
  std::int64_t base = 0;
  std::unique_ptr<db::Database> copy, server;

  // The order matters: the copy is taken between the two saves, so it holds all the products of
  // the first and nothing of the second.
  TRoot() {
    root.WriteSheet("RVMaster", "Master_General", 0x0001000100000000ull);
    root.WriteUsers({{"bench", "pw"}}, {"bench"});
    // The loader ignores which sheet is asked for and always fills in the same master fields.
    InstallSheetContentLoader([](const std::string&, const std::vector<std::string>&, TRVOpenFormData& d) {
      bench::MasterFieldDefs(d.FieldDefs, kExtraFields);
    });
    engine = &root.StartEngine();
    engine->CreateDatabase("Bench");
    root.LogOn("bench", "pw");
    engine->ChangeDatabase(root.Caller(), "Bench");

    Save(0, kProducts, "Home");
    Upload();
    // 200 changed in the copy, 200 at home, the middle 100 on both sides.
    copy->Execute("UPDATE Master_General SET stdEditVersion = stdEditVersion + 100000, stdLastRevised = 46200, "
                  "stdLastAuthor = 'ROAD' WHERE ModelNumber >= ? AND ModelNumber < ?",
                  {db::Value::Text(bench::BenchModel(0)), db::Value::Text(bench::BenchModel(kChanged))},
                  {"Master_General"});
    // Product 150 goes from "Home 150" to "Again 150" here after the copy has changed it too, so
    // it is a conflict; product 250 changes on the server alone.
    Save(kChanged / 2, kChanged, "Again");
    // A direct connection to the folder of the engine's own database, opened once here so that
    // BM_Queries times no opening.
    server = std::make_unique<db::Database>(root.Dirs().DatabaseDir() + "Bench.RV5/");
    server->Open();
  }
  ~TRoot() {
    // Both connections close before the member root, declared first and so destroyed last, goes
    // away.
    copy.reset();
    server.reset();
  }

  // Products first .. first + count - 1 saved through the product request.
  void Save(int first, int count, const std::string& text) {
    TRVProductDataGrid grid;
    grid.BeginUpdate();
    grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
    grid.AddColumn("Master_General", "stdProductName", dtString);
    for (int f = 0; f < kExtraFields; ++f) grid.AddColumn("Master_General", bench::ExtraField(f), dtString);
    grid.EndUpdate();
    // Column positions are looked up once the columns are complete; "*" finds a column without
    // naming its table.
    const int revised = grid.IndexOfColumn("*", "stdLastRevised"), name = grid.IndexOfColumn("*", "stdProductName");
    grid.BeginUpdate();
    for (int i = first; i < first + count; ++i) {
      const int row = grid.AddKeyRow(bench::BenchModel(i), "", false);
      grid.SetCell(revised, row, "46000.5");
      grid.SetCell(name, row, text + " " + std::to_string(i));
      for (int f = 0; f < kExtraFields; ++f)
        grid.SetCell(grid.IndexOfColumn("*", bench::ExtraField(f)), row, text + " value " + std::to_string(f));
    }
    grid.EndUpdate();
    TMemoryStream request, reply;
    request.WriteU8(1);
    request.WriteU8(0);
    grid.SaveToStream(request);
    request.WriteU8(1);
    // A failed save must stop here, or the benchmarks would compare data that was never written.
    if (!IsResultCode(root.Request(REQUEST_SETPRODUCTS, request, reply))) bench::BenchFail("the save failed");
  }

  // The backup taken on the road, unpacked where an upload puts it.
  void Upload() {
    TMemoryStream request, reply;
    Norv_WritePackedStr("Bench", request);
    request.WriteU8(kBackupToStream);
    Norv_WritePackedStr("", request);
    request.WriteU8(kBackupAllDataFiles);
    if (root.Request(REQUEST_BACKUP_DATABASE, request, reply) != RESULT_OK) bench::BenchFail("the backup failed");
    // The token is also the folder's name under the database directory, and BM_Compare hands the
    // same token to the engine to name this copy.
    token = MakeBriefcaseToken("Bench", CreateGUID());
    const std::string folder = root.Dirs().DatabaseDir() + token + "/";
    TRVCompression archive;
    // The archive is read straight from the reply's bytes, so reply has to stay alive and
    // unchanged until CloseFile.
    archive.OpenFile("", reply.Bytes().data(), reply.Bytes().size(), kArchiveRead);
    for (int i = 0; i < archive.FileCount(); ++i)
      archive.DecompressFile(archive.GetFileHeader(i), folder, kExtractCreateFolders, "");
    archive.CloseFile();
    copy = std::make_unique<db::Database>(folder);
    copy->Open();
    // An aggregate without grouping gives exactly one row, so the at(0) calls find a value's place
    // even in an empty table.
    const db::QueryResult last = copy->Query("SELECT max(LastVersion) FROM RVCheckouts");
    base = last.rows.at(0).at(0).AsInteger();
  }
};

// Built on the first call and shared by both benchmarks, which only read from it, so the expected
// counts hold in every repetition.
TRoot& Root() {
  static TRoot root;
  return root;
}

void BM_Compare(benchmark::State& state) {
  TRoot& r = Root();
  for (auto _ : state) {
    // Fresh results in each iteration keep one comparison's counts from adding to the next.
    TBriefcaseComparison result;
    TBodyPart<TSyncSideLists> copyLists, serverLists;
    CompareBriefcase(*r.engine, r.root.Caller(), r.token, TRVFileList(), result, copyLists, serverLists);
    if (result.Conflicts.Count() != kChanged / 2 || result.BriefcaseOnly.Count() != kChanged / 2)
      state.SkipWithError("wrong comparison");
  }
}

void BM_Queries(benchmark::State& state) {
  TRoot& r = Root();
  const std::string sql = ChangedProductsQuery("Master_General");
  for (auto _ : state) {
    const db::QueryResult a = r.copy->Query(sql, {db::Value::Integer(r.base)});
    const db::QueryResult b = r.server->Query(sql, {db::Value::Integer(r.base)});
    // Each side must return its own 200 products, the 100 shared ones included, so the two results
    // hold 400 rows for 300 different products.
    if (a.rows.size() != static_cast<std::size_t>(kChanged) || b.rows.size() != static_cast<std::size_t>(kChanged))
      state.SkipWithError("wrong query");
  }
}

void Setup(benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)); }

BENCHMARK(BM_Compare)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_Queries)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunInterleavedMedians(
      argc, argv, [] { Root(); },
      [](const TGoalReporter& reporter) {
        // If the two queries take 10 ms, the whole comparison may take up to 30 ms.
        PrintTimeGoal(reporter, "compare-vs-queries", "BM_Compare", "BM_Queries", TGoalBound::kAtMost, 3);
      });
}
