// The packed number: a 32-bit word W cut into 7-bit groups, least
// significant first, 1 to 5 bytes on the wire, bit 7 set on the last byte.
//   bits 0-1 of W: N, the number of decimals (0-3)
//   bit 2:         sign (1 = negative)
//   bits 3-31:     M, the magnitude scaled by 10^N (at most 2^29 - 1)
// Packed strings, lengths and counts of every binary record are built on it.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/stream/Stream.h"

namespace rv {

struct TRVPackedFloat {
  std::int32_t ByteCount = 0;  // 1 to 5 meaningful bytes; 0 = no end byte met
  std::uint8_t Bytes[8] = {};  // element 0 first on the wire
};

// The largest scaled magnitude a packed number can hold.
inline constexpr std::uint32_t kMaxPackedMagnitude = (1u << 29) - 1;

// Packing is inline (below): records of many numbers are written a number
// at a time, and a call per number would cost as much as the packing.

// Encodes value with up to decimals (0-3) decimals.  Trailing zero decimals
// are dropped (1.50 with 2 decimals is stored as 1.5 with 1).  Raises
// ENorvError when the decimals are out of range, the value is not finite or
// its scaled magnitude does not fit in 29 bits.
inline TRVPackedFloat PackFloat(int decimals, double value);
double UnpackFloat(const TRVPackedFloat& packed);

// A count or length as PackFloat(0, count) packs it, without the
// floating-point path; raises as PackFloat does when it does not fit.
inline TRVPackedFloat PackCount(std::uint64_t count);
// What UnpackFloat gives, rounded to the nearest integer (a count or
// length: the whole numbers need no floating-point path).
std::int64_t UnpackCount(const TRVPackedFloat& packed);

inline void WritePackedFloat(TStream& stream, const TRVPackedFloat& packed);
// Reads bytes up to the end byte (at most five).  Raises EStreamError when
// the stream ends first or five bytes pass without an end byte.  A number
// inside the stream's read window is decoded in place.
TRVPackedFloat ReadPackedFloat(TStream& stream);

// ---- Inline packing ----------------------------------------------------------

namespace detail {

inline constexpr double kPowerOfTen[4] = {1, 10, 100, 1000};

// Raise the errors PackFloat and WritePackedFloat describe; out of line, so
// that the packing itself needs no stack frame.
[[noreturn]] void RaisePackFloat(int decimals, double value);
[[noreturn]] void RaiseEmptyPacked();

// The scaled magnitude rounded to the nearest integer, ties to even, or
// kMaxPackedMagnitude + 1 for anything larger than fits.  Below 2^32 the
// sum with 2^52 is rounded by the hardware to a whole number, ties to even
// (the default rounding mode, which nothing here changes), and that number
// stands in the low bits of the sum's mantissa.
inline std::uint32_t RoundHalfEven(double x) {
  if (!(x < 2.0 * kMaxPackedMagnitude)) return kMaxPackedMagnitude + 1;
  const double shifted = x + 0x1p52;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &shifted, sizeof bits);
  const auto r = static_cast<std::uint32_t>(bits);
  return r > kMaxPackedMagnitude ? kMaxPackedMagnitude + 1 : r;
}

// Dividing an exact multiple of 10^z (z <= 3) by it without a division: a
// shift by z and a product with the inverse of 5^z modulo 2^32.
inline constexpr std::uint32_t kInverseOfFive[4] = {1u, 0xCCCCCCCDu, 0xC28F5C29u, 0x26E978D5u};
static_assert(5u * kInverseOfFive[1] == 1u && 25u * kInverseOfFive[2] == 1u && 125u * kInverseOfFive[3] == 1u);

// A record moves between functions as two registers, its first eight
// bytes (the count and four bytes) and its last four.  It is written and
// read in those same two pieces: pieces of another size or place would make
// each read wait for the writes before it to reach memory.
static_assert(sizeof(TRVPackedFloat) == 12 && offsetof(TRVPackedFloat, Bytes) == 4);

inline TRVPackedFloat MakeRecord(int count, std::uint64_t bytes) {
  const std::uint64_t first = static_cast<std::uint32_t>(count) | (bytes << 32);
  const auto last = static_cast<std::uint32_t>(bytes >> 32);
  TRVPackedFloat p;
  std::memcpy(static_cast<void*>(&p), &first, sizeof first);
  std::memcpy(reinterpret_cast<char*>(&p) + sizeof first, &last, sizeof last);
  return p;
}

inline std::uint64_t RecordBytes(const TRVPackedFloat& p) {
  std::uint64_t first = 0;
  std::uint32_t last = 0;
  std::memcpy(&first, static_cast<const void*>(&p), sizeof first);
  std::memcpy(&last, reinterpret_cast<const char*>(&p) + sizeof first, sizeof last);
  return (first >> 32) | (static_cast<std::uint64_t>(last) << 32);
}

inline TRVPackedFloat PackWord(std::uint32_t w) {
  const int count = 1 + (w >= 1u << 7) + (w >= 1u << 14) + (w >= 1u << 21) + (w >= 1u << 28);
  const std::uint64_t x = w;
  std::uint64_t bytes = (x & 0x7F) | ((x << 1) & 0x7F00) | ((x << 2) & 0x7F0000) | ((x << 3) & 0x7F000000) |
                        ((x << 4) & 0x7F00000000ull);
  bytes |= std::uint64_t{0x80} << (8 * (count - 1));
  return MakeRecord(count, bytes);
}

}  // namespace detail

inline TRVPackedFloat PackFloat(int decimals, double value) {
  if (decimals < 0 || decimals > 3 || !std::isfinite(value)) detail::RaisePackFloat(decimals, value);
  const bool negative = value < 0;  // -0.0 is not negative
  // The product is rounded to double before the tie-to-even rounding, so a
  // value reads as the decimal it was typed as: 0.05 * 10 is exactly 0.5 and
  // rounds to 0, 0.125 * 100 is 12.5 and rounds to 12.  (Carried in 80-bit
  // precision, the double nearest 0.05 would give 0.50000000000000002 and
  // round up.)
  const double product = std::fabs(value) * detail::kPowerOfTen[decimals];
  std::uint32_t m = detail::RoundHalfEven(product);
  if (m > kMaxPackedMagnitude) detail::RaisePackFloat(decimals, value);

  // The trailing zero decimals (at most n) are dropped; the three tests
  // do not wait for each other as a loop of divisions would.
  const auto n = static_cast<std::uint32_t>(decimals);
  std::uint32_t zeros = static_cast<std::uint32_t>(m % 10 == 0) + static_cast<std::uint32_t>(m % 100 == 0) +
                        static_cast<std::uint32_t>(m % 1000 == 0);
  zeros = zeros < n ? zeros : n;
  m = (m >> zeros) * detail::kInverseOfFive[zeros];
  return detail::PackWord((m << 3) | (negative ? 4u : 0u) | (n - zeros));
}

inline TRVPackedFloat PackCount(std::uint64_t count) {
  if (count > kMaxPackedMagnitude) detail::RaisePackFloat(0, static_cast<double>(count));
  return detail::PackWord(static_cast<std::uint32_t>(count) << 3);
}

inline void WritePackedFloat(TStream& stream, const TRVPackedFloat& packed) {
  if (packed.ByteCount < 1 || packed.ByteCount > 5) detail::RaiseEmptyPacked();
  const auto count = static_cast<std::size_t>(packed.ByteCount);
  char* room = stream.WriteWindow(count);
  if (!room) {
    stream.WriteBuffer(packed.Bytes, count);
    return;
  }
  // Two stores that overlap cover any count of one to five bytes.
  const std::uint64_t bytes = detail::RecordBytes(packed);
  if (count >= 4) {
    const auto head = static_cast<std::uint32_t>(bytes), tail = static_cast<std::uint32_t>(bytes >> (8 * (count - 4)));
    std::memcpy(room, &head, 4);
    std::memcpy(room + count - 4, &tail, 4);
  } else if (count >= 2) {
    const auto head = static_cast<std::uint16_t>(bytes), tail = static_cast<std::uint16_t>(bytes >> (8 * (count - 2)));
    std::memcpy(room, &head, 2);
    std::memcpy(room + count - 2, &tail, 2);
  } else {
    room[0] = static_cast<char>(bytes);
  }
}

}  // namespace rv
