// bench-deps: core_codec core_base ZLIB::ZLIB
// Archive compression and extraction of mixed data (text records, binary
// noise, runs of zero bytes) against raw zlib compress2/uncompress of the
// same bytes at the same level in the same run.  The archive deflates a
// large entry in pieces on several threads: on one thread it is set
// against compress2, on all of them against zlib deflating the same pieces
// on as many threads.  (The archive's CRC-32 is
// zlib's own crc32, so no goal compares the two.)
//
// Extraction writes a file, so the zlib side it is measured against writes
// the same bytes to a file in the same folder too (BM_ZlibUncompressToFile:
// uncompress, then one plain write of the result, with no temporary file,
// flush or checks); the in-memory uncompress stays in the table and its
// ratio is printed below the goals for comparison.
//
// The default data is 4 MB, which keeps the run to a few seconds; the
// ratios are the same at 50 MB (RV_BENCH_ARCHIVE_MB=50 sets the size).  Files are
// read and written in /dev/shm when it exists, so the disk does not enter
// the comparison.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchGoals.h"
#include "core/base/Zlib.h"
#include "core/codec/RVCompression.h"
#include "platform/stream/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

// The archive deflates at zlib's default level.
constexpr int kLevel = Z_DEFAULT_COMPRESSION;

std::size_t DataSize() {
  const char* mb = std::getenv("RV_BENCH_ARCHIVE_MB");
  const long n = mb ? std::atol(mb) : 0;
  return static_cast<std::size_t>(n > 0 ? n : 4) << 20;
}

const std::string& Data() {
  static const std::string data = [] {
    std::mt19937 rng(42);
    const char* words[] = {"Model", "Dash", "Carton", "Inner", "Pack", "Cube", "Weight", "Colour", "Retail", "0.25"};
    std::string s;
    const std::size_t size = DataSize();
    s.reserve(size);
    while (s.size() < size) {
      switch (rng() % 4) {
        case 0:  // text records
          for (int i = 0; i < 20; ++i) s += std::string(words[rng() % 10]) + "=" + std::to_string(rng() % 100000) + ";";
          break;
        case 1:  // binary noise
          for (int i = 0; i < 256; ++i) s += static_cast<char>(rng());
          break;
        case 2:  // empty record space
          s.append(64 + rng() % 2048, '\0');
          break;
        default:  // fixed-width numbers
          for (int i = 0; i < 64; ++i) {
            const std::uint32_t v = rng() % 5000;
            s.append(reinterpret_cast<const char*>(&v), 4);
          }
      }
    }
    s.resize(size);
    return s;
  }();
  return data;
}

const std::string& WorkFolder() {
  static const std::string folder = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path dir = base / ("rvarchivebench" + std::to_string(::getpid()));
    fs::create_directories(dir / "src");
    rv::WriteFileAtomic((dir / "src" / "mixed.bin").string(), Data());
    return dir.string();
  }();
  return folder;
}

std::string SourceFile() { return WorkFolder() + "/src/mixed.bin"; }

// The archive of the data, made once for the extraction benchmark.
const std::string& ArchiveImage() {
  static const std::string image = [] {
    rv::TRVCompression a;
    a.OpenFile("", rv::kArchiveWrite);
    a.CompressFile(SourceFile(), WorkFolder() + "/src", "", rv::kMethodZlib);
    rv::TMemoryStream s;
    a.SaveToStream(s);
    return s.Bytes();
  }();
  return image;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Data().size()));
}

void BM_ZlibCompress2(benchmark::State& state) {
  const std::string& data = Data();
  std::string out(compressBound(data.size()), '\0');
  for (auto _ : state) {
    uLongf len = out.size();
    compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(data.data()), data.size(),
              kLevel);
    benchmark::DoNotOptimize(len);
  }
  SetBytes(state);
}

// The same stream made as the archive makes a large entry: pieces of
// rv::kZlibPieceSize deflated raw with zlib on as many threads as the
// archive deflates on, each but the last ended by a sync flush, joined
// behind the header with the Adler-32 of the whole.
void BM_ZlibPiecesOnThreads(benchmark::State& state) {
  const std::string& data = Data();
  const std::size_t count = (data.size() + rv::kZlibPieceSize - 1) / rv::kZlibPieceSize;
  const unsigned threads = rv::DeflateThreads();
  std::vector<std::string> pieces(count);
  std::vector<uLong> adlers(count);
  for (auto _ : state) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      for (std::size_t i; (i = next++) < count;) {
        const std::size_t from = i * rv::kZlibPieceSize, size = std::min(rv::kZlibPieceSize, data.size() - from);
        z_stream z{};
        deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        pieces[i].resize(deflateBound(&z, size) + 16);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + from));
        z.avail_in = static_cast<uInt>(size);
        z.next_out = reinterpret_cast<Bytef*>(pieces[i].data());
        z.avail_out = static_cast<uInt>(pieces[i].size());
        deflate(&z, i + 1 == count ? Z_FINISH : Z_SYNC_FLUSH);
        pieces[i].resize(z.total_out);
        deflateEnd(&z);
        adlers[i] = adler32(1, reinterpret_cast<const Bytef*>(data.data() + from), static_cast<uInt>(size));
      }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
    std::string out("\x78\x9C", 2);
    uLong adler = adlers[0];
    for (std::size_t i = 0; i < count; ++i) {
      out += pieces[i];
      if (i > 0) adler = adler32_combine(adler, adlers[i], static_cast<z_off_t>(std::min(rv::kZlibPieceSize, data.size() - i * rv::kZlibPieceSize)));
    }
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xff);
    benchmark::DoNotOptimize(out.size());
  }
  state.counters["threads"] = threads;
  SetBytes(state);
}

// The archive of the data: on every deflating thread (threads 0), or on
// the calling thread alone (threads 1), as the zlib side it is set against.
void BM_ArchiveCompress(benchmark::State& state) {
  const std::string file = SourceFile(), base = WorkFolder() + "/src";
  rv::DeflateOnCallingThread(state.range(0) == 1);
  for (auto _ : state) {
    rv::TRVCompression a;
    a.OpenFile("", rv::kArchiveWrite);
    a.CompressFile(file, base, "", rv::kMethodZlib);
    a.CloseFile();
  }
  rv::DeflateOnCallingThread(false);
  state.counters["threads"] = state.range(0) == 1 ? 1 : rv::DeflateThreads();
  SetBytes(state);
}

// The data as compress2 packs it, for the uncompress benchmarks.
const std::string& Packed() {
  static const std::string packed = [] {
    const std::string& data = Data();
    std::string out(compressBound(data.size()), '\0');
    uLongf len = out.size();
    compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(data.data()), data.size(),
              kLevel);
    out.resize(len);
    return out;
  }();
  return packed;
}

void BM_ZlibUncompress(benchmark::State& state) {
  const std::string& data = Data();
  const std::string& packed = Packed();
  std::string out(data.size(), '\0');
  for (auto _ : state) {
    uLongf len = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(packed.data()),
               packed.size());
    benchmark::DoNotOptimize(len);
  }
  SetBytes(state);
}

// The same, with the uncompressed bytes written to a new file in the folder
// the archive extracts into, the last run's file removed outside the timing.
void BM_ZlibUncompressToFile(benchmark::State& state) {
  const std::string& data = Data();
  const std::string& packed = Packed();
  std::string out(data.size(), '\0');
  const std::string folder = WorkFolder() + "/out";
  fs::create_directories(folder);
  const std::string target = folder + "/zlib.bin";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
    uLongf len = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(packed.data()),
               packed.size());
    rv::TFileStream file(target, rv::TFileMode::fmCreate);
    file.WriteBuffer(out.data(), len);
  }
  SetBytes(state);
}

void BM_ArchiveExtract(benchmark::State& state) {
  const std::string& image = ArchiveImage();
  rv::TRVCompression a;
  a.OpenFile("", image.data(), image.size(), rv::kArchiveRead);
  const std::string target = WorkFolder() + "/out";
  for (auto _ : state) {
    // Each run extracts a new file, as a restore into an emptied folder
    // does; freeing the last run's file is not part of it.
    state.PauseTiming();
    fs::remove(target + "/mixed.bin");
    state.ResumeTiming();
    a.DecompressFile(a.GetFileHeader(0), target, rv::kExtractCreateFolders, "");
  }
  SetBytes(state);
}

// Each benchmark runs five times, interleaved with the others, and the
// goals compare medians.
void Setup(benchmark::internal::Benchmark* b, double minTime) {
  rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)->MinTime(minTime));
}

BENCHMARK(BM_ZlibCompress2)->UseRealTime()->Apply([](auto* b) { Setup(b, 0.1); });
BENCHMARK(BM_ZlibPiecesOnThreads)->UseRealTime()->Apply([](auto* b) { Setup(b, 0.1); });
BENCHMARK(BM_ArchiveCompress)->UseRealTime()->Arg(1)->Arg(0)->Apply([](auto* b) { Setup(b, 0.1); });
BENCHMARK(BM_ZlibUncompress)->UseRealTime()->Apply([](auto* b) { Setup(b, 0.05); });
BENCHMARK(BM_ZlibUncompressToFile)->UseRealTime()->Apply([](auto* b) { Setup(b, 0.05); });
BENCHMARK(BM_ArchiveExtract)->UseRealTime()->Apply([](auto* b) { Setup(b, 0.05); });

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  ArchiveImage();  // data, files and archive are made before timing starts
  KeepFreedMemory(4 * Data().size());
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The ratio is zlib's time over ours for the same bytes: the share of raw
  // zlib's throughput that the archive reaches.
  std::printf("data: %zu MB of mixed bytes\n", Data().size() >> 20);
  PrintTimeGoal(reporter, "archive-compress-vs-zlib", "BM_ArchiveCompress/1", "BM_ZlibCompress2", TGoalBound::kAtLeast, 0.9, 4);
  PrintTimeGoal(reporter, "archive-compress-all-cores-vs-zlib-threads", "BM_ArchiveCompress/0",
                "BM_ZlibPiecesOnThreads", TGoalBound::kAtLeast, 0.9, 4);
  PrintTimeGoal(reporter, "archive-extract-vs-zlib", "BM_ArchiveExtract", "BM_ZlibUncompressToFile",
                TGoalBound::kAtLeast, 0.9, 4);
  const double extract = reporter.Seconds("BM_ArchiveExtract"), inMemory = reporter.Seconds("BM_ZlibUncompress");
  if (extract > 0 && inMemory > 0)
    std::printf("extraction against uncompress into memory (no file written): ratio %.4f\n", inMemory / extract);
  std::error_code ec;
  fs::remove_all(WorkFolder(), ec);
  benchmark::Shutdown();
  return 0;
}
