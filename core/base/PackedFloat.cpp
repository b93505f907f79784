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
  if (scaled > static_cast<double>(kMaxPackedMagnitude))
    throw ENorvError("PackFloat: " + std::to_string(value) + " with " + std::to_string(decimals) +
                     " decimals does not fit in a packed number");

  std::uint32_t m = static_cast<std::uint32_t>(scaled);
  std::uint32_t n = static_cast<std::uint32_t>(decimals);
  while (n > 0 && m % 10 == 0) {
    m /= 10;
    --n;
  }
  const std::uint32_t w = (m << 3) | (negative ? 4u : 0u) | n;

  TRVPackedFloat p;
  int count = 1;
  for (int k = 1; k < 5; ++k)
    if ((w >> (7 * k)) != 0) count = k + 1;
  for (int k = 0; k < count; ++k) p.Bytes[k] = static_cast<std::uint8_t>((w >> (7 * k)) & 0x7F);
  p.Bytes[count - 1] |= 0x80;
  p.ByteCount = count;
  return p;
}

double UnpackFloat(const TRVPackedFloat& packed) {
  std::uint32_t w = 0;
  const int count = packed.ByteCount < 0 ? 0 : (packed.ByteCount > 5 ? 5 : packed.ByteCount);
  for (int k = 0; k < count; ++k) w += static_cast<std::uint32_t>(packed.Bytes[k] & 0x7F) << (7 * k);
  const std::uint32_t n = w & 3;
  double v = static_cast<double>(w >> 3);
  if (w & 4) v = -v;
  return v / kScale[n];
}

void WritePackedFloat(TStream& stream, const TRVPackedFloat& packed) {
  if (packed.ByteCount < 1 || packed.ByteCount > 5)
    throw ENorvError("WritePackedFloat: the packed number holds no bytes");
  stream.WriteBuffer(packed.Bytes, static_cast<std::size_t>(packed.ByteCount));
}

TRVPackedFloat ReadPackedFloat(TStream& stream) {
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

}  // namespace rv
