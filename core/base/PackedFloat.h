// The packed number: a 32-bit word W cut into 7-bit groups, least
// significant first, 1 to 5 bytes on the wire, bit 7 set on the last byte.
//   bits 0-1 of W: N, the number of decimals (0-3)
//   bit 2:         sign (1 = negative)
//   bits 3-31:     M, the magnitude scaled by 10^N (at most 2^29 - 1)
// Packed strings, lengths and counts of every binary record are built on it.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/stream/Stream.h"

namespace rv {

struct TRVPackedFloat {
  std::int32_t ByteCount = 0;  // 1 to 5 meaningful bytes; 0 = no end byte met
  std::uint8_t Bytes[8] = {};  // element 0 first on the wire
};

// The largest scaled magnitude a packed number can hold.
inline constexpr std::uint32_t kMaxPackedMagnitude = (1u << 29) - 1;

// Packing and unpacking are inline (below): records of many numbers are
// written and read a number at a time, and a call per number would cost as
// much as the packing.

// Encodes value with up to decimals (0-3) decimals.  Trailing zero decimals
// are dropped (1.50 with 2 decimals is stored as 1.5 with 1).  Raises
// ENorvError when the decimals are out of range, the value is not finite or
// its scaled magnitude does not fit in 29 bits.
inline TRVPackedFloat PackFloat(int decimals, double value);
inline double UnpackFloat(const TRVPackedFloat& packed);

// A count or length as PackFloat(0, count) packs it, without the
// floating-point path; raises as PackFloat does when it does not fit.
inline TRVPackedFloat PackCount(std::uint64_t count);
// What UnpackFloat gives, rounded to the nearest integer (a count or
// length: the whole numbers need no floating-point path).
inline std::int64_t UnpackCount(const TRVPackedFloat& packed);

inline void WritePackedFloat(TStream& stream, const TRVPackedFloat& packed);
// Reads bytes up to the end byte (at most five).  Raises EStreamError when
// the stream ends first or five bytes pass without an end byte.  A number
// inside the stream's read window is decoded in place.
inline TRVPackedFloat ReadPackedFloat(TStream& stream);

// ---- Inline packing ----------------------------------------------------------

namespace detail {

inline constexpr double kPowerOfTen[4] = {1, 10, 100, 1000};

// Raise the errors PackFloat and WritePackedFloat describe; out of line, so
// that the packing itself needs no stack frame.
[[noreturn]] void RaisePackFloat(int decimals, double value);
[[noreturn]] void RaiseEmptyPacked();

// The scaled magnitude rounded to the nearest integer, ties to even, for
// 0 <= x < kMaxPackedMagnitude + 0.5.  The sum with 2^52 is rounded by the
// hardware to a whole number, ties to even (the default rounding mode,
// which nothing here changes), and that number stands in the low bits of
// the sum's mantissa.
inline std::uint32_t RoundHalfEven(double x) {
  const double shifted = x + 0x1p52;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &shifted, sizeof bits);
  return static_cast<std::uint32_t>(bits);
}

// The trailing zero decimals of every remainder modulo 1000, at most three
// (three for 0): one look-up gives them for any magnitude.
inline constexpr auto kTrailingZeros = [] {
  std::array<std::uint8_t, 1000> zeros{};
  for (std::uint32_t r = 0; r < 1000; ++r)
    zeros[r] = static_cast<std::uint8_t>(r == 0 ? 3 : r % 100 == 0 ? 2 : r % 10 == 0 ? 1 : 0);
  return zeros;
}();

// Dividing an exact multiple of 10^z (z <= 3) by it without a division: a
// shift by z and a product with the inverse of 5^z modulo 2^32.
inline constexpr std::uint32_t kInverseOfFive[4] = {1u, 0xCCCCCCCDu, 0xC28F5C29u, 0x26E978D5u};
static_assert(5u * kInverseOfFive[1] == 1u && 25u * kInverseOfFive[2] == 1u && 125u * kInverseOfFive[3] == 1u);

// A record is made and read as its count and its eight bytes taken as one
// word: inline, both stay in registers, with no byte stored and read back.
static_assert(sizeof(TRVPackedFloat) == 12 && offsetof(TRVPackedFloat, Bytes) == 4);

inline TRVPackedFloat MakeRecord(int count, std::uint64_t bytes) {
  TRVPackedFloat p;
  p.ByteCount = count;
  std::memcpy(p.Bytes, &bytes, sizeof bytes);
  return p;
}

inline std::uint64_t RecordBytes(const TRVPackedFloat& p) {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, p.Bytes, sizeof bytes);
  return bytes;
}

// The bytes a word needs and the end bit of its last byte, by the index of
// its highest set bit h: h / 7 + 1 bytes, bit 7 of the last set.  A look-up
// in place of the arithmetic of both.
struct TPackedLength {
  std::uint64_t EndBit;
  std::int32_t Count;
};
inline constexpr auto kPackedLength = [] {
  std::array<TPackedLength, 32> lengths{};
  for (int h = 0; h < 32; ++h) {
    lengths[h].Count = h / 7 + 1;
    lengths[h].EndBit = std::uint64_t{0x80} << (8 * (h / 7));
  }
  return lengths;
}();
static_assert(kPackedLength[6].Count == 1 && kPackedLength[7].Count == 2 && kPackedLength[27].Count == 4 &&
              kPackedLength[28].Count == 5 && kPackedLength[31].EndBit == std::uint64_t{0x80} << 32);

// Group k of seven bits moves up by k bits.  Moving every group from k on
// up by one bit each is adding the word with the groups below k cleared,
// so the spread is the word plus four such sums (no shift and mask per group).
constexpr std::uint64_t SpreadGroups(std::uint32_t w) {
  const std::uint64_t x = w;
  return x + (x & ~std::uint64_t{0x7F}) + 2 * (x & ~std::uint64_t{0x3FFF}) + 4 * (x & ~std::uint64_t{0x1FFFFF}) +
         8 * (x & ~std::uint64_t{0xFFFFFFF});
}

inline TRVPackedFloat PackWord(std::uint32_t w) {
  const TPackedLength& length = kPackedLength[std::bit_width(w | 1u) - 1];
  return MakeRecord(length.Count, SpreadGroups(w) | length.EndBit);
}

}  // namespace detail

inline TRVPackedFloat PackFloat(int decimals, double value) {
  if (static_cast<unsigned>(decimals) > 3) detail::RaisePackFloat(decimals, value);
  const bool negative = value < 0;  // -0.0 is not negative
  // The product is rounded to double before the tie-to-even rounding, so a
  // value reads as the decimal it was typed as: 0.05 * 10 is exactly 0.5 and
  // rounds to 0, 0.125 * 100 is 12.5 and rounds to 12.  (Carried in 80-bit
  // precision, the double nearest 0.05 would give 0.50000000000000002 and
  // round up.)
  const double product = std::fabs(value) * detail::kPowerOfTen[decimals];
  // The largest magnitude is odd, so a product of it plus a half would round
  // to one above it: smaller products are the ones that fit.  An infinite
  // or NaN value fails the test too.
  if (!(product < kMaxPackedMagnitude + 0.5)) detail::RaisePackFloat(decimals, value);
  std::uint32_t m = detail::RoundHalfEven(product);

  // The trailing zero decimals (at most n) are dropped.
  const auto n = static_cast<std::uint32_t>(decimals);
  std::uint32_t zeros = detail::kTrailingZeros[m % 1000];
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
  // The bytes are taken as a value, also for a stream without a window:
  // the record itself then never has to be stored and read back.
  const std::uint64_t bytes = detail::RecordBytes(packed);
  // At the end of a stream all eight bytes are stored at once: the count
  // then costs no branch.
  if (char* wide = stream.WriteWindowPadded(count, sizeof bytes)) {
    std::memcpy(wide, &bytes, sizeof bytes);
    return;
  }
  char* room = stream.WriteWindow(count);
  if (!room) {
    char copy[sizeof bytes];
    std::memcpy(copy, &bytes, sizeof bytes);
    stream.WriteBuffer(copy, count);
    return;
  }
  // Two stores that overlap cover any count of one to five bytes.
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

// ---- Inline unpacking --------------------------------------------------------

namespace detail {

// The word of a number's bytes, bit 7 of each cleared, without a branch per
// byte.
constexpr std::uint32_t GatherWord(std::uint64_t b) {
  return static_cast<std::uint32_t>((b & 0x7F) | ((b >> 1) & (0x7Fu << 7)) | ((b >> 2) & (0x7Fu << 14)) |
                                    ((b >> 3) & (0x7Fu << 21)) | ((b >> 4) & (0x7Full << 28)));
}

// The word of the first ByteCount bytes (at most five).
inline std::uint32_t RecordWord(const TRVPackedFloat& packed) {
  const int count = packed.ByteCount < 0 ? 0 : (packed.ByteCount > 5 ? 5 : packed.ByteCount);
  const std::uint64_t b = RecordBytes(packed) & ((std::uint64_t{1} << (8 * count)) - 1);
  return GatherWord(b & 0x7F7F7F7F7Full);
}

// A number that ends inside the first eight bytes of a read window, taken
// with one load: its byte count, its bytes (bit 7 cleared) in bytes.  0 when
// the window is shorter or no end byte stands in the first five: the
// caller then reads it through ReadPackedFloat's slow way.
inline int PackedInWindow(std::string_view window, std::uint64_t& bytes) {
  if (window.size() < 8) return 0;
  std::uint64_t b = 0;
  std::memcpy(&b, window.data(), sizeof b);
  const std::uint64_t ends = b & 0x8080808080ull;
  if (ends == 0) return 0;
  // The bytes up to the lowest end bit, the bit itself cleared.
  bytes = b & ((ends & (0 - ends)) - 1) & 0x7F7F7F7F7Full;
  return std::countr_zero(ends) / 8 + 1;
}

// The word of a number that ends inside the first eight bytes of a read
// window, with its byte count in count (0 as for PackedInWindow).  All five
// groups are gathered and the word cut to the count's after: the gathering
// does not wait for the count, which matters where the next read waits for
// the word (a string's length).
inline std::uint32_t WordInWindow(std::string_view window, std::size_t& count) {
  count = 0;
  if (window.size() < 8) return 0;
  std::uint64_t b = 0;
  std::memcpy(&b, window.data(), sizeof b);
  const std::uint64_t ends = b & 0x8080808080ull;
  if (ends == 0) return 0;
  count = static_cast<std::size_t>(std::countr_zero(ends) / 8 + 1);
  return GatherWord(b & 0x7F7F7F7F7Full) & static_cast<std::uint32_t>((std::uint64_t{1} << (7 * count)) - 1);
}

// UnpackCount of a number written with decimals.
std::int64_t RoundedCount(const TRVPackedFloat& packed);
// ReadPackedFloat of a number that does not end inside eight bytes of the
// stream's read window: byte by byte, with the errors.
TRVPackedFloat ReadPackedFloatSlow(TStream& stream);

}  // namespace detail

inline double UnpackFloat(const TRVPackedFloat& packed) {
  const std::uint32_t w = detail::RecordWord(packed);
  // Sign and scale without a branch: numbers of a record mix them freely,
  // and a branch on the sign of such numbers costs more than the rest.
  const std::int64_t negative = -static_cast<std::int64_t>((w >> 2) & 1);
  const double v = static_cast<double>((static_cast<std::int64_t>(w >> 3) ^ negative) - negative);
  return v / detail::kPowerOfTen[w & 3];
}

inline std::int64_t UnpackCount(const TRVPackedFloat& packed) {
  const std::uint32_t w = detail::RecordWord(packed);
  if ((w & 3) != 0) return detail::RoundedCount(packed);
  const auto m = static_cast<std::int64_t>(w >> 3);
  return w & 4 ? -m : m;
}

inline TRVPackedFloat ReadPackedFloat(TStream& stream) {
  std::uint64_t bytes = 0;
  if (const int count = detail::PackedInWindow(stream.ReadWindow(), bytes)) {
    stream.SkipWindow(static_cast<std::size_t>(count));
    return detail::MakeRecord(count, bytes);
  }
  return detail::ReadPackedFloatSlow(stream);
}

}  // namespace rv
