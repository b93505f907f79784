#include "core/base/PackedFloat.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/base/NorvError.h"

namespace rv {

using detail::kPowerOfTen;
using detail::MakeRecord;
using detail::RecordBytes;

namespace {

// The word of the first ByteCount bytes (at most five), without a branch per
// byte.
std::uint32_t Word(const TRVPackedFloat& packed) {
  const int count = packed.ByteCount < 0 ? 0 : (packed.ByteCount > 5 ? 5 : packed.ByteCount);
  std::uint64_t b = RecordBytes(packed);
  b &= ((std::uint64_t{1} << (8 * count)) - 1) & 0x7F7F7F7F7Full;
  return static_cast<std::uint32_t>((b & 0x7F) | ((b >> 1) & (0x7Fu << 7)) | ((b >> 2) & (0x7Fu << 14)) |
                                    ((b >> 3) & (0x7Fu << 21)) | ((b >> 4) & (0x7Full << 28)));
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

double UnpackFloat(const TRVPackedFloat& packed) {
  const std::uint32_t w = Word(packed);
  // Sign and scale without a branch: numbers of a record mix them freely.
  const auto m = static_cast<std::int64_t>(w >> 3);
  const double v = static_cast<double>(w & 4 ? -m : m);
  return v / kPowerOfTen[w & 3];
}

std::int64_t UnpackCount(const TRVPackedFloat& packed) {
  const std::uint32_t w = Word(packed);
  if ((w & 3) != 0) return static_cast<std::int64_t>(std::nearbyint(UnpackFloat(packed)));
  const auto m = static_cast<std::int64_t>(w >> 3);
  return w & 4 ? -m : m;
}

namespace detail {

void RaisePackFloat(int decimals, double value) {
  if (decimals < 0 || decimals > 3)
    throw ENorvError("PackFloat: decimals must be 0 to 3, not " + std::to_string(decimals));
  if (!std::isfinite(value)) throw ENorvError("PackFloat: the value is not a finite number");
  throw ENorvError("PackFloat: " + std::to_string(value) + " with " + std::to_string(decimals) +
                   " decimals does not fit in a packed number");
}

void RaiseEmptyPacked() { throw ENorvError("WritePackedFloat: the packed number holds no bytes"); }

}  // namespace detail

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
