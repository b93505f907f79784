/*
 * Writes and reads length-prefixed strings, lists of them and bare counts, in two encodings: one
 * puts a packed number before the bytes, the other a 16-bit value with an escape to 32 bits. The
 * list functions put an int32 count in front and then call the single-string functions in order.
 * Reading follows the order of writing, since nothing in the stream tells which encoding was used.
 */
#include "core/base/PackedStrings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/base/NorvError.h"
#include "core/base/PackedFloat.h"

namespace rv {

namespace {

// As a 16-bit value this announces that an int32 follows, so the largest length the short form can
// hold is one less.
constexpr std::uint16_t kLongForm = 0xFFFF;
constexpr std::size_t kMaxShortLength = 0xFFFE;
// Packed strings up to this length are written through a window.
constexpr std::size_t kWindowedString = 4096;

// List counts are stored as int32; a larger size is refused here, before the cast could change it.
// The caller's name goes into the message.
std::int32_t ListCount(std::size_t size, const char* who) {
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw ENorvError(std::string(who) + ": the list is too long to write");
  return static_cast<std::int32_t>(size);
}

}  // namespace

void Norv_WritePackedStr(const std::string& s, TStream& stream) {
  // Raises for a string longer than kMaxPackedMagnitude before anything is written.
  const TRVPackedFloat length = PackCount(s.size());
  // A short string at the end of the stream goes in with its length in one
  // window (a long one is appended as it stands).
  if (s.size() <= kWindowedString) {
    const auto count = static_cast<std::size_t>(length.ByteCount);
    const std::uint64_t bytes = detail::RecordBytes(length);
    // At least eight bytes of room are requested because the length is stored as a whole
    // eight-byte word. For "abc" the number takes 1 byte and the string 3, so 4 bytes count and 8
    // are requested.
    if (char* room = stream.WriteWindowPadded(count + s.size(), std::max(count + s.size(), sizeof bytes))) {
      std::memcpy(room, &bytes, sizeof bytes);
      // Must come after the length: the eight-byte store also covers the places where the string
      // starts, and this copy overwrites them.
      std::memcpy(room + count, s.data(), s.size());
      return;
    }
  }
  WritePackedFloat(stream, length);
  stream.WriteBytes(s);
}

namespace detail {

std::string ReadPackedStrSlow(TStream& stream) {
  const std::int64_t length = UnpackCount(ReadPackedFloat(stream));
  // Bytes inside the read window are taken from it; otherwise ReadBytes
  // refuses a negative length and one beyond the stream's end.
  if (length >= 0) {
    // The window is fetched again because reading the length has moved the stream past it.
    const std::string_view rest = stream.ReadWindow();
    if (static_cast<std::uint64_t>(length) <= rest.size()) {
      std::string s(rest.substr(0, static_cast<std::size_t>(length)));
      stream.SkipWindow(static_cast<std::size_t>(length));
      return s;
    }
  }
  return stream.ReadBytes(length);
}

}  // namespace detail

void Norv_WritePackedStrings(const std::vector<std::string>& list, TStream& stream) {
  stream.WriteI32(ListCount(list.size(), "Norv_WritePackedStrings"));
  for (const auto& s : list) Norv_WritePackedStr(s, stream);
}

void Norv_ReadPackedStrings(std::vector<std::string>& list, TStream& stream) {
  list.clear();
  // Even an empty packed string takes one byte, its length, so the count is checked against that
  // minimum before reserve allocates for it.
  const std::size_t count = stream.CheckCount(stream.ReadI32(), 1);
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) list.push_back(Norv_ReadPackedStr(stream));
}

int Norv_WriteWordStr(const std::string& s, TStream& stream) {
  if (s.size() > kMaxShortLength) {
    if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      throw ENorvError("Norv_WriteWordStr: the string is too long to write");
    // A string of 65535 bytes is the first to come here: its length would equal the marker itself.
    // It takes 2 + 4 + 65535 = 65541 bytes.
    stream.WriteU16(kLongForm);
    stream.WriteI32(static_cast<std::int32_t>(s.size()));
    stream.WriteBytes(s);
    return static_cast<int>(s.size()) + 6;
  }
  stream.WriteU16(static_cast<std::uint16_t>(s.size()));
  stream.WriteBytes(s);
  return static_cast<int>(s.size()) + 2;
}

std::string Norv_ReadWordStr(TStream& stream) {
  const std::uint16_t shortLength = stream.ReadU16();
  if (shortLength != kLongForm) return stream.ReadBytes(shortLength);
  return stream.ReadBytes(stream.ReadI32());
}

void Norv_WriteWordStrings(const std::vector<std::string>& list, TStream& stream) {
  stream.WriteI32(ListCount(list.size(), "Norv_WriteWordStrings"));
  for (const auto& s : list) Norv_WriteWordStr(s, stream);
}

void Norv_ReadWordStrings(TStream& stream, std::vector<std::string>& list) {
  // Every word string takes at least its two length bytes.
  const std::size_t count = stream.CheckCount(stream.ReadI32(), 2);
  // Room is added to what the list already holds, since the strings are appended.
  list.reserve(list.size() + count);
  for (std::size_t i = 0; i < count; ++i) list.push_back(Norv_ReadWordStr(stream));
}

void Norv_WriteWordOrLong(std::int32_t value, TStream& stream) {
  if (value < 0) throw ENorvError("Norv_WriteWordOrLong: negative count " + std::to_string(value));
  // 65534 is written as the two bytes of 0xFFFE; 65535 needs the marker and then the int32, six
  // bytes in all.
  if (static_cast<std::uint32_t>(value) <= kMaxShortLength) {
    stream.WriteU16(static_cast<std::uint16_t>(value));
  } else {
    stream.WriteU16(kLongForm);
    stream.WriteI32(value);
  }
}

std::int32_t Norv_ReadWordOrLong(TStream& stream) {
  const std::uint16_t shortValue = stream.ReadU16();
  // The short value is unsigned, so it cannot be negative; only the long form needs the test
  // below.
  if (shortValue != kLongForm) return shortValue;
  const std::int32_t value = stream.ReadI32();
  if (value < 0) throw EStreamError("Stream read error: negative count " + std::to_string(value));
  return value;
}

}  // namespace rv
