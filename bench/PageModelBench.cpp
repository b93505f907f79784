// bench-deps: pagemodel OpenSSL::Crypto
// Ascii85 encoding of picture bytes (PDF inline images) against OpenSSL's
// base64 encoding of the same bytes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <string>

#include "bench/BenchGoals.h"
#include "core/pagemodel/Ascii85.h"

namespace {

constexpr std::size_t kPictureBytes = 50u * 1024u * 1024u;

// Bytes shaped like an uncompressed picture: smooth gradients with noise,
// rows of blank background (zero groups) in between.
const std::string& PictureBytes() {
  static const std::string bytes = [] {
    std::string b(kPictureBytes, '\0');
    std::mt19937 random(42);
    const std::size_t row = 3 * 1200;
    for (std::size_t i = 0; i < b.size(); ++i) {
      std::size_t y = i / row;
      if (y % 7 == 0) continue;  // blank background row
      b[i] = static_cast<char>(((i % row) / 12 + y + (random() & 7)) & 0xFF);
    }
    return b;
  }();
  return bytes;
}

void BM_Ascii85(benchmark::State& state) {
  const std::string& data = PictureBytes();
  for (auto _ : state) {
    std::string text = rv::Ascii85Encode(data.data(), data.size(), 80);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_OpenSSLBase64(benchmark::State& state) {
  const std::string& data = PictureBytes();
  for (auto _ : state) {
    std::string text(4 * ((data.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                            reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<int>(data.size()));
    text.resize(static_cast<std::size_t>(n));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// Five iterations a run, five runs interleaved; the goal compares medians.
void Repeat(benchmark::internal::Benchmark* b) {
  rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)->Iterations(5));
}

BENCHMARK(BM_Ascii85)->UseRealTime()->Apply(Repeat);
BENCHMARK(BM_OpenSSLBase64)->UseRealTime()->Apply(Repeat);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  PictureBytes();  // built before timing
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintTimeGoal(reporter, "ascii85-vs-base64", "BM_Ascii85", "BM_OpenSSLBase64", TGoalBound::kAtMost, 2);
  return 0;
}
