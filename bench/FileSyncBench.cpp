// bench-deps: clientport engine_core engine_system engine_users engine_protocol core_data core_settings
// FileSync when nothing is to be moved, over 1,000, 3,000 and 10,000 system
// files that the client and the real engine behind a loopback server hold
// alike, against what it cannot do without in the same run: the local
// list (GetLocalRVSystemFiles) and one 1047 round trip for the server's.
// The sync's own work (the comparison, the exclusion list) should add
// little, and its time per file should not grow with the folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/BenchGoals.h"
#include "core/data/SystemFileList.h"
#include "engine/clientport/tests/EngineServer.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

const int kSizes[] = {1000, 3000, 10000};

// One engine server and its client; per size a set of news files, the same
// on both sides with the same times (so their versions match), kept in a
// folder of its own and renamed into place as the News folder when its
// benchmark runs.
struct TSetup {
  TTraceCapture quiet{[](std::string_view) {}};
  test::TEngineServer server;
  std::unique_ptr<TRVClientPort> port;
  int current = 0;

  TSetup() {
    const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string& system : {server.ServerSystem(), server.ClientSystem()}) {
      std::filesystem::remove_all(system + "News");
      for (int n : kSizes) std::filesystem::create_directories(Set(system, n));
      for (int n : kSizes)
        for (int i = 0; i < n; ++i) {
          // Plain writes: the setup needs no durability, and 28,000 synced
          // replacements would take minutes.
          const std::string file = Set(system, n) + "/item" + std::to_string(i) + ".htm";
          std::ofstream(file) << "news " << i;
          std::filesystem::last_write_time(file, stamp);
        }
    }
    std::filesystem::copy_file(server.ServerSystem() + "Forms/RVMaster.rvx", server.ClientSystem() + "Forms/RVMaster.rvx");
    for (const std::string& system : {server.ServerSystem(), server.ClientSystem()})
      std::filesystem::last_write_time(system + "Forms/RVMaster.rvx", stamp);
    port = server.LoggedOnPort("boss", "pw2");
  }
  static std::string Set(const std::string& system, int n) { return system + "NewsSet" + std::to_string(n); }
  TRVClientPort& Select(int n) {
    for (const std::string& system : {server.ServerSystem(), server.ClientSystem()}) {
      if (current) std::filesystem::rename(system + "News", Set(system, current));
      std::filesystem::rename(Set(system, n), system + "News");
    }
    current = n;
    return *port;
  }
};

TSetup& Setup() {
  static TSetup setup;
  return setup;
}

void BM_FileSyncIdle(benchmark::State& state) {
  TRVClientPort& port = Setup().Select(static_cast<int>(state.range(0)));
  int moved = 0;
  for (auto _ : state) {
    std::vector<std::string> downloaded;
    port.FileSync(true, &downloaded, [&](int, int, bool&, const std::string&) { ++moved; }, {});
    moved += static_cast<int>(downloaded.size());
  }
  if (moved) state.SkipWithError("files were moved: the two sides differ");
}

void BM_ListAndVersionRequest(benchmark::State& state) {
  TRVClientPort& port = Setup().Select(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::string> local, remote;
    GetLocalRVSystemFiles(local, ~std::uint64_t{0}, Setup().server.ClientSystem());
    port.RetrieveSystemVersionList(remote);
    benchmark::DoNotOptimize(local.size() + remote.size());
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : kSizes) b->Arg(n);
  rv::bench::MedianOfRuns(b->UseRealTime());
}

BENCHMARK(BM_FileSyncIdle)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(Sizes);
BENCHMARK(BM_ListAndVersionRequest)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(Sizes);

}  // namespace
}  // namespace rv

int main(int argc, char** argv) {
  using namespace rv;
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  Setup();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto seconds = [&](const char* bench, int n) {
    return reporter.Seconds(std::string(bench) + "/" + std::to_string(n) + "/real_time");
  };
  double worst = 0;
  bool all = true;
  for (int n : kSizes) {
    const double sync = seconds("BM_FileSyncIdle", n), list = seconds("BM_ListAndVersionRequest", n);
    all = all && sync > 0 && list > 0;
    if (sync > 0 && list > 0) worst = std::max(worst, sync / list);
  }
  if (all) PrintRatioGoal("filesync-idle-vs-list", worst, TGoalBound::kAtMost, 1.5);
  const double small = seconds("BM_FileSyncIdle", 1000), large = seconds("BM_FileSyncIdle", 10000);
  if (small > 0 && large > 0)
    PrintRatioGoal("filesync-per-file-10k-vs-1k", (large / 10000) / (small / 1000), TGoalBound::kAtMost, 1.3);
  benchmark::Shutdown();
  return 0;
}
