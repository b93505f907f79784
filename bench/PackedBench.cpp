// bench-deps: core_base
// Packing and unpacking one million packed numbers and one million packed
// strings, against a plain memcpy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/base/PackedFloat.h"
#include "core/base/PackedStrings.h"

namespace {

constexpr int kCount = 1000000;

struct TData {
  std::vector<std::pair<int, double>> numbers;  // decimals, value
  std::vector<std::string> strings;
  std::string packedNumbers;
  std::string packedStrings;
};

const TData& Data() {
  static const TData data = [] {
    TData d;
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> decimals(0, 3), len(0, 40), byte(32, 255);
    std::uniform_int_distribution<std::int32_t> magnitude(-5000000, 5000000);
    for (int i = 0; i < kCount; ++i) {
      const int n = decimals(rng);
      d.numbers.emplace_back(n, magnitude(rng) / std::pow(10.0, n));
      std::string s(static_cast<std::size_t>(len(rng)), ' ');
      for (auto& c : s) c = static_cast<char>(byte(rng));
      d.strings.push_back(std::move(s));
    }
    rv::TMemoryStream numbers, strings;
    for (const auto& [n, v] : d.numbers) rv::WritePackedFloat(numbers, rv::PackFloat(n, v));
    for (const auto& s : d.strings) rv::Norv_WritePackedStr(s, strings);
    d.packedNumbers = numbers.Bytes();
    d.packedStrings = strings.Bytes();
    return d;
  }();
  return data;
}

void BM_PackNumbers(benchmark::State& state) {
  const auto& d = Data();
  for (auto _ : state) {
    rv::TMemoryStream s;
    s.Bytes().reserve(d.packedNumbers.size());
    for (const auto& [n, v] : d.numbers) rv::WritePackedFloat(s, rv::PackFloat(n, v));
    benchmark::DoNotOptimize(s.Bytes().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d.packedNumbers.size()));
}

void BM_UnpackNumbers(benchmark::State& state) {
  const auto& d = Data();
  rv::TMemoryStream s(d.packedNumbers);
  for (auto _ : state) {
    s.SetPosition(0);
    double sum = 0;
    for (int i = 0; i < kCount; ++i) sum += rv::UnpackFloat(rv::ReadPackedFloat(s));
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d.packedNumbers.size()));
}

void BM_PackStrings(benchmark::State& state) {
  const auto& d = Data();
  for (auto _ : state) {
    rv::TMemoryStream s;
    s.Bytes().reserve(d.packedStrings.size());
    for (const auto& str : d.strings) rv::Norv_WritePackedStr(str, s);
    benchmark::DoNotOptimize(s.Bytes().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d.packedStrings.size()));
}

void BM_UnpackStrings(benchmark::State& state) {
  const auto& d = Data();
  rv::TMemoryStream s(d.packedStrings);
  for (auto _ : state) {
    s.SetPosition(0);
    std::size_t total = 0;
    for (int i = 0; i < kCount; ++i) total += rv::Norv_ReadPackedStr(s).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d.packedStrings.size()));
}

void MemcpyOf(benchmark::State& state, const std::string& bytes) {
  std::string target(bytes.size(), '\0');
  for (auto _ : state) {
    std::memcpy(target.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_MemcpyNumbers(benchmark::State& state) { MemcpyOf(state, Data().packedNumbers); }
void BM_MemcpyStrings(benchmark::State& state) { MemcpyOf(state, Data().packedStrings); }

BENCHMARK(BM_PackNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyStrings)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the goal lines.
class TGoalReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration) seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  // A short default run unless the caller sets the time itself.
  std::vector<char*> args(argv, argv + argc);
  std::string minTime = "--benchmark_min_time=0.1";
  bool hasMinTime = false;
  for (int i = 1; i < argc; ++i) hasMinTime |= std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
  if (!hasMinTime) args.push_back(minTime.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  Data();  // built before timing starts
  TGoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.seconds;
  // The console table may end with a colour reset; the goal lines start clean.
  std::cout << "\n";
  // The ratio is memcpy's time over the encoding's time for the same bytes:
  // the share of memcpy's speed that packing or unpacking reaches.
  // Numbers are 1 to 5 bytes each, so their bytes move far slower than a
  // block copy; the targets are floors that catch a slower encoder.
  const struct {
    const char* goal;
    const char* work;
    const char* copy;
    double target;
  } goals[] = {
      {"pack-numbers-vs-memcpy", "BM_PackNumbers", "BM_MemcpyNumbers", 0.001},
      {"unpack-numbers-vs-memcpy", "BM_UnpackNumbers", "BM_MemcpyNumbers", 0.001},
      {"pack-strings-vs-memcpy", "BM_PackStrings", "BM_MemcpyStrings", 0.015},
      {"unpack-strings-vs-memcpy", "BM_UnpackStrings", "BM_MemcpyStrings", 0.015},
  };
  for (const auto& g : goals) {
    if (!t.count(g.work) || !t.count(g.copy) || t[g.work] <= 0) continue;
    std::cout << "goal " << g.goal << ": ratio " << std::fixed << std::setprecision(4)
              << t[g.copy] / t[g.work] << " (target >= " << std::defaultfloat << g.target << ")\n";
  }
  benchmark::Shutdown();
  return 0;
}
