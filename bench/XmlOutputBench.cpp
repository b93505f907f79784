// bench-deps: output_export
// Loading a 50 MB CSV file into a TCSVGrid (the XML output's code lists),
// against reading the same file with std::getline and splitting each line
// at its commas, in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "output/export/CSVUtils.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

namespace {

using namespace rv;

constexpr std::size_t kCsvBytes = 50u << 20;

// A product list of 8 columns, a quoted field with a comma in every row.
const std::string& CsvFile() {
  static const std::string name = [] {
    char folder[] = "/tmp/rvbenchcsvXXXXXX";
    if (!::mkdtemp(folder)) throw std::runtime_error("cannot make a temporary folder");
    const std::string file = std::string(folder) + "/products.csv";
    std::string text = "ModelNumber,DashCode,Description,Material,Length,Width,Height,Country\r\n";
    const char* words[] = {"steel", "kettle", "cordless", "quick", "boil", "1.7 l", "glass", "lid"};
    for (int i = 0; text.size() < kCsvBytes; ++i) {
      text += "MN" + std::to_string(100000 + i) + "," + std::to_string(i % 40) + ",\"";
      for (int w = 0; w < 6; ++w) text += std::string(words[(i * 7 + w * 3) % 8]) + (w == 2 ? ", " : " ");
      text += "\",Stainless steel," + std::to_string(10 + i % 17) + ".5," + std::to_string(8 + i % 5) + "," +
              std::to_string(20 + i % 9) + ".25,Germany\r\n";
    }
    WriteFileAtomic(file, text);
    return file;
  }();
  return name;
}

void BM_CSVGrid(benchmark::State& state) {
  for (auto _ : state) {
    TCSVGrid grid;
    grid.LoadFromFile(CsvFile());
    benchmark::DoNotOptimize(grid.RowCount());
  }
}

void BM_PlainSplit(benchmark::State& state) {
  for (auto _ : state) {
    std::ifstream in(CsvFile(), std::ios::binary);
    std::string line;
    std::vector<std::string> fields;
    std::size_t count = 0;
    while (std::getline(in, line)) {
      fields.clear();
      std::size_t start = 0;
      for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        fields.emplace_back(line, start, comma - start);
      fields.emplace_back(line, start);
      count += fields.size();
    }
    benchmark::DoNotOptimize(count);
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("min", rv::bench::Fastest)
      ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_CSVGrid)->Apply(Setup);
BENCHMARK(BM_PlainSplit)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  CsvFile();  // made before timing starts
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kFastest);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeGoal(reporter, "csv-grid-vs-plain-split", "BM_CSVGrid", "BM_PlainSplit", TGoalBound::kAtMost, 2);
  std::remove(CsvFile().c_str());
  ::rmdir(CsvFile().substr(0, CsvFile().rfind('/')).c_str());
  benchmark::Shutdown();
  return 0;
}
