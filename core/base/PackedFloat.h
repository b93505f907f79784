// The packed number: a 32-bit word W cut into 7-bit groups, least
// significant first, 1 to 5 bytes on the wire, bit 7 set on the last byte.
//   bits 0-1 of W: N, the number of decimals (0-3)
//   bit 2:         sign (1 = negative)
//   bits 3-31:     M, the magnitude scaled by 10^N (at most 2^29 - 1)
// Packed strings, lengths and counts of every binary record are built on it.
#pragma once

#include <cstdint>

#include "platform/stream/Stream.h"

namespace rv {

struct TRVPackedFloat {
  std::int32_t ByteCount = 0;  // 1 to 5 meaningful bytes; 0 = no end byte met
  std::uint8_t Bytes[8] = {};  // element 0 first on the wire
};

// The largest scaled magnitude a packed number can hold.
inline constexpr std::uint32_t kMaxPackedMagnitude = (1u << 29) - 1;

// Encodes value with up to decimals (0-3) decimals.  Trailing zero decimals
// are dropped (1.50 with 2 decimals is stored as 1.5 with 1).  Raises
// ENorvError when the decimals are out of range, the value is not finite or
// its scaled magnitude does not fit in 29 bits.
TRVPackedFloat PackFloat(int decimals, double value);
double UnpackFloat(const TRVPackedFloat& packed);

// A count or length as PackFloat(0, count) packs it, without the
// floating-point path; raises as PackFloat does when it does not fit.
TRVPackedFloat PackCount(std::uint64_t count);
// What UnpackFloat gives, rounded to the nearest integer (a count or
// length: the whole numbers need no floating-point path).
std::int64_t UnpackCount(const TRVPackedFloat& packed);

void WritePackedFloat(TStream& stream, const TRVPackedFloat& packed);
// Reads bytes up to the end byte (at most five).  Raises EStreamError when
// the stream ends first or five bytes pass without an end byte.  A number
// inside the stream's read window is decoded in place.
TRVPackedFloat ReadPackedFloat(TStream& stream);

}  // namespace rv
