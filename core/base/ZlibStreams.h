// The two zlib copy helpers: the whole of a stream deflated into another
// (zlib format, default level) and a known number of bytes inflated back.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/stream/Stream.h"

namespace rv {

// Called after each inflated block with (bytes done, bytes in all).
using TDecompressProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Compresses the whole source (from its position 0) into the target at its
// position.
void Norv_CompressStream(TStream& source, TStream& target);

// Inflates exactly count bytes of the zlib stream at the source's position
// into the target.  A memory target is sized to count and filled at offset 0,
// its position unchanged; any other target receives the bytes at its
// position in blocks of at most 32,768, progress called after each.  The
// source is left right after the compressed bytes that were used.  Raises
// EStreamError when the compressed data is damaged or ends before count
// bytes came out.
void Norv_DecompressStream(TStream& source, TStream& target, std::int64_t count,
                           const TDecompressProgress& progress = {});

}  // namespace rv
