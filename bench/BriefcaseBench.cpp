// bench-deps: engine_core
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
#include "core/base/PackedStrings.h"
#include "core/codec/RVCompression.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineBriefcase.h"
#include "engine/core/EngineMaintenance.h"
#include "core/codes/RequestCodes.h"
#include "engine/storage/RVDataInterfaceDBISAM.h"
#include "platform/db/Database.h"

namespace {

namespace fs = std::filesystem;
using namespace rv;

constexpr int kProducts = 20000;
constexpr int kChanged = 200;
constexpr int kExtraFields = 10;

void MasterDefs(TRVFieldDefListObjectList& lists) {
  lists.Clear();
  auto l = std::make_unique<TRVFieldDefList>();
  l->VersionDate = 1;
  l->KeyFields = {"ModelNumber", "DashCode"};
  for (const TRVStdField& f : RVStdFieldNames)
    l->AddFieldDef("Master_General", "", std::string(f.Name), "", f.DataType, f.Size, "");
  for (int i = 0; i < kExtraFields; ++i)
    l->AddFieldDef("Master_General", "", "Field" + std::to_string(i), "", dtString, 40, "");
  lists.Add(std::move(l));
}

std::string SheetFile() {
  TRVQuoteInfo header;
  header.Name = "RVMaster";
  header.MainTable = "Master_General";
  header.FileVersion = 0x0001000100000000ull;
  TMemoryStream record, file;
  header.WriteToStream(record);
  file.WriteBytes("RVFMRVFM" + std::string(12, '\0'));
  file.WriteI32(static_cast<std::int32_t>(record.Size()));
  file.WriteBytes(record.Bytes());
  return file.Bytes();
}

std::string Model(int i) { return "M" + std::to_string(100000 + i); }

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

struct TRoot {
  std::string root;
  TRVPrefs prefs;
  TRVSystemManager manager;
  std::unique_ptr<TRVEngine> engine;
  TRVUserID caller;
  std::string token;
  std::int64_t base = 0;
  std::unique_ptr<db::Database> copy, server;

  TRoot() {
    char tmpl[] = "/tmp/rvbriefcasebenchXXXXXX";
    root = mkdtemp(tmpl);
    ::setenv("RAVLEN_REGISTRY", (root + "/registry.ini").c_str(), 1);
    prefs.Dirs.SetRootDir(root);
    fs::create_directories(prefs.Dirs.GetFormsDir());
    std::ofstream(prefs.Dirs.GetFormsDir() + "RVMaster.rvx", std::ios::binary) << SheetFile();
    fs::create_directories(prefs.Dirs.DatabaseDir());
    fs::create_directories(prefs.Dirs.GetAdminDir());
    TRVUserDefList defs;
    defs.AddUser("bench", "pw");
    defs.FindName("bench")->Administrator = true;
    defs.SaveToFile(prefs.Dirs.GetAdminDir() + "RVUsers.bin");
    InstallSheetContentLoader([](const std::string&, const std::vector<std::string>&, TRVOpenFormData& d) {
      MasterDefs(d.FieldDefs);
    });
    engine = std::make_unique<TRVEngine>(prefs.Dirs, &manager);
    engine->CreateDatabase("Bench");
    caller.UserName = "bench";
    caller.Address = "127.0.0.1";
    caller.InstanceID = "bench";
    std::vector<std::string> dbs;
    bool admin = false;
    if (engine->Logon(caller, "pw", dbs, admin) != RESULT_OK) Fail("log-on failed");
    engine->ChangeDatabase(caller, "Bench");

    Save(0, kProducts, "Home");
    Upload();
    // 200 changed in the copy, 200 at home, the middle 100 on both sides.
    copy->Execute("UPDATE Master_General SET stdEditVersion = stdEditVersion + 100000, stdLastRevised = 46200, "
                  "stdLastAuthor = 'ROAD' WHERE ModelNumber >= ? AND ModelNumber < ?",
                  {db::Value::Text(Model(0)), db::Value::Text(Model(kChanged))}, {"Master_General"});
    Save(kChanged / 2, kChanged, "Again");
    server = std::make_unique<db::Database>(prefs.Dirs.DatabaseDir() + "Bench.RV5/");
    server->Open();
  }
  ~TRoot() {
    copy.reset();
    server.reset();
    engine.reset();
    InstallSheetContentLoader({});
    fs::remove_all(root);
  }

  int Request(std::uint16_t code, TMemoryStream& request, TMemoryStream& reply) {
    request.SetPosition(0);
    const int result = manager.ExecuteRequest(caller, code, &request, reply);
    reply.SetPosition(0);
    return result;
  }

  // Products first .. first + count - 1 saved through the product request.
  void Save(int first, int count, const std::string& text) {
    TRVProductDataGrid grid;
    grid.BeginUpdate();
    grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
    grid.AddColumn("Master_General", "stdProductName", dtString);
    for (int f = 0; f < kExtraFields; ++f) grid.AddColumn("Master_General", "Field" + std::to_string(f), dtString);
    grid.EndUpdate();
    const int revised = grid.IndexOfColumn("*", "stdLastRevised"), name = grid.IndexOfColumn("*", "stdProductName");
    grid.BeginUpdate();
    for (int i = first; i < first + count; ++i) {
      const int row = grid.AddKeyRow(Model(i), "", false);
      grid.SetCell(revised, row, "46000.5");
      grid.SetCell(name, row, text + " " + std::to_string(i));
      for (int f = 0; f < kExtraFields; ++f)
        grid.SetCell(grid.IndexOfColumn("*", "Field" + std::to_string(f)), row, text + " value " + std::to_string(f));
    }
    grid.EndUpdate();
    TMemoryStream request, reply;
    request.WriteU8(1);
    request.WriteU8(0);
    grid.SaveToStream(request);
    request.WriteU8(1);
    if (!IsResultCode(Request(REQUEST_SETPRODUCTS, request, reply))) Fail("the save failed");
  }

  // The backup taken on the road, unpacked where an upload puts it.
  void Upload() {
    TMemoryStream request, reply;
    Norv_WritePackedStr("Bench", request);
    request.WriteU8(kBackupToStream);
    Norv_WritePackedStr("", request);
    request.WriteU8(kBackupAllDataFiles);
    if (Request(REQUEST_BACKUP_DATABASE, request, reply) != RESULT_OK) Fail("the backup failed");
    token = MakeBriefcaseToken("Bench", CreateGUID());
    const std::string folder = prefs.Dirs.DatabaseDir() + token + "/";
    TRVCompression archive;
    archive.OpenFile("", reply.Bytes().data(), reply.Bytes().size(), kArchiveRead);
    for (int i = 0; i < archive.FileCount(); ++i)
      archive.DecompressFile(archive.GetFileHeader(i), folder, kExtractCreateFolders, "");
    archive.CloseFile();
    copy = std::make_unique<db::Database>(folder);
    copy->Open();
    const db::QueryResult last = copy->Query("SELECT max(LastVersion) FROM RVCheckouts");
    base = last.rows.at(0).at(0).AsInteger();
  }
};

TRoot& Root() {
  static TRoot root;
  return root;
}

void BM_Compare(benchmark::State& state) {
  TRoot& r = Root();
  for (auto _ : state) {
    TBriefcaseComparison result;
    TMemoryStream lists;
    CompareBriefcase(*r.engine, r.caller, r.token, TRVFileList(), result, lists);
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
    if (a.rows.size() != static_cast<std::size_t>(kChanged) || b.rows.size() != static_cast<std::size_t>(kChanged))
      state.SkipWithError("wrong query");
  }
}

void Setup(benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)); }

BENCHMARK(BM_Compare)->Apply(Setup);
BENCHMARK(BM_Queries)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  Root();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeGoal(reporter, "compare-vs-queries", "BM_Compare", "BM_Queries", TGoalBound::kAtMost, 3);
  benchmark::Shutdown();
  return 0;
}
