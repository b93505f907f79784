#include "core/base/PackedFloat.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/base/NorvError.h"

namespace rv {

namespace {

constexpr double kPowerOfTen[4] = {1, 10, 100, 1000};

// The scaled magnitude rounded to the nearest integer, ties to even, or
// kMaxPackedMagnitude + 1 for anything larger than fits.  Below 2^32 the
// sum with 2^52 is rounded by the hardware to a whole number, ties to even
// (the default rounding mode, which nothing here changes), and that number
// stands in the low bits of the sum's mantissa.
std::uint32_t RoundHalfEven(double x) {
  if (!(x < 2.0 * kMaxPackedMagnitude)) return kMaxPackedMagnitude + 1;
  const double shifted = x + 0x1p52;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &shifted, sizeof bits);
  const auto r = static_cast<std::uint32_t>(bits);
  return r > kMaxPackedMagnitude ? kMaxPackedMagnitude + 1 : r;
}

// Dividing an exact multiple of 10^z (z <= 3) by it without a division: a
// shift by z and a product with the inverse of 5^z modulo 2^32.
constexpr std::uint32_t kInverseOfFive[4] = {1u, 0xCCCCCCCDu, 0xC28F5C29u, 0x26E978D5u};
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

// The word of the first ByteCount bytes (at most five), without a branch per
// byte.
std::uint32_t Word(const TRVPackedFloat& packed) {
  const int count = packed.ByteCount < 0 ? 0 : (packed.ByteCount > 5 ? 5 : packed.ByteCount);
  std::uint64_t b = RecordBytes(packed);
  b &= ((std::uint64_t{1} << (8 * count)) - 1) & 0x7F7F7F7F7Full;
  return static_cast<std::uint32_t>((b & 0x7F) | ((b >> 1) & (0x7Fu << 7)) | ((b >> 2) & (0x7Fu << 14)) |
                                    ((b >> 3) & (0x7Fu << 21)) | ((b >> 4) & (0x7Full << 28)));
}

[[noreturn]] void TooLarge(double value, int decimals) {
  throw ENorvError("PackFloat: " + std::to_string(value) + " with " + std::to_string(decimals) +
                   " decimals does not fit in a packed number");
}

// Byte by byte through Read: a number that crosses the end of the stream's
// read window, or a stream without one.
TRVPackedFloat ReadPackedFloatBytes(TStream& stream) {
  TRVPackedFloat p;
  for (int k = 0; k < 5; ++k) {
    std::uint8_t b = 0;
    if (stream.Read(&b, 1) != 1) throw EStreamError("Stream read error: the stream ended early");
    p.Bytes[k] = b & 0x7F;
    if (b & 0x80) {
      p.ByteCount = k + 1;
      return p;
    }
  }
  throw EStreamError("Stream read error: packed number without an end byte");
}

}  // namespace

TRVPackedFloat PackFloat(int decimals, double value) {
  if (decimals < 0 || decimals > 3)
    throw ENorvError("PackFloat: decimals must be 0 to 3, not " + std::to_string(decimals));
  if (!std::isfinite(value)) throw ENorvError("PackFloat: the value is not a finite number");

  const bool negative = value < 0;  // -0.0 is not negative
  // The product is rounded to double before the tie-to-even rounding, so a
  // value reads as the decimal it was typed as: 0.05 * 10 is exactly 0.5 and
  // rounds to 0, 0.125 * 100 is 12.5 and rounds to 12.  (Carried in 80-bit
  // precision, the double nearest 0.05 would give 0.50000000000000002 and
  // round up.)
  const double product = std::fabs(value) * kPowerOfTen[decimals];
  std::uint32_t m = RoundHalfEven(product);
  if (m > kMaxPackedMagnitude) TooLarge(value, decimals);

  // The trailing zero decimals (at most n) are dropped; the three tests
  // do not wait for each other as a loop of divisions would.
  const auto n = static_cast<std::uint32_t>(decimals);
  std::uint32_t zeros = static_cast<std::uint32_t>(m % 10 == 0) + static_cast<std::uint32_t>(m % 100 == 0) +
                        static_cast<std::uint32_t>(m % 1000 == 0);
  zeros = zeros < n ? zeros : n;
  m = (m >> zeros) * kInverseOfFive[zeros];
  return PackWord((m << 3) | (negative ? 4u : 0u) | (n - zeros));
}

double UnpackFloat(const TRVPackedFloat& packed) {
  const std::uint32_t w = Word(packed);
  // Sign and scale without a branch: numbers of a record mix them freely.
  const auto m = static_cast<std::int64_t>(w >> 3);
  const double v = static_cast<double>(w & 4 ? -m : m);
  return v / kPowerOfTen[w & 3];
}

TRVPackedFloat PackCount(std::uint64_t count) {
  if (count > kMaxPackedMagnitude) TooLarge(static_cast<double>(count), 0);
  return PackWord(static_cast<std::uint32_t>(count) << 3);
}

std::int64_t UnpackCount(const TRVPackedFloat& packed) {
  const std::uint32_t w = Word(packed);
  if ((w & 3) != 0) return static_cast<std::int64_t>(std::nearbyint(UnpackFloat(packed)));
  const auto m = static_cast<std::int64_t>(w >> 3);
  return w & 4 ? -m : m;
}

void WritePackedFloat(TStream& stream, const TRVPackedFloat& packed) {
  if (packed.ByteCount < 1 || packed.ByteCount > 5)
    throw ENorvError("WritePackedFloat: the packed number holds no bytes");
  const auto count = static_cast<std::size_t>(packed.ByteCount);
  char* room = stream.WriteWindow(count);
  if (!room) {
    stream.WriteBuffer(packed.Bytes, count);
    return;
  }
  // Two stores that overlap cover any count of one to five bytes.
  const std::uint64_t bytes = RecordBytes(packed);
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

TRVPackedFloat ReadPackedFloat(TStream& stream) {
  const std::string_view window = stream.ReadWindow();
  if (window.size() >= 8) {
    // Eight bytes at once: the end byte is the first of the five with bit 7.
    std::uint64_t b = 0;
    std::memcpy(&b, window.data(), sizeof b);
    const std::uint64_t ends = b & 0x8080808080ull;
    if (ends != 0) {
      const int count = std::countr_zero(ends) / 8 + 1;  // at most five
      b &= ((std::uint64_t{1} << (8 * count)) - 1) & 0x7F7F7F7F7Full;
      stream.SkipWindow(static_cast<std::size_t>(count));
      return MakeRecord(count, b);
    }
  }
  const std::size_t n = window.size() < 5 ? window.size() : 5;
  TRVPackedFloat p;
  for (std::size_t k = 0; k < n; ++k) {
    const auto b = static_cast<std::uint8_t>(window[k]);
    p.Bytes[k] = b & 0x7F;
    if (b & 0x80) {
      p.ByteCount = static_cast<std::int32_t>(k + 1);
      stream.SkipWindow(k + 1);
      return p;
    }
  }
  if (n == 5) {
    stream.SkipWindow(5);  // as far as a byte-by-byte read gets
    throw EStreamError("Stream read error: packed number without an end byte");
  }
  return ReadPackedFloatBytes(stream);
}

}  // namespace rv
