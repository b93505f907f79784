// bench-deps: plugin_updater core_data
// Stamping a disk tree for the update comparison (20,000 files in 100
// folders, one in ten a sheet whose header is read) against walking and
// stat-ing the same tree with std::filesystem in the same run.  The tree is
// made in /dev/shm when it exists, so the disk does not enter the ratio.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchGoals.h"
#include "core/data/QuoteInfo.h"
#include "platform/stream/Stream.h"
#include "plugins/update/engine/DiskStamp.h"
#include "plugins/update/engine/UpdateFile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 200;

std::string SheetBytes() {
  rv::TRVQuoteInfo info;
  info.Company = "Bench";
  info.Name = "Sheet";
  info.SetVersionMajor(3);
  info.SetVersionMinor(7);
  rv::TMemoryStream record;
  info.WriteToStream(record);
  const std::string body = record.DataString();
  std::string bytes = "RVFMRVFM" + std::string(12, '\0');
  const auto n = static_cast<std::uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(n >> (8 * i));
  return bytes + body;
}

const std::string& Tree() {
  static const std::string root = [] {
    const std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    const std::string dir = base + "/rv_update_bench_" + std::to_string(::getpid());
    const std::string sheet = SheetBytes();
    for (int f = 0; f < kFolders; ++f) {
      const std::string folder = dir + "/d" + std::to_string(f);
      fs::create_directories(folder);
      for (int i = 0; i < kFilesPerFolder; ++i) {
        const bool isSheet = i % 10 == 0;
        // Names are unique across the tree, as an install's are: a name
        // found twice is traced as a duplicate.
        std::ofstream(folder + "/f" + std::to_string(f) + "_" + std::to_string(i) + (isSheet ? ".rvx" : ".dat"),
                      std::ios::binary)
            << (isSheet ? sheet : std::string(100, 'x'));
      }
    }
    return dir;
  }();
  return root;
}

void BM_StampTree(benchmark::State& state) {
  for (auto _ : state) {
    rv::TRVUpdateFileList list;
    for (const std::string& name : rv::ListFilesBelow(Tree())) list.Add(rv::MakeDiskUpdateFile(name));
    benchmark::DoNotOptimize(list.Count());
  }
}

void BM_StatWalk(benchmark::State& state) {
  for (auto _ : state) {
    std::int64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Tree())) {
      struct stat st {};
      if (entry.is_regular_file() && ::stat(entry.path().c_str(), &st) == 0) total += st.st_mtime;
    }
    benchmark::DoNotOptimize(total);
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)->MinTime(0.2));
}

BENCHMARK(BM_StampTree)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_StatWalk)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  const std::string sample = Tree() + "/d0/f0_0.rvx";
  if (rv::DiskFileStamp(sample) != "00030007") {
    std::fprintf(stderr, "the sheet headers of the tree do not stamp\n");
    return 1;
  }
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("tree: %d files, one in ten a sheet\n", kFolders * kFilesPerFolder);
  PrintTimeGoal(reporter, "update-stamp-vs-stat-walk", "BM_StampTree", "BM_StatWalk", TGoalBound::kAtMost, 3);
  std::error_code ec;
  fs::remove_all(Tree(), ec);
  benchmark::Shutdown();
  return 0;
}
