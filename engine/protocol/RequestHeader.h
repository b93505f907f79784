// The byte layouts of a request and a reply on a connection:
//   request  81-byte header, optional extended header, body
//   reply    6-byte header, body
// All integers are little-endian and the records are packed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/stream/Stream.h"

namespace rv {

inline constexpr std::size_t kRequestHeaderSize = 81;
inline constexpr std::size_t kReplyHeaderSize = 6;
// Bodies move in pieces of at most this many bytes in both directions.
inline constexpr std::size_t kDataChunkSize = 8192;
inline constexpr std::size_t kMaxExtendedHeader = 0x0FFF;
inline constexpr std::uint16_t kExtendedCodeMark = 0xF000;
inline constexpr std::size_t kHeaderUserNameWidth = 16;
inline constexpr std::size_t kHeaderSheetNameWidth = 32;

// The largest Total a reader accepts in a header unless told otherwise.
// Anything above it is refused before a byte of the body is allocated.
inline constexpr std::int64_t kDefaultMaxMessageTotal = std::int64_t{256} << 20;
// The longest a request may take to arrive once it has begun, unless told
// otherwise: ten minutes, room for the largest request over a slow line.
inline constexpr int kDefaultMaxRequestMs = 10 * 60 * 1000;
// The longest a begun request may go without a byte, and the longest its
// headers may take, unless told otherwise: the two minutes a connection
// may stay silent.
inline constexpr int kDefaultMaxSilenceMs = 120 * 1000;

constexpr bool IsExtendedRequest(std::uint16_t code) { return (code & 0xF000) == 0xF000; }
constexpr std::size_t ExtendedHeaderLength(std::uint16_t code) { return code & 0x0FFF; }

struct TRequestHeader {
  std::int32_t Total = 0;  // 81 + extended header length + body length
  std::uint16_t Code = 0;  // the request code, or $F000 + extended header length
  std::string UserName;    // only the first 16 bytes travel
  std::string SheetName;   // only the first 32 bytes travel
  std::int64_t SheetVersion = 0;
  std::int64_t MasterVersion = 0;
  std::int64_t ClientExeVersion = -1;
  std::uint8_t ProgressRefinement = 0;

  // The 81 bytes; the unused bytes after each short string are zero.
  std::string Encode() const;
  // Reads 81 bytes.  A length byte larger than its field's width reads the
  // whole field and no more.  Raises EStreamError for fewer than 81 bytes.
  static TRequestHeader Decode(std::string_view bytes);
};

// The extended header: name/value pairs of word strings, written only for
// values that are not empty (the code only when it is not 0).
class TRequestHeaderEx {
public:
  std::uint16_t Request = 0;
  std::string ID;
  std::string UserName;
  std::string SheetName;

  void Clear();
  // Appends the pairs; answers the bytes written.
  int WriteToStream(TStream& stream) const;
  // Clears the fields, then reads pairs until length bytes from the current
  // position are consumed.  Names are compared ignoring case; unknown names
  // are skipped.  Raises EStreamError for a "Request" value that is not a
  // code, and for pairs that run past length.
  void ReadFromStream(TStream& stream, std::int64_t length);
};

struct TReplyHeader {
  std::int32_t Total = 0;  // body length + 6
  std::uint16_t Result = 0;

  std::string Encode() const;
  static TReplyHeader Decode(std::string_view bytes);
};

}  // namespace rv
