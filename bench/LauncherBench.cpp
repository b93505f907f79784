// bench-deps: launch_core bench_fixtures
// The client launcher's refresh of the programs folder on a start where
// nothing is newer (the usual start): 500 stamped libraries in staging, the
// same versions installed.  Each start reads two version stamps per file;
// the yardstick is a plain walk of the same staging folder that stats each
// staged file and its installed copy, the least any refresh by file times
// would do.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "launchers/launch_core/ProgramRefresh.h"

namespace {
namespace fs = std::filesystem;
using namespace rv;

constexpr int kLibraries = 500;

struct TFolders {
  std::string Work, Staging, Programs;
};

// A small ELF library with a version stamp, copied under 500 names into
// both folders.
const TFolders& Folders() {
  static const TFolders folders = [] {
    TFolders f;
    f.Work = bench::MakeBenchFolder("rv-launcher-bench-", bench::TBenchDisk::kMemory);
    f.Staging = f.Work + "/staging/";
    f.Programs = f.Work + "/Programs/";
    fs::create_directories(f.Staging);
    fs::create_directories(f.Programs);
    const std::string model = f.Work + "/libmodel.so", stamp = f.Work + "/stamp.bin";
    std::FILE* out = std::fopen(stamp.c_str(), "wb");
    if (!out) bench::BenchFail("cannot write " + stamp);
    const unsigned char bytes[16] = {'R', 'V', 'F', 'V', 'E', 'R', 'S', 0, 1, 0, 2, 0, 3, 0, 4, 0};
    std::fwrite(bytes, 1, sizeof bytes, out);
    std::fclose(out);
    fs::copy_file("/usr/bin/true", model);
    const std::string command = "objcopy --add-section rv_version='" + stamp + "' '" + model + "'";
    if (std::system(command.c_str()) != 0 || GetExeVersion(model) == 0) bench::BenchFail("cannot stamp " + model);
    for (int i = 0; i < kLibraries; ++i) {
      const std::string name = "libbench" + std::to_string(i) + ".so";
      fs::copy_file(model, f.Staging + name);
      fs::copy_file(model, f.Programs + name);
    }
    return f;
  }();
  return folders;
}

void BM_RefreshNothingNewer(benchmark::State& state) {
  const TFolders& f = Folders();
  const TStagedFileCheck check("");
  for (auto _ : state) RefreshProgramsFolder(f.Programs, f.Staging, check);
  if (fs::exists(f.Staging + "files.xml")) state.SkipWithError("staging changed");
}

void BM_StatWalk(benchmark::State& state) {
  const TFolders& f = Folders();
  for (auto _ : state) {
    std::size_t sizes = 0;
    for (const auto& entry : fs::directory_iterator(f.Staging)) {
      struct stat staged {}, installed {};
      const std::string name = entry.path().filename().string();
      if (::stat((f.Staging + name).c_str(), &staged) == 0 && ::stat((f.Programs + name).c_str(), &installed) == 0)
        sizes += static_cast<std::size_t>(staged.st_mtime > installed.st_mtime);
    }
    benchmark::DoNotOptimize(sizes);
  }
}

BENCHMARK(BM_RefreshNothingNewer)->Apply([](auto* b) { bench::MedianOfRuns(b); });
BENCHMARK(BM_StatWalk)->Apply([](auto* b) { bench::MedianOfRuns(b); });

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  Folders();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeGoal(reporter, "launcher-refresh-vs-stat-walk", "BM_RefreshNothingNewer", "BM_StatWalk",
                TGoalBound::kAtMost, 3);
  std::error_code ec;
  fs::remove_all(Folders().Work, ec);
  benchmark::Shutdown();
  return 0;
}
