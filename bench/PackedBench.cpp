// bench-deps: core_base
// Packing and unpacking one million packed numbers and one million packed
// strings, against a plain LEB128 varint coder of the same words and
// lengths in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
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
  // One buffer for every run, grown before timing, as the peer's is.
  rv::TMemoryStream s;
  s.Bytes().reserve(d.packedNumbers.size());
  for (auto _ : state) {
    s.Clear();
    for (const auto& [n, v] : d.numbers) rv::WritePackedFloat(s, rv::PackFloat(n, v));
    benchmark::DoNotOptimize(s.Bytes().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d.packedNumbers.size()));
}

// Decoded values go to a result vector made and touched before timing, the
// same for both sides (a sum would chain every decode to the one before).
std::vector<double>& NumberResults() {
  static std::vector<double> out(kCount, 1.0);
  return out;
}

std::vector<std::string>& StringResults() {
  static std::vector<std::string> out = Data().strings;
  return out;
}

void BM_UnpackNumbers(benchmark::State& state) {
  const auto& d = Data();
  rv::TMemoryStream s(d.packedNumbers);
  std::vector<double>& out = NumberResults();
  for (auto _ : state) {
    s.SetPosition(0);
    for (int i = 0; i < kCount; ++i) out[i] = rv::UnpackFloat(rv::ReadPackedFloat(s));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d.packedNumbers.size()));
}

void BM_PackStrings(benchmark::State& state) {
  const auto& d = Data();
  rv::TMemoryStream s;
  s.Bytes().reserve(d.packedStrings.size());
  for (auto _ : state) {
    s.Clear();
    for (const auto& str : d.strings) rv::Norv_WritePackedStr(str, s);
    benchmark::DoNotOptimize(s.Bytes().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d.packedStrings.size()));
}

void BM_UnpackStrings(benchmark::State& state) {
  const auto& d = Data();
  rv::TMemoryStream s(d.packedStrings);
  std::vector<std::string>& out = StringResults();
  for (auto _ : state) {
    s.SetPosition(0);
    for (int i = 0; i < kCount; ++i) out[i] = rv::Norv_ReadPackedStr(s);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d.packedStrings.size()));
}

// ---- The peer: a plain LEB128 varint coder --------------------------------------
// Seven bits a byte, least significant first, bit 7 set on every byte but
// the last: the nearest real format.  It codes the packed numbers' own
// words (sign, decimals and magnitude) and the strings' lengths, writing
// into and reading from a contiguous buffer.

inline char* PutVarint(char* out, std::uint32_t v) {
  while (v >= 0x80) {
    *out++ = static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  *out++ = static_cast<char>(v);
  return out;
}

// Refuses a sixth byte and a read beyond the buffer, as the packed reader
// refuses its bad inputs.
inline std::uint32_t GetVarint(const char*& in, const char* end) {
  std::uint32_t v = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (in == end) throw std::runtime_error("varint: the buffer ended early");
    const auto b = static_cast<std::uint8_t>(*in++);
    v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
  }
  throw std::runtime_error("varint: no last byte in five");
}

// The word a packed number carries, as the packer forms it.
std::uint32_t Word(int decimals, double value) {
  const rv::TRVPackedFloat p = rv::PackFloat(decimals, value);
  std::uint32_t w = 0;
  for (int k = 0; k < p.ByteCount; ++k) w |= static_cast<std::uint32_t>(p.Bytes[k] & 0x7F) << (7 * k);
  return w;
}

const std::vector<std::uint32_t>& Words() {
  static const std::vector<std::uint32_t> words = [] {
    std::vector<std::uint32_t> w;
    for (const auto& [n, v] : Data().numbers) w.push_back(Word(n, v));
    return w;
  }();
  return words;
}

const std::string& VarintNumbers() {
  static const std::string bytes = [] {
    std::string b(Words().size() * 5, '\0');
    char* end = b.data();
    for (std::uint32_t w : Words()) end = PutVarint(end, w);
    b.resize(static_cast<std::size_t>(end - b.data()));
    return b;
  }();
  return bytes;
}

const std::string& VarintStrings() {
  static const std::string bytes = [] {
    std::string b;
    for (const auto& s : Data().strings) {
      char len[5];
      b.append(len, PutVarint(len, static_cast<std::uint32_t>(s.size())));
      b += s;
    }
    return b;
  }();
  return bytes;
}

void BM_VarintPackNumbers(benchmark::State& state) {
  const auto& words = Words();
  std::string out;
  out.reserve(VarintNumbers().size());
  for (auto _ : state) {
    out.clear();
    for (std::uint32_t w : words) {
      char bytes[5];
      out.append(bytes, PutVarint(bytes, w));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(VarintNumbers().size()));
}

void BM_VarintUnpackNumbers(benchmark::State& state) {
  const std::string& bytes = VarintNumbers();
  std::vector<double>& out = NumberResults();
  for (auto _ : state) {
    const char* in = bytes.data();
    const char* end = in + bytes.size();
    for (int i = 0; i < kCount; ++i) {
      const std::uint32_t w = GetVarint(in, end);
      double v = static_cast<double>(w >> 3);
      if (w & 4) v = -v;
      out[i] = v;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_VarintPackStrings(benchmark::State& state) {
  const auto& d = Data();
  std::string out;
  out.reserve(VarintStrings().size());
  for (auto _ : state) {
    out.clear();
    for (const auto& str : d.strings) {
      char len[5];
      out.append(len, PutVarint(len, static_cast<std::uint32_t>(str.size())));
      out += str;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(VarintStrings().size()));
}

void BM_VarintUnpackStrings(benchmark::State& state) {
  const std::string& bytes = VarintStrings();
  std::vector<std::string>& out = StringResults();
  for (auto _ : state) {
    const char* in = bytes.data();
    const char* end = in + bytes.size();
    for (int i = 0; i < kCount; ++i) {
      const std::uint32_t len = GetVarint(in, end);
      if (len > static_cast<std::size_t>(end - in)) throw std::runtime_error("varint: length beyond the buffer");
      out[i] = std::string(in, len);  // a new string, as the packed reader returns
      in += len;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void Setup(benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)); }

BENCHMARK(BM_PackNumbers)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_VarintPackNumbers)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_UnpackNumbers)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_VarintUnpackNumbers)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_PackStrings)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_VarintPackStrings)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_UnpackStrings)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_VarintUnpackStrings)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  // Inputs, peers' buffers and result vectors are made and touched before
  // timing starts.
  Data();
  VarintNumbers();
  VarintStrings();
  NumberResults();
  StringResults();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The ratio is the varint coder's time over ours for the same items: the
  // share of a plain varint's speed that the packed form reaches.
  const auto goal = [&](const char* name, const char* ours, const char* peer) {
    PrintTimeGoal(reporter, name, ours, peer, TGoalBound::kAtLeast, 0.5);
  };
  goal("pack-numbers-vs-varint", "BM_PackNumbers", "BM_VarintPackNumbers");
  goal("unpack-numbers-vs-varint", "BM_UnpackNumbers", "BM_VarintUnpackNumbers");
  goal("pack-strings-vs-varint", "BM_PackStrings", "BM_VarintPackStrings");
  goal("unpack-strings-vs-varint", "BM_UnpackStrings", "BM_VarintUnpackStrings");
  benchmark::Shutdown();
  return 0;
}
