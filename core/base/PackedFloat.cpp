/*
 * Holds the less common paths of packed numbers: raising the packing errors, rounding a count that
 * has decimals, and reading a number that the inline eight-byte load could not take.
 * ReadPackedFloatSlow first looks for the end byte in what the window holds, then falls back to
 * reading byte by byte.
 */
#include "core/base/PackedFloat.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/base/NorvError.h"

namespace rv {

namespace {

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

namespace detail {

// Repeats the tests of its callers to choose the message; when the decimals are in range and the
// value is finite, only the magnitude is left as the cause.
void RaisePackFloat(int decimals, double value) {
  if (decimals < 0 || decimals > 3)
    throw ENorvError("PackFloat: decimals must be 0 to 3, not " + std::to_string(decimals));
  if (!std::isfinite(value)) throw ENorvError("PackFloat: the value is not a finite number");
  throw ENorvError("PackFloat: " + std::to_string(value) + " with " + std::to_string(decimals) +
                   " decimals does not fit in a packed number");
}

std::int64_t RoundedCount(const TRVPackedFloat& packed) {
  // Ties go to the even number in the default rounding mode: a stored 2.5 (M = 25, N = 1) gives 2.
  return static_cast<std::int64_t>(std::nearbyint(UnpackFloat(packed)));
}

TRVPackedFloat ReadPackedFloatSlow(TStream& stream) {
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
  // Nothing has been skipped yet, so the byte reads start again at the number's first byte.
  return ReadPackedFloatBytes(stream);
}

void RaiseEmptyPacked() { throw ENorvError("WritePackedFloat: the packed number holds no bytes"); }

}  // namespace detail

}  // namespace rv
