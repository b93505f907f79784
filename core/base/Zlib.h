// The one zlib wrapper: zlib streams (zlib format: header, deflate data,
// Adler-32) made from and inflated into memory buffers and streams, for the
// formats that know the size of what they inflate (archive entries,
// quick-compressed blocks, DOM blocks).  Inflation is bounded: the announced
// size is checked against what the compressed bytes can hold before memory
// is taken, and output beyond it is never produced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/stream/Stream.h"

namespace rv {

// zlib's default level (6).
inline constexpr int kZlibDefaultLevel = -1;

// Buffers of at least kZlibPiecesFrom bytes are deflated in pieces of
// kZlibPieceSize on a few worker threads at once, joined into one stream.
// A product list reply (about 750 KB) makes some sixteen pieces: on an idle
// machine it is compressed in little more than the time of one piece, and
// on a busy one no slower than in fewer, larger pieces.
inline constexpr std::size_t kZlibPiecesFrom = 256 * 1024;
inline constexpr std::size_t kZlibPieceSize = 48 * 1024;

// A zlib stream of the whole of data at zlib's level (-1 for the default,
// 0 to 9), with the header zlib writes for that level; any zlib reader
// inflates it.  The deflate data may differ from zlib's own bytes.
std::string ZlibCompress(std::string_view data, int level = kZlibDefaultLevel);

// Runs job(0) .. job(count - 1) on the deflater's worker threads and the
// calling thread, and returns when all have ended; job must not throw.
// For work on large buffers that goes with deflating them (packing them
// first), so that it shares the deflater's threads instead of adding more.
void RunOnDeflateWorkers(std::size_t count, const std::function<void(std::size_t)>& job);

// While on, that work runs piece after piece on the calling thread alone,
// with the same result: a measurement of one thread's speed sets it.
void DeflateOnCallingThread(bool on);
// The threads that work runs on at the most, the caller's included.
unsigned DeflateThreads();

// Inflates the zlib stream at the start of data, which must give exactly
// size bytes.  consumed (when given) receives the compressed bytes the
// stream took.  Raises EStreamError for damaged data, a size the data
// cannot hold, a stream that ends early or that gives more than size bytes.
std::string ZlibInflateExact(std::string_view data, std::int64_t size, std::size_t* consumed = nullptr);

// Receives inflated bytes in order, a piece at a time.  It may move the
// piece away (and leave another buffer in its place) to keep it.
using TPieceSink = std::function<void(std::string& piece)>;

// The same, handing the bytes to sink as they come (in pieces of at most
// 1 MB) instead of collecting them; a fault may come after some pieces.
void ZlibInflateExactTo(std::string_view data, std::int64_t size, const TPieceSink& sink,
                        std::size_t* consumed = nullptr);

// The same from a stream at its position; the stream is left right after
// the end of the zlib stream, so other data may follow it.
std::string ZlibInflateExact(TStream& source, std::int64_t size);

// Called after each inflated block with (bytes done, bytes in all).
using TDecompressProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Compresses the whole source (from its position 0) into the target at its
// position (default level), without holding it all in memory.
void Norv_CompressStream(TStream& source, TStream& target);

// Inflates count bytes of the zlib stream at the source's position into the
// target (the stream may go on beyond them).  A memory target is sized to
// count and filled at offset 0, its position unchanged; any other target
// receives the bytes at its position in blocks of at most 32,768, progress
// called after each.  The source is left right after the compressed bytes
// that were used.  Raises EStreamError when the compressed data is damaged
// or ends before count bytes came out.
void Norv_DecompressStream(TStream& source, TStream& target, std::int64_t count,
                           const TDecompressProgress& progress = {});

}  // namespace rv
