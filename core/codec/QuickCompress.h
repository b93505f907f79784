// The "QCMP" block: a small self-describing envelope around a payload,
// compressed with zlib when that is worth it.
//   "QCMP" | int32 flag: -1 zlib body, 0 stored | int64 size | int64 size
//   | body: one zlib stream, or the size bytes as they are
// The block has no length of its own; a reader finds the end of a zlib body
// from the zlib stream, so blocks may follow each other and other data.
#pragma once

#include <cstdint>

#include "core/codec/CompressionException.h"
#include "platform/stream/Stream.h"

namespace rv {

inline constexpr int kQuickCompressHeaderSize = 24;
inline constexpr int kQuickCompressDefaultMinimum = 16384;

// Writes a block holding the whole source (from its position 0, whatever
// its position) at the target's position.  The body is compressed when
// compress is true and the source holds at least minimum bytes; a negative
// minimum means 16,384, so 0 always compresses.  Returns the target's end
// position, where the target is left.
std::int64_t QuickCompressStream(TStream& source, TStream& target, bool compress, int minimum);

// True when at least 24 bytes remain and the next four are "QCMP"; the
// position is unchanged.
bool IsQuickCompressed(TStream& stream);

// Reads the block at the source's position and appends the payload to the
// target at its position; the source is left right after the body.
// Without "QCMP" raises ERVCompressionException "Source stream has not been
// quick compressed" (the source then stands after the 24 header bytes).
// Sizes that the source cannot hold and damaged zlib bodies raise before
// any of the payload is written.
void QuickDecompressStream(TStream& source, TStream& target);

}  // namespace rv
