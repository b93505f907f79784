#include "core/base/Zlib.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <functional>
#include <limits>
#include <vector>

namespace rv {

namespace {

// Deflate never packs more than 1032 bytes into one compressed byte; the
// constant covers the stream's header and trailer too.
constexpr std::int64_t kMaxInflateRatio = 1032;
constexpr std::int64_t kRatioSlack = 512;
constexpr std::size_t kStreamChunk = 65536;
// The blocks a stream target receives.
constexpr std::size_t kTargetBlock = 32768;
// Pieces of a megabyte: each hand-off to a writer thread may wake another
// processor, which is costly on a busy (or virtual) machine, so there are
// few of them; the buffers stay bounded all the same.
constexpr std::size_t kOutChunk = 1024 * 1024;
constexpr std::int64_t kOutChunkBytes = static_cast<std::int64_t>(kOutChunk);
constexpr uInt kMaxChunk = std::numeric_limits<uInt>::max() / 2;

[[noreturn]] void Fail(const std::string& what) { throw EStreamError("Decompression error: " + what); }

[[noreturn]] void FailZlib(const z_stream& z, int rc) { Fail(z.msg ? z.msg : zError(rc)); }

struct TInflater {
  z_stream z{};
  TInflater() {
    if (int rc = inflateInit(&z); rc != Z_OK) FailZlib(z, rc);
  }
  ~TInflater() { inflateEnd(&z); }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
};

// Inflates size bytes, handing the output to sink in order in pieces of at
// most kOutChunk bytes (the sink may keep a piece).  refill() sets
// z.next_in/avail_in to more input and returns false when there is none.
// compressedBytes bounds what size may be.  mustEnd: the zlib stream must
// end exactly after size bytes; otherwise inflation stops there.
void InflateExact(TInflater& inf, std::int64_t size, std::int64_t compressedBytes,
                  const std::function<bool(z_stream&)>& refill, const TPieceSink& sink, bool mustEnd = true) {
  if (size < 0) Fail("negative size " + std::to_string(size));
  if (size > compressedBytes * kMaxInflateRatio + kRatioSlack)
    Fail("size " + std::to_string(size) + " cannot come from " + std::to_string(compressedBytes) +
         " compressed bytes");
  z_stream& z = inf.z;
  const auto total = static_cast<std::size_t>(size);
  const std::size_t cap = std::min(total, kOutChunk);
  std::string chunk(cap + 1, '\0');
  std::size_t produced = 0, filled = 0;
  bool exhausted = false;
  const auto emit = [&] {
    chunk.resize(filled);
    sink(chunk);
    chunk.resize(cap + 1);
    produced += filled;
    filled = 0;
  };
  for (;;) {
    if (filled == cap && filled) emit();
    if (z.avail_in == 0 && !exhausted) exhausted = !refill(z);
    // Once the size is reached, room for one byte more catches output
    // beyond it.
    const std::size_t due = total - produced - filled;
    if (!due && !mustEnd) {
      if (filled) emit();
      return;
    }
    const std::size_t room = due ? std::min(cap - filled, due) : 1;
    z.next_out = reinterpret_cast<Bytef*>(chunk.data() + filled);
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(room, kMaxChunk));
    const uInt offered = z.avail_out;
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) FailZlib(z, rc);
    filled += offered - z.avail_out;
    if (produced + filled > total) Fail("the data holds more bytes than announced");
    if (rc == Z_STREAM_END) {
      if (filled) emit();
      if (produced != total) Fail("the data holds fewer bytes than announced");
      return;
    }
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && exhausted) Fail("the compressed data ends early");
  }
}

// Collects the output in a string.  The string grows with the output rather
// than being sized to the announced size at once, so a damaged size cannot
// claim memory that the data does not fill.
struct TStringSink {
  std::string out;
  TStringSink(std::int64_t size, std::int64_t compressedBytes) {
    // A negative size is refused by InflateExact, not here.
    out.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(size, 0, compressedBytes * 16 + kOutChunkBytes)));
  }
  TPieceSink Sink() {
    return [this](std::string& piece) { out += piece; };
  }
};

}  // namespace

namespace {

// libdeflate writes the zlib format (header with the level's FLEVEL bits,
// deflate data, Adler-32) that any zlib reader inflates, at zlib's levels,
// about twice as fast as zlib for a whole buffer.  A compressor holds
// tables of some hundred kilobytes, so used ones are kept for the next call
// in a small shared pool.  Not per thread: a thread-local object with a
// destructor keeps the shared library that holds this code loaded for as
// long as its thread lives, and the engine library is unloaded and replaced
// while the server runs.
template <typename T, void (*Free)(T*)>
class TCoderPool {
public:
  TCoderPool() = default;
  TCoderPool(const TCoderPool&) = delete;
  TCoderPool& operator=(const TCoderPool&) = delete;
  ~TCoderPool() {
    for (T* coder : kept_) Free(coder);
  }
  // A kept coder, or nullptr when none is free.
  T* Take() {
    const std::lock_guard lock(mutex_);
    if (kept_.empty()) return nullptr;
    T* coder = kept_.back();
    kept_.pop_back();
    return coder;
  }
  void Give(T* coder) {
    {
      const std::lock_guard lock(mutex_);
      if (kept_.size() < kKept) {
        kept_.push_back(coder);
        return;
      }
    }
    Free(coder);
  }

private:
  static constexpr std::size_t kKept = 8;  // about the threads that compress at once
  std::mutex mutex_;
  std::vector<T*> kept_;
};

// A coder taken from its pool (or made) for one call and given back after it.
template <typename T, void (*Free)(T*)>
class TCoderLease {
public:
  template <typename Make>
  TCoderLease(TCoderPool<T, Free>& pool, Make make) : pool_(pool), coder_(pool.Take()) {
    if (!coder_) coder_ = make();
    if (!coder_) throw EStreamError("Compression error: " + std::string(zError(Z_MEM_ERROR)));
  }
  ~TCoderLease() { pool_.Give(coder_); }
  TCoderLease(const TCoderLease&) = delete;
  TCoderLease& operator=(const TCoderLease&) = delete;
  T* get() const { return coder_; }

private:
  TCoderPool<T, Free>& pool_;
  T* coder_;
};

using TCompressorPool = TCoderPool<libdeflate_compressor, libdeflate_free_compressor>;
using TCompressorLease = TCoderLease<libdeflate_compressor, libdeflate_free_compressor>;
using TDecompressorPool = TCoderPool<libdeflate_decompressor, libdeflate_free_decompressor>;
using TDecompressorLease = TCoderLease<libdeflate_decompressor, libdeflate_free_decompressor>;

TCompressorPool& CompressorPool(int level) {
  static std::array<TCompressorPool, 10> pools;
  return pools[static_cast<std::size_t>(level)];
}

TDecompressorPool& DecompressorPool() {
  static TDecompressorPool pool;
  return pool;
}

}  // namespace

namespace {

// A small fixed set of worker threads for the deflate pieces of large
// buffers, started on first use.  It is a plain static object, never
// thread-local: its destructor (at exit, or when the shared library holding
// this code is unloaded) stops and joins the workers, so no thread outlives
// the code it runs and nothing keeps the library loaded.
class TDeflateWorkers {
public:
  TDeflateWorkers() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned count = std::clamp(cores, 2u, kMaxWorkers + 1) - 1;
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Serve(); });
  }
  ~TDeflateWorkers() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  TDeflateWorkers(const TDeflateWorkers&) = delete;
  TDeflateWorkers& operator=(const TDeflateWorkers&) = delete;

  // Runs job(0) .. job(count - 1), on the workers and the calling thread,
  // and returns when all have ended.  job must not throw.
  void RunAll(std::size_t count, const std::function<void(std::size_t)>& job) {
    if (oneThread_.load(std::memory_order_relaxed)) {
      for (std::size_t i = 0; i < count; ++i) job(i);
      return;
    }
    TBatch batch{job, count};
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(&batch);
    }
    wake_.notify_all();
    // The caller works too, so the batch ends even when every worker is busy.
    std::unique_lock lock(mutex_);
    Work(batch, lock);
    done_.wait(lock, [&] { return batch.finished == batch.count; });
  }

  static void SetOneThread(bool on) { oneThread_.store(on, std::memory_order_relaxed); }
  // The threads a batch runs on at the most, the caller's included.
  unsigned Threads() const { return oneThread_.load(std::memory_order_relaxed) ? 1 : static_cast<unsigned>(threads_.size()) + 1; }

private:
  static constexpr unsigned kMaxWorkers = 15;
  static inline std::atomic<bool> oneThread_{false};
  struct TBatch {
    const std::function<void(std::size_t)>& job;
    std::size_t count;
    std::size_t next = 0;      // guarded by mutex_
    std::size_t finished = 0;  // guarded by mutex_
  };

  // Takes pieces of batch until none is left; the batch leaves the queue
  // once its last piece is taken.  Called and returns with lock held: the
  // batch is not touched once the lock is let go after its last piece, as
  // its owner may then return.
  void Work(TBatch& batch, std::unique_lock<std::mutex>& lock) {
    while (batch.next < batch.count) {
      const std::size_t piece = batch.next++;
      if (batch.next == batch.count) queue_.erase(std::find(queue_.begin(), queue_.end(), &batch));
      lock.unlock();
      batch.job(piece);
      lock.lock();
      if (++batch.finished == batch.count) done_.notify_all();
    }
  }

  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      Work(*queue_.front(), lock);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<TBatch*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

TDeflateWorkers& DeflateWorkers() {
  static TDeflateWorkers workers;
  return workers;
}

// The two header bytes zlib writes for level (FLEVEL from the level, no
// preset dictionary, check bits so the pair is a multiple of 31).
std::string ZlibHeader(int level) {
  const unsigned flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (flevel << 6);
  header += 31 - header % 31;
  return {static_cast<char>(header >> 8), static_cast<char>(header & 0xff)};
}

// One piece of a large buffer, deflated raw on its own.  Every piece but
// the last is made to end without the final-block mark and on a byte
// boundary (an empty stored block follows it, as a sync flush writes): the
// pieces in order are one deflate stream.
struct TDeflatePiece {
  std::string out;
  uLong adler = 1;
  int rc = Z_OK;
};

// The bit positions, in a raw deflate stream of a piece of size bytes, of
// its last block's header and of the end of that block, found by inflating
// it block by block (zlib stops after each block, the final one too, and
// says how many bits of the last byte it took are unused).  False when the
// stream does not inflate to size.
bool FindLastBlock(const std::string& raw, std::size_t size, std::size_t& lastHeader, std::size_t& end) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  std::string scratch(size + 1, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(scratch.data());
  z.avail_out = static_cast<uInt>(scratch.size());
  lastHeader = 0;
  int rc = Z_OK;
  for (;;) {
    rc = inflate(&z, Z_BLOCK);
    const std::size_t at = z.total_in * 8 - static_cast<std::size_t>(z.data_type & 7);
    if (rc != Z_OK) break;
    // At a block's end: the next block's header, or (after the final block)
    // the stream's end, before the stream is padded to a byte.
    if (z.data_type & 128) (z.data_type & 64 ? end : lastHeader) = at;
  }
  const bool whole = rc == Z_STREAM_END && z.total_out == size && z.avail_in == 0;
  inflateEnd(&z);
  return whole;
}

// Turns a piece's final block into an ordinary one and closes the piece
// with an empty stored block (header bits 000, zero padding to the byte,
// then the lengths 0000 and FFFF).
int EndPieceWithSyncFlush(std::string& raw, std::size_t size) {
  std::size_t lastHeader = 0, end = 0;
  if (!FindLastBlock(raw, size, lastHeader, end)) return Z_DATA_ERROR;
  char& header = raw[lastHeader / 8];
  header = static_cast<char>(static_cast<unsigned char>(header) & ~(1u << (lastHeader % 8)));
  raw.resize((end + 7) / 8);
  const unsigned used = end % 8;
  if (used) raw.back() = static_cast<char>(static_cast<unsigned char>(raw.back()) & ((1u << used) - 1));
  // The three header bits fit in the last byte's padding, or take a byte.
  if (used == 0 || used > 5) raw += '\0';
  raw += std::string("\0\0\xff\xff", 4);
  return Z_OK;
}

void DeflatePiece(std::string_view data, std::size_t from, std::size_t to, int level, TDeflatePiece& piece) {
  const std::string_view in = data.substr(from, to - from);
  piece.adler = adler32(1, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(in.size()));
  // Runs on a worker: every failure becomes the piece's code.
  try {
    const TCompressorLease compressor(CompressorPool(level), [level] { return libdeflate_alloc_compressor(level); });
    piece.out.resize(libdeflate_deflate_compress_bound(compressor.get(), in.size()));
    const std::size_t written =
        libdeflate_deflate_compress(compressor.get(), in.data(), in.size(), piece.out.data(), piece.out.size());
    if (written == 0) {
      piece.rc = Z_BUF_ERROR;
      return;
    }
    piece.out.resize(written);
    if (to != data.size()) piece.rc = EndPieceWithSyncFlush(piece.out, in.size());
  } catch (...) {
    piece.rc = Z_MEM_ERROR;
  }
}

}  // namespace

void RunOnDeflateWorkers(std::size_t count, const std::function<void(std::size_t)>& job) {
  DeflateWorkers().RunAll(count, job);
}

void DeflateOnCallingThread(bool on) { TDeflateWorkers::SetOneThread(on); }

unsigned DeflateThreads() { return DeflateWorkers().Threads(); }

namespace {

// A large buffer in pieces deflated at once, joined behind the level's
// header, with the Adler-32 of the whole joined from the pieces' own.
std::string ZlibCompressInPieces(std::string_view data, int level) {
  const std::size_t count = (data.size() + kZlibPieceSize - 1) / kZlibPieceSize;
  std::vector<TDeflatePiece> pieces(count);
  // The level's compressor pool is made before the workers, so it is
  // destroyed after them at exit.
  CompressorPool(level);
  DeflateWorkers().RunAll(count, [&](std::size_t i) {
    DeflatePiece(data, i * kZlibPieceSize, std::min(data.size(), (i + 1) * kZlibPieceSize), level, pieces[i]);
  });
  std::size_t total = 6;
  for (const TDeflatePiece& piece : pieces) {
    if (piece.rc != Z_OK) throw EStreamError("Compression error: " + std::string(zError(piece.rc)));
    total += piece.out.size();
  }
  std::string out = ZlibHeader(level);
  out.reserve(total);
  uLong adler = pieces[0].adler;
  for (std::size_t i = 0; i < count; ++i) {
    out += pieces[i].out;
    if (i) {
      const std::size_t length = std::min(kZlibPieceSize, data.size() - i * kZlibPieceSize);
      adler = adler32_combine(adler, pieces[i].adler, static_cast<z_off_t>(length));
    }
  }
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xff);
  return out;
}

}  // namespace

std::string ZlibCompress(std::string_view data, int level) {
  if (level == Z_DEFAULT_COMPRESSION) level = 6;
  if (level < 0 || level > 9) throw EStreamError("Compression error: " + std::string(zError(Z_STREAM_ERROR)));
  if (data.size() >= kZlibPiecesFrom) return ZlibCompressInPieces(data, level);
  const TCompressorLease compressor(CompressorPool(level), [level] { return libdeflate_alloc_compressor(level); });
  std::string out(libdeflate_zlib_compress_bound(compressor.get(), data.size()), '\0');
  const std::size_t written =
      libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
  // The bound covers every input; no room is a fault of the library.
  assert(written != 0);
  if (written == 0) throw EStreamError("Compression error: " + std::string(zError(Z_BUF_ERROR)));
  out.resize(written);
  return out;
}

void ZlibInflateExactTo(std::string_view data, std::int64_t size, const TPieceSink& sink, std::size_t* consumed) {
  TInflater inf;
  std::size_t offered = 0;
  InflateExact(inf, size, static_cast<std::int64_t>(data.size()), [&](z_stream& z) {
    if (offered == data.size()) return false;
    const auto step = static_cast<uInt>(std::min<std::size_t>(data.size() - offered, kMaxChunk));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + offered));
    z.avail_in = step;
    offered += step;
    return true;
  }, sink);
  if (consumed) *consumed = offered - inf.z.avail_in;
}

namespace {

// Inflates a whole zlib stream of exactly size bytes at the start of data in
// one call.  False when it did not (damaged or short data, a size the data
// does not give, or a size larger than the room the piecewise inflater
// would take at first): the piecewise inflater then judges the data and
// words the error, so every error reads as it always did.  Both check the
// header, the deflate data and the Adler-32.
bool InflateWhole(std::string_view data, std::int64_t size, std::string& out, std::size_t* consumed) {
  const auto compressed = static_cast<std::int64_t>(data.size());
  if (size < 0 || size > compressed * kMaxInflateRatio + kRatioSlack || size > compressed * 16 + kOutChunkBytes)
    return false;
  const TDecompressorLease decompressor(DecompressorPool(), [] { return libdeflate_alloc_decompressor(); });
  out.resize(static_cast<std::size_t>(size));
  std::size_t in = 0, produced = 0;
  const libdeflate_result rc = libdeflate_zlib_decompress_ex(decompressor.get(), data.data(), data.size(),
                                                             out.data(), out.size(), &in, &produced);
  if (rc != LIBDEFLATE_SUCCESS || produced != out.size()) return false;
  if (consumed) *consumed = in;
  return true;
}

}  // namespace

std::string ZlibInflateExact(std::string_view data, std::int64_t size, std::size_t* consumed) {
  std::string whole;
  if (InflateWhole(data, size, whole, consumed)) return whole;
  TStringSink out(size, static_cast<std::int64_t>(data.size()));
  ZlibInflateExactTo(data, size, out.Sink(), consumed);
  return std::move(out.out);
}

namespace {

// Inflates from source at its position, which is left right after the end
// of the compressed bytes used.
void InflateFromStream(TStream& source, std::int64_t size, const TPieceSink& sink, bool mustEnd) {
  TInflater inf;
  std::vector<unsigned char> chunk(kStreamChunk);
  InflateExact(inf, size, source.Remaining(), [&](z_stream& z) {
    const std::size_t n = source.Read(chunk.data(), chunk.size());
    z.next_in = chunk.data();
    z.avail_in = static_cast<uInt>(n);
    return n > 0;
  }, sink, mustEnd);
  // Give back what was read beyond the end of the zlib stream.
  if (inf.z.avail_in) source.Seek(-static_cast<std::int64_t>(inf.z.avail_in), TSeekOrigin::soCurrent);
}

}  // namespace

std::string ZlibInflateExact(TStream& source, std::int64_t size) {
  // A memory stream holds the whole compressed data: one call inflates it.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&source); memory && memory->Position() <= memory->Size()) {
    const std::int64_t at = memory->Position();
    std::size_t consumed = 0;
    std::string out = ZlibInflateExact(std::string_view(memory->Bytes()).substr(static_cast<std::size_t>(at)), size,
                                       &consumed);
    memory->SetPosition(at + static_cast<std::int64_t>(consumed));
    return out;
  }
  TStringSink out(size, source.Remaining());
  InflateFromStream(source, size, out.Sink(), true);
  return std::move(out.out);
}

void Norv_CompressStream(TStream& source, TStream& target) {
  z_stream z{};
  if (int rc = deflateInit(&z, Z_DEFAULT_COMPRESSION); rc != Z_OK)
    throw EStreamError("Compression error: " + std::string(zError(rc)));
  std::vector<unsigned char> in(kTargetBlock), out(kTargetBlock);
  try {
    source.SetPosition(0);
    int flush = Z_NO_FLUSH;
    do {
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(source.Read(in.data(), in.size()));
      if (z.avail_in == 0) flush = Z_FINISH;
      do {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int rc = deflate(&z, flush);
        if (rc == Z_STREAM_ERROR) throw EStreamError("Compression error: " + std::string(zError(rc)));
        target.WriteBuffer(out.data(), out.size() - z.avail_out);
      } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
  } catch (...) {
    deflateEnd(&z);
    throw;
  }
  deflateEnd(&z);
}

void Norv_DecompressStream(TStream& source, TStream& target, std::int64_t count,
                           const TDecompressProgress& progress) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(&target)) {
    TStringSink out(count, source.Remaining());
    InflateFromStream(source, count, out.Sink(), false);
    const std::int64_t pos = memory->Position();
    memory->Bytes() = std::move(out.out);
    memory->SetPosition(pos);
    return;
  }
  std::int64_t done = 0;
  InflateFromStream(source, count, [&](std::string& piece) {
    for (std::size_t at = 0; at < piece.size(); at += kTargetBlock) {
      const std::size_t n = std::min(kTargetBlock, piece.size() - at);
      target.WriteBuffer(piece.data() + at, n);
      done += static_cast<std::int64_t>(n);
      if (progress) progress(done, count);
    }
  }, false);
}

}  // namespace rv
