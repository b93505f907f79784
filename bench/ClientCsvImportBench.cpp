// bench-deps: client_core output_export
// The CSV import at scale against reading the same file alone, in one run:
// 50,000 lines imported through a script that sets each field with one
// assignment (an address pass, then one product pass), against the RFC 4180
// reader splitting every record of the file.  Goal: at most five times as
// long.  The import at 10,000 and 200,000 lines shows the time growing with
// the lines, not with their square.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "bench/BenchGoals.h"
#include "client/CSVImporter.h"
#include "output/export/CSVUtils.h"

namespace {

constexpr char kScript[] =
    "Sub Data\n"
    "  SetRVData \"ModelNumber\", CSVData(\"Model\")\n"
    "  SetRVData \"Master_General.stdProductName\", CSVData(\"Name\")\n"
    "  SetRVData \"Master_General.Price\", CSVData(\"Price\")\n"
    "  SetRVData \"Master_General.Weight\", CSVData(\"Weight\")\n"
    "  SetRVData \"Master_General.Description\", CSVData(\"Description\")\n"
    "End Sub\n"
    "Sub Addresses\n"
    "  SetAddress VendorLC, \"CompanyName\", CSVData(\"Vendor\")\n"
    "  SetAddress VendorLC, \"CompanyCity\", CSVData(\"City\")\n"
    "End Sub\n";

// The file of that many lines, written once per size.
const std::string& CsvFile(int lines) {
  static std::map<int, std::string> files;
  auto [it, made] = files.try_emplace(lines);
  if (made) {
    it->second = (std::filesystem::temp_directory_path() / ("rv_bench_csv_" + std::to_string(lines) + ".csv")).string();
    std::ofstream out(it->second, std::ios::binary);
    out << "Model,Name,Price,Weight,Description,Vendor,City\r\n";
    for (int i = 0; i < lines; ++i)
      out << "M" << i << ",Product " << i << "," << (i % 500) << ".95," << (i % 97) << ",\"Line one, with a comma\r\nline two\","
          << "Vendor " << (i % 300) << ",City " << (i % 7) << "\r\n";
  }
  return it->second;
}

void BM_CsvImport(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string& file = CsvFile(lines);
  for (auto _ : state) {
    rv::TCSVImporter importer;
    importer.SetScript(kScript);
    importer.Import(file, 1, rv::cfAddresses, -1);
    importer.Import(file, 1, rv::cfProducts, -1);
    if (importer.Grid().RowCount() != lines) state.SkipWithError("not every line became a product");
  }
  state.SetItemsProcessed(state.iterations() * lines);
}

void BM_CsvRead(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string& file = CsvFile(lines);
  for (auto _ : state) {
    long fields = 0;
    rv::TCSVLoader loader;
    loader.OnRow = [&](rv::TCSVLoader&, int, bool&, const std::vector<std::string>& row) { fields += row.size(); };
    loader.LoadFromFile(file);
    benchmark::DoNotOptimize(fields);
  }
  state.SetItemsProcessed(state.iterations() * lines);
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime();
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_CsvImport)->Arg(10000)->Arg(50000)->Arg(200000)->Apply(Setup);
BENCHMARK(BM_CsvRead)->Arg(50000)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunInterleavedMedians(argc, argv, [] {}, [](const TGoalReporter& reporter) {
    PrintTimeGoal(reporter, "csv-import-vs-read", "BM_CsvImport/50000", "BM_CsvRead/50000", TGoalBound::kAtMost, 5);
    // Per line, the largest file against the smallest: about 1 when linear.
    const double small = reporter.Seconds("BM_CsvImport/10000") / 10000;
    const double large = reporter.Seconds("BM_CsvImport/200000") / 200000;
    if (small > 0 && large > 0) PrintRatioGoal("csv-import-per-line-200k-vs-10k", large / small, TGoalBound::kAtMost, 2);
    for (int lines : {10000, 50000, 200000}) std::filesystem::remove(CsvFile(lines));
  });
}
