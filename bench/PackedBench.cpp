// bench-deps: core_base
// Packing and unpacking one million packed numbers and one million packed
// strings, against a plain memcpy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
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

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv)) return 1;
  Data();  // built before timing starts
  TGoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The ratio is memcpy's time over the encoding's time for the same bytes:
  // the share of memcpy's speed that packing or unpacking reaches.
  // Numbers are 1 to 5 bytes each, so their bytes move far slower than a
  // block copy; the targets are floors that catch a slower encoder.
  PrintTimeGoal(reporter, "pack-numbers-vs-memcpy", "BM_PackNumbers", "BM_MemcpyNumbers", TGoalBound::kAtLeast, 0.001, 4);
  PrintTimeGoal(reporter, "unpack-numbers-vs-memcpy", "BM_UnpackNumbers", "BM_MemcpyNumbers", TGoalBound::kAtLeast, 0.001, 4);
  PrintTimeGoal(reporter, "pack-strings-vs-memcpy", "BM_PackStrings", "BM_MemcpyStrings", TGoalBound::kAtLeast, 0.015, 4);
  PrintTimeGoal(reporter, "unpack-strings-vs-memcpy", "BM_UnpackStrings", "BM_MemcpyStrings", TGoalBound::kAtLeast, 0.015, 4);
  benchmark::Shutdown();
  return 0;
}
