#include "core/base/PackedFloat.h"

#include <cmath>
#include <string>

#include "core/base/NorvError.h"

namespace rv {

namespace {

constexpr std::uint32_t kScale[4] = {1, 10, 100, 1000};

// Rounds to the nearest integer, ties to even.  Whole numbers (every
// length and count) need no rounding at all.
double RoundHalfEven(double x) {
  const double floor = std::floor(x);
  const double diff = x - floor;
  if (diff == 0) return floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

// The 1 to 5 bytes of a word, bit 7 set on the last.
TRVPackedFloat PackWord(std::uint32_t w) {
  TRVPackedFloat p;
  int count = 1;
  for (int k = 1; k < 5; ++k)
    if ((w >> (7 * k)) != 0) count = k + 1;
  for (int k = 0; k < count; ++k) p.Bytes[k] = static_cast<std::uint8_t>((w >> (7 * k)) & 0x7F);
  p.Bytes[count - 1] |= 0x80;
  p.ByteCount = count;
  return p;
}

std::uint32_t Word(const TRVPackedFloat& packed) {
  std::uint32_t w = 0;
  const int count = packed.ByteCount < 0 ? 0 : (packed.ByteCount > 5 ? 5 : packed.ByteCount);
  for (int k = 0; k < count; ++k) w += static_cast<std::uint32_t>(packed.Bytes[k] & 0x7F) << (7 * k);
  return w;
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
  const double product = std::fabs(value) * static_cast<double>(kScale[decimals]);
  const double scaled = RoundHalfEven(product);
  if (scaled > static_cast<double>(kMaxPackedMagnitude)) TooLarge(value, decimals);

  std::uint32_t m = static_cast<std::uint32_t>(scaled);
  std::uint32_t n = static_cast<std::uint32_t>(decimals);
  while (n > 0 && m % 10 == 0) {
    m /= 10;
    --n;
  }
  return PackWord((m << 3) | (negative ? 4u : 0u) | n);
}

double UnpackFloat(const TRVPackedFloat& packed) {
  const std::uint32_t w = Word(packed);
  const std::uint32_t n = w & 3;
  double v = static_cast<double>(w >> 3);
  if (w & 4) v = -v;
  return n == 0 ? v : v / kScale[n];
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
  stream.WriteBuffer(packed.Bytes, static_cast<std::size_t>(packed.ByteCount));
}

TRVPackedFloat ReadPackedFloat(TStream& stream) {
  const std::string_view window = stream.ReadWindow();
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
