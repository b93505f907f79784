/*
 * Wraps a stream's bytes in a self-describing block and takes them out again. Writing puts a
 * header with the size given twice in front of a zlib or stored body; reading checks that header
 * first and lets its flag choose how the body is read. IsQuickCompressed only peeks, so a caller
 * can test a stream and then unpack it from the same position.
 */
#include "core/codec/QuickCompress.h"

#include <cstring>
#include <string>

#include "core/base/Zlib.h"

namespace rv {

namespace {

constexpr char kMagic[4] = {'Q', 'C', 'M', 'P'};

void WriteHeader(TStream& target, bool compressed, std::int64_t size) {
  target.WriteBuffer(kMagic, 4);
  target.WriteI32(compressed ? -1 : 0);
  target.WriteI64(size);
  target.WriteI64(size);
}

// The whole of a stream from its start.
std::string WholeStream(TStream& source) {
  source.SetPosition(0);
  return source.ReadBytes(source.Size());
}

}  // namespace

std::int64_t QuickCompressStream(TStream& source, TStream& target, bool compress, int minimum) {
  if (minimum < 0) minimum = kQuickCompressDefaultMinimum;
  const std::int64_t size = source.Size();
  const bool compressed = compress && size >= minimum;
  WriteHeader(target, compressed, size);
  // A memory source is used in place, without moving its position; another stream is rewound, read
  // whole and left at its end.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&source)) {
    target.WriteBytes(compressed ? ZlibCompress(memory->Bytes()) : memory->Bytes());
  } else {
    const std::string bytes = WholeStream(source);
    target.WriteBytes(compressed ? ZlibCompress(bytes) : bytes);
  }
  return target.Position();
}

bool IsQuickCompressed(TStream& stream) {
  if (stream.Remaining() < kQuickCompressHeaderSize) return false;
  const std::int64_t start = stream.Position();
  char magic[4];
  stream.ReadBuffer(magic, 4);
  stream.SetPosition(start);
  return std::memcmp(magic, kMagic, 4) == 0;
}

void QuickDecompressStream(TStream& source, TStream& target) {
  char magic[4];
  source.ReadBuffer(magic, 4);
  const std::int32_t flag = source.ReadI32();
  const std::int64_t size = source.ReadI64();
  const std::int64_t again = source.ReadI64();
  if (std::memcmp(magic, kMagic, 4) != 0) throw ERVCompressionException("Source stream has not been quick compressed");
  // The two copies of the size must agree: 500 and 500 pass, 500 and 501 mean damage.
  if (size < 0 || size != again)
    throw ERVCompressionException("Quick-compressed block is damaged: bad size " + std::to_string(size));
  if (flag != 0) {
    target.WriteBytes(ZlibInflateExact(source, size));
  } else if (size > 0) {
    source.CheckCount(size);
    target.CopyFrom(source, size);
  }
}

}  // namespace rv
