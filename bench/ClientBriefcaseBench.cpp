// bench-deps: bench_fixtures client_core clientport engine_core engine_system engine_users engine_protocol core_data core_settings
// The briefcase against the real engine behind a loopback server, each
// against the requests it cannot do without, in one run:
// - the return of a briefcase database of 10,000 products, 500 of them
//   changed on the road and at home (compare, keep every local version,
//   update the server, remove the folder), against SyncPrepare and
//   SyncExecute with the same lists sent straight through the port;
// - going on the road with two databases of 10,000 products (the user's
//   rights, the sizes, both downloads, the option files), against
//   DownloadDatabase of the same two straight through the port.
// Each iteration starts from the same briefcase copy, put back untimed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "client/BriefcaseCompare.h"
#include "client/BriefcaseDownload.h"
#include "client/BriefcasePort.h"
#include "client/ExitOptions.h"
#include "core/codes/RequestCodes.h"
#include "core/base/RecordLists.h"
#include "core/data/FileList.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "core/data/SheetList.h"
#include "engine/clientport/tests/EngineServer.h"
#include "engine/clientport/tests/MasterSheetLoader.h"
#include "engine/users/UserDefs.h"
#include "platform/db/Database.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Four benchmarks share one lazily built setup: an engine server with a logged-on port, two filled
// databases and a briefcase copy of Alpha kept aside. The return pair puts that copy back before
// each timed pass; the road pair deletes both briefcases instead, so every download starts from
// none. In each pair one function runs the client's whole command through a host that answers
// without a user, and the other sends the bare requests. Both return functions insist on the same
// number of conflicts, so the compared times stand for the same work.
constexpr int kProducts = 10000;
constexpr int kChanged = 500;
const char* const kTitle = "Ravlen Enterprise";

// Pads the number to six digits, so Model(500) is "BC000500" and text order equals number order;
// the SQL comparison in TSetup relies on that. The number must lie in 0 to 999999, because a
// seventh digit would make the unsigned padding length wrap round.
std::string Model(int i) {
  std::string digits = std::to_string(i);
  return "BC" + std::string(6 - digits.size(), '0') + digits;
}

// The comparison's host: no windows, every conflict keeps its local version.
class TQuietCompareHost : public TCompareHost {
public:
  // Caption and text are pushed together, so the same index in both lists belongs to one message;
  // BM_Return reads entry 0 of each after testing only Messages.
  int ShowMessage(const TClientMessage& message) override {
    Messages.push_back(message.Caption);
    Texts.push_back(message.Text);
    return 0;
  }
  std::vector<std::string> Texts;
  void BeginProgress(const std::vector<TBriefcaseLine>&) override {}
  void Progress(const std::string&, int, int, bool) override {}
  void ShowLines(const std::vector<TBriefcaseLine>&) override {}
  bool ContinueFlag() override { return true; }
  void EndProgress() override {}
  void ClearViewLists() override {}
  TRVClientPort::TSyncLists ViewLists() override { return {}; }
  // Copying every conflict into kept is the answer "keep all local versions". Resolved is set, not
  // added to, so it holds the count of the last call, which BM_Return compares with kChanged.
  bool ResolveConflicts(const std::string&, const std::string&, const TRVProductList& conflicts,
                        TRVProductList& kept) override {
    Resolved = conflicts.Count();
    for (int i = 0; i < conflicts.Count(); ++i) kept.AddCopy(*conflicts.GetItem(i));
    return true;
  }
  std::vector<std::string> Messages;
  int Resolved = 0;
};

// The exit options' host: the briefcase chosen, every database checked.
class TQuietExitHost : public TExitOptionsHost {
public:
  int ShowMessage(const TClientMessage& message) override {
    Messages.push_back(message.Caption);
    return 0;
  }
  void LogProcess(const std::string&) override {}
  // The choice goes back through the reference, while the returned true says that a choice was
  // made.
  bool SelectConnection(bool& briefcase) override {
    briefcase = true;
    return true;
  }
  // One flag is set per entry of the size list, so the road takes every database the client
  // offers, here both Alpha and Beta.
  bool ChooseDatabases(const TRVDatabaseSizeList& sizes, std::vector<bool>& checked, bool& withPictures) override {
    checked.assign(static_cast<std::size_t>(sizes.Count()), true);
    withPictures = false;
    return true;
  }
  void ShowErrors(const std::string&, const std::string&, const std::vector<std::string>&,
                  const std::vector<std::string>&) override {
    Messages.push_back("errors");
  }
  void BeginProgress(const std::string&) override {}
  void Progress(const std::string&, int, int) override {}
  bool ContinueFlag() override { return true; }
  void EndProgress() override {}
  void BackupCurrentDatabase() override {}
  std::vector<std::string> Messages;
};

// The members depend on their order: the port comes from the server, the briefcase port refers to
// that port, and dirs refers to the server's client preferences. The trace capture stands first,
// so it drops trace text while the others are built and also while they are destroyed.
struct TSetup {
  TTraceCapture quiet{[](std::string_view) {}};
  test::TMasterSheetLoader loader{{"Carton"}};
  test::TEngineServer server;
  std::unique_ptr<TRVClientPort> port = server.LoggedOnPort("boss", "pw2");
  TClientBriefcasePort briefcase{*port};
  const TRVDirs& dirs = server.ClientPrefs.Dirs;
  std::string pristine = server.ClientRoot() + "pristine/Alpha.RV5";

  TSetup() {
    if (port->CreateDatabase("Beta") != RESULT_OK) bench::BenchFail("Beta was not created");
    // Alpha comes last because the later save of the changed products selects no database and
    // writes to whichever is current.
    for (const char* name : {"Beta", "Alpha"}) {
      if (port->ChangeDatabase(name) != RESULT_OK) bench::BenchFail("no database");
      Save(0, kProducts, "Home box");
    }
    // Only Alpha is checked out here, as the return benchmarks need no other briefcase. The
    // callbacks ignore what they are told and always agree to go on.
    const TDownloadRun run = DownloadBriefcases(briefcase, {"Alpha"}, false, [](auto&&...) {}, [] { return true; });
    if (!run.Succeeded()) bench::BenchFail("the download failed");
    {
      // The road's edits: their edit versions lie past every version the
      // check-out saw, as the engine's own saves on the road would.
      db::Database copy(Folder());
      copy.Open();
      // The bound is exclusive: with kChanged at 500 it is "BC000500", which picks products 0 to
      // 499, the same ones that are saved again at home below. The revision value 46100 is also
      // later than the 46000.5 that Save writes.
      copy.Execute("UPDATE Master_General SET Carton = 'Road box', stdEditVersion = stdEditVersion + 1000000, "
                   "stdLastRevised = 46100, stdLastAuthor = 'ROAD' WHERE ModelNumber < ?",
                   {db::Value::Text(Model(kChanged))}, {"Master_General"});
      // The database is closed before its folder is moved away further down.
      copy.Close();
    }
    // The home copy changes after the check-out, so each of these 500 products now differs on both
    // sides, "Road box" against "New home box", and counts as a conflict.
    Save(0, kChanged, "New home box");
    fs::create_directories(fs::path(pristine).parent_path());
    // The folder is moved, not copied, so no Alpha briefcase is in place until PutBack runs. The
    // parent folder must exist first, since a rename does not create it.
    fs::rename(Folder(), pristine);
  }

  std::string Folder() const { return dirs.DatabaseDir() + "Alpha.RV5"; }

  // Products first .. first + count - 1 of the current database saved.
  void Save(int first, int count, const std::string& carton) {
    TRVProductDataGrid grid;
    grid.BeginUpdate();
    grid.AddColumn("Master_General", "stdProductName", dtString);
    grid.AddColumn("Master_General", "Carton", dtString);
    grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
    grid.EndUpdate();
    // The positions are looked up once, after the columns are in place, and serve for all rows.
    const int name = grid.IndexOfColumn("*", "stdProductName"), box = grid.IndexOfColumn("*", "Carton"),
              revised = grid.IndexOfColumn("*", "stdLastRevised");
    grid.BeginUpdate();
    for (int i = first; i < first + count; ++i) {
      const int row = grid.AddKeyRow(Model(i), "", false);
      grid.SetCell(name, row, "Product " + std::to_string(i));
      grid.SetCell(box, row, carton);
      grid.SetCell(revised, row, "46000.5");
    }
    grid.EndUpdate();
    if (port->SetProducts(true, grid, 0, 1) != RESULT_OK) bench::BenchFail("the save failed");
  }

  // The briefcase copy back in place, as the road left it.
  void PutBack() {
    // The old folder has to go first: a recursive copy without an overwrite option fails on files
    // that already exist, and files left by the previous return would otherwise stay. The pristine
    // folder is only read, so it serves every iteration.
    fs::remove_all(Folder());
    fs::copy(pristine, Folder(), fs::copy_options::recursive);
  }

  void RemoveRoad() {
    for (const char* name : {"Alpha", "Beta"}) RemoveBriefcase(dirs, name);
  }
};

// The static is built on the first call and then shared, so changes a benchmark makes on the
// server stay for the ones after it.
TSetup& Setup() {
  static TSetup setup;
  return setup;
}

void BM_Return(benchmark::State& state) {
  TSetup& s = Setup();
  for (auto _ : state) {
    state.PauseTiming();
    s.PutBack();
    state.ResumeTiming();
    TQuietCompareHost host;
    // A comparison that ends early or finds another number of conflicts would give a time for
    // different work, so it is reported as an error instead.
    if (!RunBriefcaseComparison(host, s.briefcase, s.dirs, kTitle) || host.Resolved != kChanged) {
      const std::string why = host.Messages.empty() ? "" : ", " + host.Messages[0] + ": " + host.Texts[0];
      state.SkipWithError(("the return resolved " + std::to_string(host.Resolved) + " conflicts" + why).c_str());
      break;
    }
  }
}

void BM_ReturnRequests(benchmark::State& state) {
  TSetup& s = Setup();
  for (auto _ : state) {
    state.PauseTiming();
    s.PutBack();
    state.ResumeTiming();
    TRVProductList conflicts, upload;
    TRVFileList differing, missing;
    TRVQuoteInfoList sheets;
    TRVClientPort::TSyncLists lists;
    // The struct only points at the local lists, which therefore have to live until SyncExecute
    // has used what SyncPrepare filled in.
    lists.Conflicts = &conflicts;
    lists.BriefcaseOnly = &upload;
    lists.PicturesDiffering = &differing;
    lists.PicturesMissing = &missing;
    // The token starts as the briefcase folder, and the same variable goes into both calls, so
    // whatever SyncPrepare leaves in it reaches SyncExecute.
    std::string token = s.Folder();
    fs::create_directories(s.dirs.GetBackupsDir());
    const int prepared = s.port->SyncPrepare(token, lists, s.dirs.GetBackupsDir() + "bench_SYNC.rvz");
    // Adding the conflicts to the products found only in the briefcase gives the same decision as
    // TQuietCompareHost: every local version is sent up.
    for (int i = 0; i < conflicts.Count(); ++i) upload.AddCopy(*conflicts.GetItem(i));
    if (prepared != RESULT_OK || conflicts.Count() != kChanged ||
        s.port->SyncExecute(token, upload, differing, sheets) != RESULT_OK) {
      state.SkipWithError(("the requests answered " + std::to_string(prepared) + " with " +
                           std::to_string(conflicts.Count()) + " conflicts")
                              .c_str());
      break;
    }
  }
}

void BM_Road(benchmark::State& state) {
  TSetup& s = Setup();
  TRVUserDef user;
  user.Name = "boss";
  for (auto _ : state) {
    state.PauseTiming();
    s.RemoveRoad();
    state.ResumeTiming();
    TQuietExitHost host;
    const TExitContext context{.Port = &s.briefcase, .Dirs = &s.dirs, .User = &user, .Title = kTitle};
    // The outcome alone does not show what was taken. Beta is checked because the setup never
    // downloads it, so its folder can only come from this run.
    if (GoOnTheRoad(host, context) != TExitOutcome::Close || !fs::exists(s.dirs.DatabaseDir() + "Beta.RV5")) {
      state.SkipWithError("the road did not take both databases");
      break;
    }
  }
  // The last iteration's briefcases are removed too, so none are left for the benchmark that
  // follows.
  s.RemoveRoad();
}

void BM_RoadRequests(benchmark::State& state) {
  TSetup& s = Setup();
  for (auto _ : state) {
    state.PauseTiming();
    s.RemoveRoad();
    state.ResumeTiming();
    for (const char* name : {"Alpha", "Beta"}) s.briefcase.DownloadDatabase(name, false);
  }
  s.RemoveRoad();
}

void Options(benchmark::internal::Benchmark* b) { bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)); }

// Wall time is measured because waiting for the server's answers costs the calling thread hardly
// any CPU time.
BENCHMARK(BM_Return)->UseRealTime()->Apply(Options);
BENCHMARK(BM_ReturnRequests)->UseRealTime()->Apply(Options);
BENCHMARK(BM_Road)->UseRealTime()->Apply(Options);
BENCHMARK(BM_RoadRequests)->UseRealTime()->Apply(Options);

}  // namespace
}  // namespace rv

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunInterleavedMedians(
      argc, argv, [] { rv::Setup(); },
      [](const TGoalReporter& reporter) {
        // With a bound of 1.5, a return of 300 ms just passes against requests of 200 ms.
        PrintTimeGoal(reporter, "briefcase-return-vs-requests", "BM_Return", "BM_ReturnRequests",
                      TGoalBound::kAtMost, 1.5);
        PrintTimeGoal(reporter, "briefcase-download-vs-requests", "BM_Road", "BM_RoadRequests", TGoalBound::kAtMost,
                      1.2);
      });
}
