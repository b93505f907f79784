/*
 * Deflates one stream into another and inflates a known number of bytes back, moving the data
 * through zlib in fixed-size chunks. Decompression picks a sink to suit the target and hands it to
 * a shared inflate loop, which then repositions the source. Zlib failures surface as EStreamError,
 * and both loops release zlib's state before passing an exception on.
 */
#include "core/base/ZlibStreams.h"

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rv {

namespace {

// Also the upper limit of a block handed to a sink, and so of the steps in which progress is
// reported.
constexpr std::size_t kChunk = 32768;

[[noreturn]] void ThrowZlib(const char* what, const z_stream& z, int rc) {
  throw EStreamError(std::string(what) + ": " + (z.msg ? z.msg : zError(rc)));
}

// Inflates from source, handing each produced block to sink, until total
// bytes came out.  Gives back the input it read ahead so that the source
// ends right after the compressed bytes used.
template <typename Sink>
void Inflate(TStream& source, std::int64_t total, Sink&& sink) {
  z_stream z{};
  // A failed init throws outside the try block, as there is no zlib state to end yet.
  if (int rc = inflateInit(&z); rc != Z_OK) ThrowZlib("Decompression error", z, rc);
  std::vector<unsigned char> in(kChunk), out(kChunk);
  std::int64_t done = 0;
  int rc = Z_OK;
  try {
    while (done < total) {
      if (z.avail_in == 0) {
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(source.Read(in.data(), in.size()));
        if (z.avail_in == 0) throw EStreamError("Decompression error: the compressed data ends early");
      }
      // Capping the output keeps inflate from producing bytes past total: for 40,000 the first
      // block is at most 32,768, and later ones share the remaining 7,232.
      const auto want = static_cast<std::size_t>(std::min<std::int64_t>(total - done, kChunk));
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(want);
      rc = inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) ThrowZlib("Decompression error", z, rc);
      const std::size_t produced = want - z.avail_out;
      if (produced) sink(out.data(), produced);
      done += static_cast<std::int64_t>(produced);
      if (rc == Z_STREAM_END && done < total)
        throw EStreamError("Decompression error: the data holds fewer bytes than announced");
    }
  } catch (...) {
    inflateEnd(&z);
    throw;
  }
  // With 100 unread bytes left in the buffer, the source moves back by 100.
  if (z.avail_in) source.Seek(-static_cast<std::int64_t>(z.avail_in), TSeekOrigin::soCurrent);
  inflateEnd(&z);
}

}  // namespace

void Norv_CompressStream(TStream& source, TStream& target) {
  z_stream z{};
  if (int rc = deflateInit(&z, Z_DEFAULT_COMPRESSION); rc != Z_OK) ThrowZlib("Compression error", z, rc);
  std::vector<unsigned char> in(kChunk), out(kChunk);
  try {
    source.SetPosition(0);
    int flush = Z_NO_FLUSH;
    do {
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(source.Read(in.data(), in.size()));
      // An empty source gets here on the first pass, so it still yields a complete zlib stream.
      if (z.avail_in == 0) flush = Z_FINISH;
      do {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int rc = deflate(&z, flush);
        // Z_BUF_ERROR is let through: it only means no progress was possible, as when the previous
        // call exactly filled the buffer.
        if (rc == Z_STREAM_ERROR) ThrowZlib("Compression error", z, rc);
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
  if (count < 0) throw EStreamError("Decompression error: negative byte count");
  if (auto* memory = dynamic_cast<TMemoryStream*>(&target)) {
    // Grown as the bytes arrive rather than sized up front, so a damaged
    // count cannot claim memory the data does not fill.
    std::string bytes;
    Inflate(source, count, [&](const unsigned char* p, std::size_t n) {
      bytes.append(reinterpret_cast<const char*>(p), n);
    });
    const std::int64_t pos = memory->Position();
    // Reached only after Inflate succeeds, so a failed inflation leaves the target's old contents
    // in place.
    memory->Bytes() = std::move(bytes);
    memory->SetPosition(pos);
    return;
  }
  std::int64_t done = 0;
  Inflate(source, count, [&](const unsigned char* p, std::size_t n) {
    target.WriteBuffer(p, n);
    done += static_cast<std::int64_t>(n);
    if (progress) progress(done, count);
  });
}

}  // namespace rv
