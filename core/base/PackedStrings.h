// The string encodings inside every binary record of the system:
//   packed string     packed number (0 decimals) holding the byte length L,
//                     then the L bytes ("" = 80, "abc" = 98 61 62 63)
//   word string       uint16 L (L <= 0xFFFE) then the bytes, or 0xFFFF,
//                     int32 L, then the bytes
//   lists of either   int32 count, then the strings in list order
//   word-or-long      uint16 value (<= 0xFFFE), or 0xFFFF then int32 value
// Strings are Windows-1252 bytes; lengths count bytes.  Every reader checks a
// length or count against the bytes left before allocating, and raises
// EStreamError for a negative one or one larger than the stream holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/PackedFloat.h"
#include "platform/stream/Stream.h"

namespace rv {

void Norv_WritePackedStr(const std::string& s, TStream& stream);
// Inline (below): the records of the system read many short strings.
inline std::string Norv_ReadPackedStr(TStream& stream);
void Norv_WritePackedStrings(const std::vector<std::string>& list, TStream& stream);
// Clears the list, then reads a packed string list into it.
void Norv_ReadPackedStrings(std::vector<std::string>& list, TStream& stream);

// Returns the bytes written: L + 2, or L + 6 in the long form.
int Norv_WriteWordStr(const std::string& s, TStream& stream);
std::string Norv_ReadWordStr(TStream& stream);
void Norv_WriteWordStrings(const std::vector<std::string>& list, TStream& stream);
// Appends what it reads: the list is not cleared.
void Norv_ReadWordStrings(TStream& stream, std::vector<std::string>& list);

// A count: raises ENorvError for a negative value.
void Norv_WriteWordOrLong(std::int32_t value, TStream& stream);
// Raises EStreamError for a negative long form.
std::int32_t Norv_ReadWordOrLong(TStream& stream);

// ---- Inline reading ----------------------------------------------------------

namespace detail {
// Norv_ReadPackedStr of a string whose length or bytes are not wholly inside
// the stream's read window, or whose length has decimals or a sign.
std::string ReadPackedStrSlow(TStream& stream);
}  // namespace detail

inline std::string Norv_ReadPackedStr(TStream& stream) {
  // A plain length and its bytes inside the read window are taken from it
  // at once.
  const std::string_view window = stream.ReadWindow();
  std::size_t count = 0;
  const std::uint32_t w = detail::WordInWindow(window, count);
  if (count != 0) {
    const std::size_t length = w >> 3;
    if ((w & 7) == 0 && length <= window.size() - count) {
      std::string s(window.data() + count, length);
      stream.SkipWindow(count + length);
      return s;
    }
  }
  return detail::ReadPackedStrSlow(stream);
}

}  // namespace rv
