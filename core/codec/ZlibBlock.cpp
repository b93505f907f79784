#include "core/codec/ZlibBlock.h"

#include <zlib.h>

#include <algorithm>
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

// Inflates exactly size bytes; refill() sets z.next_in/avail_in to more
// input and returns false when there is none.  compressedBytes bounds what
// size may be.
std::string InflateExact(TInflater& inf, std::int64_t size, std::int64_t compressedBytes,
                         const std::function<bool(z_stream&)>& refill) {
  if (size < 0) Fail("negative size " + std::to_string(size));
  if (size > compressedBytes * kMaxInflateRatio + kRatioSlack)
    Fail("size " + std::to_string(size) + " cannot come from " + std::to_string(compressedBytes) +
         " compressed bytes");
  z_stream& z = inf.z;
  // The buffer grows with the output rather than being sized to the
  // announced size at once, so a damaged size cannot claim memory that the
  // data does not fill.
  const auto total = static_cast<std::size_t>(size);
  std::string out(std::min<std::size_t>(total, static_cast<std::size_t>(compressedBytes) * 4 + kStreamChunk), '\0');
  std::size_t produced = 0;
  unsigned char spare;  // catches output beyond the announced size
  for (;;) {
    if (z.avail_in == 0 && !refill(z)) Fail("the compressed data ends early");
    if (produced == out.size() && out.size() < total) out.resize(std::min(total, out.size() * 2));
    const bool full = produced == total;
    z.next_out = full ? &spare : reinterpret_cast<Bytef*>(out.data() + produced);
    z.avail_out = full ? 1u : static_cast<uInt>(std::min<std::size_t>(out.size() - produced, kMaxChunk));
    const uInt before = z.avail_out;
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) FailZlib(z, rc);
    const uInt made = before - z.avail_out;
    if (full && made) Fail("the data holds more bytes than announced");
    produced += full ? 0 : made;
    if (rc == Z_STREAM_END) {
      if (produced != total) Fail("the data holds fewer bytes than announced");
      return out;
    }
  }
}

}  // namespace

std::string ZlibCompress(std::string_view data, int level) {
  z_stream z{};
  if (int rc = deflateInit(&z, level); rc != Z_OK) throw EStreamError("Compression error: " + std::string(zError(rc)));
  std::string out;
  try {
    out.resize(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    std::size_t inLeft = data.size(), outLeft = out.size();
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
      // zlib counts in 32-bit units: feed very large buffers in pieces.
      const uInt inStep = static_cast<uInt>(std::min<std::size_t>(inLeft, kMaxChunk));
      const uInt outStep = static_cast<uInt>(std::min<std::size_t>(outLeft, kMaxChunk));
      z.avail_in = inStep;
      z.avail_out = outStep;
      rc = deflate(&z, inLeft == inStep ? Z_FINISH : Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR) throw EStreamError("Compression error: " + std::string(zError(rc)));
      inLeft -= inStep - z.avail_in;
      outLeft -= outStep - z.avail_out;
    }
    out.resize(z.total_out);
  } catch (...) {
    deflateEnd(&z);
    throw;
  }
  deflateEnd(&z);
  return out;
}

std::string ZlibInflateExact(std::string_view data, std::int64_t size, std::size_t* consumed) {
  TInflater inf;
  std::size_t offered = 0;
  std::string out = InflateExact(inf, size, static_cast<std::int64_t>(data.size()), [&](z_stream& z) {
    if (offered == data.size()) return false;
    const auto step = static_cast<uInt>(std::min<std::size_t>(data.size() - offered, kMaxChunk));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + offered));
    z.avail_in = step;
    offered += step;
    return true;
  });
  if (consumed) *consumed = offered - inf.z.avail_in;
  return out;
}

std::string ZlibInflateExact(TStream& source, std::int64_t size) {
  TInflater inf;
  std::vector<unsigned char> chunk(kStreamChunk);
  std::string out = InflateExact(inf, size, source.Remaining(), [&](z_stream& z) {
    const std::size_t n = source.Read(chunk.data(), chunk.size());
    z.next_in = chunk.data();
    z.avail_in = static_cast<uInt>(n);
    return n > 0;
  });
  // Give back what was read beyond the end of the zlib stream.
  if (inf.z.avail_in) source.Seek(-static_cast<std::int64_t>(inf.z.avail_in), TSeekOrigin::soCurrent);
  return out;
}

}  // namespace rv
