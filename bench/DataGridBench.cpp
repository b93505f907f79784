// bench-deps: core_data core_base
// The product grid at 10k, 100k and 1M rows (keys in random order):
//   load    BeginUpdate, AddRow (ForceNew) per row, EndUpdate with AutoSort
//           on, against std::sort of the same keys (copied, then sorted);
//           freeing the grid and the keys is left out of both
//   stream  SaveToStream and LoadFromStream of the loaded grid, against a
//           memcpy of the same body bytes plus the deflate and inflate that
//           the block format requires for bodies of 16384 bytes and more,
//           through the same zlib wrapper the stream uses
//   xml     the product-grid XML of every row, against the same std::sort
// The goal lines compare the 100k runs (the product XML has no speed goal of
// its own beyond growing like n; its table line stands next to the sort's)
// and the growth of the time per row
// from 10k to the largest size (nothing may be quadratic).  --large adds the
// 1M-row runs to the short default run of 10k and 100k rows.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "core/base/Zlib.h"
#include "core/data/ProductDataGrid.h"
#include "platform/stream/Stream.h"

namespace {

constexpr int kFields = 8;

struct TRows {
  std::vector<std::vector<std::string>> values;  // model, dash, fields
  std::vector<std::string> keys;                 // model $1F dash
};

std::string RandomText(std::mt19937& rng, int length) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
  std::string s(length, ' ');
  for (auto& c : s) c = alphabet[pick(rng)];
  return s;
}

const TRows& Rows(int n) {
  static std::map<int, TRows> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  TRows& r = cache[n];
  std::mt19937 rng(7 + n);
  std::uniform_int_distribution<int> len(3, 12);
  for (int i = 0; i < n; ++i) {
    std::vector<std::string> v{RandomText(rng, 10), RandomText(rng, 2)};
    for (int f = 0; f < kFields; ++f) v.push_back(RandomText(rng, len(rng)));
    r.keys.push_back(v[0] + '\x1F' + v[1]);
    r.values.push_back(std::move(v));
  }
  return r;
}

// Hands memory freed by the previous run back before timing starts: glibc
// merges freed chunks at the next large allocation, and that work would be
// charged to whichever run comes next.
void Settle() { malloc_trim(0); }

// What a run freed is merged by the allocator at the next large request:
// one made outside timing does it there, for both sides alike.
void Consolidate() {
  void* block = std::malloc(std::size_t{4} << 20);
  benchmark::DoNotOptimize(block);
  std::free(block);
}

void AddColumns(rv::TRVProductDataGrid& g) {
  for (int f = 0; f < kFields; ++f) {
    const int col = g.AddColumn(f < 5 ? "Master_General" : "Master_Assortments", "Field" + std::to_string(f),
                                rv::dtString);
    g.GetColumn(col).TableKind = f < 5 ? 1 : 2;
  }
}

void Load(rv::TRVProductDataGrid& g, const TRows& rows) {
  g.BeginUpdate();
  g.GetRows().Reserve(rows.values.size());
  for (const auto& v : rows.values) g.AddRow(v, true);
  g.EndUpdate();
}

void BM_Load(benchmark::State& state) {
  const TRows& rows = Rows(static_cast<int>(state.range(0)));
  Settle();
  for (auto _ : state) {
    auto g = std::make_unique<rv::TRVProductDataGrid>();
    AddColumns(*g);
    Load(*g, rows);
    benchmark::DoNotOptimize(g->RowCount());
    // Freeing the rows is not loading them.
    state.PauseTiming();
    g.reset();
    Consolidate();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortKeys(benchmark::State& state) {
  const TRows& rows = Rows(static_cast<int>(state.range(0)));
  Settle();
  for (auto _ : state) {
    auto keys = std::make_unique<std::vector<std::string>>(rows.keys);
    std::sort(keys->begin(), keys->end());
    benchmark::DoNotOptimize(keys->data());
    state.PauseTiming();
    keys.reset();
    Consolidate();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

rv::TRVProductDataGrid& Loaded(int n) {
  static std::map<int, std::unique_ptr<rv::TRVProductDataGrid>> cache;
  auto& g = cache[n];
  if (!g) {
    g = std::make_unique<rv::TRVProductDataGrid>();
    AddColumns(*g);
    Load(*g, Rows(n));
  }
  return *g;
}

void BM_Stream(benchmark::State& state) {
  rv::TRVProductDataGrid& g = Loaded(static_cast<int>(state.range(0)));
  Settle();
  for (auto _ : state) {
    rv::TMemoryStream s;
    g.SaveToStream(s);
    s.SetPosition(0);
    rv::TRVProductDataGrid back;
    back.LoadFromStream(s);
    benchmark::DoNotOptimize(back.RowCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The body bytes the stream holds: the rows and their lengths make nearly
// all of it.
std::string BodyBytes(rv::TRVProductDataGrid& g) {
  std::string body;
  for (int r = 0; r < g.RowCount(); ++r) {
    const std::string& row = g.GetRows().RowRef(r);
    body += static_cast<char>(row.size() & 0xFF);
    body += static_cast<char>(row.size() >> 8);
    body += row;
  }
  return body;
}

void BM_CopyAndZlib(benchmark::State& state) {
  const std::string body = BodyBytes(Loaded(static_cast<int>(state.range(0))));
  std::string copy(body.size(), '\0');
  Settle();
  for (auto _ : state) {
    std::memcpy(copy.data(), body.data(), body.size());
    const std::string packed = rv::ZlibCompress(copy);
    const std::string back = rv::ZlibInflateExact(packed, static_cast<std::int64_t>(copy.size()));
    std::memcpy(copy.data(), back.data(), back.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Memcpy(benchmark::State& state) {
  const std::string body = BodyBytes(Loaded(static_cast<int>(state.range(0))));
  std::string copy(body.size(), '\0');
  Settle();
  for (auto _ : state) {
    std::memcpy(copy.data(), body.data(), body.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}

void BM_ProductXML(benchmark::State& state) {
  rv::TRVProductDataGrid& g = Loaded(static_cast<int>(state.range(0)));
  Settle();
  for (auto _ : state) {
    std::vector<std::string> lines;
    g.WriteXML(lines, false, -1);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 10k and 100k rows by default; --large adds the 1M-row runs (about half a
// minute more, most of it zlib).
bool gLarge = false;

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000);
  if (gLarge) b->Arg(1000000);
  rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond));
}

void Register() {
  benchmark::RegisterBenchmark("BM_Load", BM_Load)->UseRealTime()->Apply(Sizes);
  benchmark::RegisterBenchmark("BM_SortKeys", BM_SortKeys)->UseRealTime()->Apply(Sizes);
  benchmark::RegisterBenchmark("BM_Stream", BM_Stream)->UseRealTime()->Apply(Sizes);
  benchmark::RegisterBenchmark("BM_CopyAndZlib", BM_CopyAndZlib)->UseRealTime()->Apply(Sizes);
  benchmark::RegisterBenchmark("BM_Memcpy", BM_Memcpy)->UseRealTime()->Apply(Sizes);
  benchmark::RegisterBenchmark("BM_ProductXML", BM_ProductXML)->UseRealTime()->Apply(Sizes);
}

// The heap a loaded grid of 1M rows takes over the bytes of its cells'
// text: every row is one buffer, so the rest is one separator a cell, the
// buffer's own header and the allocator's rounding.
void GridMemoryGoal() {
  constexpr int kRows = 1000000;
  const TRows& rows = Rows(kRows);
  std::size_t text = 0;
  for (const auto& v : rows.values)
    for (const auto& cell : v) text += cell.size();
  malloc_trim(0);
  const std::size_t before = mallinfo2().uordblks;
  {
    rv::TRVProductDataGrid g;
    AddColumns(g);
    Load(g, rows);
    const std::size_t held = mallinfo2().uordblks - before;
    rv::bench::PrintRatioGoal("grid-1m-memory-vs-cell-text", static_cast<double>(held) / static_cast<double>(text),
                              rv::bench::TGoalBound::kAtMost, 2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  gLarge = TakeFlag(argc, argv, "--large");
  Register();
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto at = [&](const char* name, int rows) { return reporter.Seconds(std::string(name) + "/" + std::to_string(rows)); };
  const auto ratioGoal = [&](const char* goal, const char* work, const char* base, int rows, double target) {
    const std::string size = "/" + std::to_string(rows);
    PrintTimeGoal(reporter, goal, work + size, base + size, TGoalBound::kAtMost, target);
  };
  // Time per row at the largest size over time per row at 10k: near 1 for
  // n log n work, 10 (100k) or 100 (1M) for quadratic work.
  const int largest = gLarge ? 1000000 : 100000;
  const auto growthGoal = [&](const char* goal, const char* work, double target) {
    const double small = at(work, 10000), large = at(work, largest);
    if (small <= 0 || large <= 0) return;
    PrintGoal(goal, "per-row growth 10k->" + std::to_string(largest / 1000) + "k " + Fixed((large / largest) / (small / 10000), 2),
              TGoalBound::kAtMost, target);
  };
  ratioGoal("load-vs-sort-100k", "BM_Load", "BM_SortKeys", 100000, 1.5);
  ratioGoal("stream-vs-copy-and-zlib-100k", "BM_Stream", "BM_CopyAndZlib", 100000, 2);
  growthGoal("load-not-quadratic", "BM_Load", 3);
  growthGoal("stream-not-quadratic", "BM_Stream", 3);
  growthGoal("xml-not-quadratic", "BM_ProductXML", 3);
  GridMemoryGoal();
  benchmark::Shutdown();
  return 0;
}
