/*
 * Converts the fixed request and reply headers, and the extended request header, between fields
 * and bytes. The fixed headers are laid out at absolute offsets by small helpers for integers and
 * short strings. The extended header is a run of name and value strings, read until the stated
 * length is used up. Encoding starts from a zeroed buffer, and decoding checks the size before it
 * touches a byte.
 */
#include "engine/protocol/RequestHeader.h"

#include <algorithm>
#include <cstring>

#include "core/base/PackedStrings.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {
namespace {

// Fills a field of width + 1 bytes, a length byte and then the text, cut to width. "anna" at
// offset 6 puts 4 in byte 6 and the letters in bytes 7 to 10; the rest keeps the zeros of the
// buffer.
void PutShortString(std::string& out, std::size_t offset, std::size_t width, std::string_view s) {
  const std::size_t n = std::min(width, s.size());
  out[offset] = static_cast<char>(n);
  std::memcpy(out.data() + offset + 1, s.data(), n);
}

std::string GetShortString(std::string_view in, std::size_t offset, std::size_t width) {
  const std::size_t n = std::min<std::size_t>(width, static_cast<unsigned char>(in[offset]));
  return std::string(in.substr(offset + 1, n));
}

template <typename T>
void PutLE(std::string& out, std::size_t offset, T value) {
  // The lowest byte goes first whatever the machine's own order: the 16-bit value 0x1234 becomes
  // 34 12, and a 64-bit -1 becomes eight FF bytes.
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out[offset + i] = static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i));
}

template <typename T>
T GetLE(std::string_view in, std::size_t offset) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    v |= std::uint64_t{static_cast<unsigned char>(in[offset + i])} << (8 * i);
  return static_cast<T>(v);
}

}  // namespace

std::string TRequestHeader::Encode() const {
  std::string out(kRequestHeaderSize, '\0');
  PutLE(out, 0, Total);
  PutLE(out, 4, Code);
  // Each offset follows from the field before it: 6 + 1 + 16 = 23, then 23 + 1 + 32 = 56, and
  // three 8-byte versions end at 80, the last byte.
  PutShortString(out, 6, kHeaderUserNameWidth, UserName);
  PutShortString(out, 23, kHeaderSheetNameWidth, SheetName);
  PutLE(out, 56, SheetVersion);
  PutLE(out, 64, MasterVersion);
  PutLE(out, 72, ClientExeVersion);
  out[80] = static_cast<char>(ProgressRefinement);
  return out;
}

TRequestHeader TRequestHeader::Decode(std::string_view in) {
  if (in.size() < kRequestHeaderSize) throw EStreamError("Request header too short");
  TRequestHeader h;
  h.Total = GetLE<std::int32_t>(in, 0);
  h.Code = GetLE<std::uint16_t>(in, 4);
  h.UserName = GetShortString(in, 6, kHeaderUserNameWidth);
  h.SheetName = GetShortString(in, 23, kHeaderSheetNameWidth);
  h.SheetVersion = GetLE<std::int64_t>(in, 56);
  h.MasterVersion = GetLE<std::int64_t>(in, 64);
  h.ClientExeVersion = GetLE<std::int64_t>(in, 72);
  h.ProgressRefinement = static_cast<std::uint8_t>(in[80]);
  return h;
}

void TRequestHeaderEx::Clear() {
  Request = 0;
  ID.clear();
  UserName.clear();
  SheetName.clear();
}

int TRequestHeaderEx::WriteToStream(TStream& stream) const {
  int written = 0;
  // An empty value drops its name too, so that the reader always finds whole pairs.
  auto pair = [&](const char* name, const std::string& value) {
    if (value.empty()) return;
    written += Norv_WriteWordStr(name, stream);
    written += Norv_WriteWordStr(value, stream);
  };
  pair("ID", ID);
  pair("Request", Request ? std::to_string(Request) : std::string());
  pair("UserName", UserName);
  pair("SheetName", SheetName);
  return written;
}

void TRequestHeaderEx::ReadFromStream(TStream& stream, std::int64_t length) {
  Clear();
  const std::int64_t start = stream.Position();
  if (length < 0 || length > stream.Remaining()) throw EStreamError("Extended request header too short");
  while (stream.Position() - start < length) {
    const std::string name = Norv_ReadWordStr(stream);
    const std::string value = Norv_ReadWordStr(stream);
    // Each string brings its own length, so a pair that begins inside the header can end beyond
    // it, in bytes that belong to the body.
    if (stream.Position() - start > length) throw EStreamError("Extended request header overrun");
    // The value has been read by now, so a name that matches nothing leaves the stream at the next
    // pair. If a name comes twice, the later value stays.
    if (SameText(name, "ID")) {
      ID = value;
    } else if (SameText(name, "Request")) {
      // Parsed as 32 bits so that 65536 is seen and refused, where a 16-bit variable would wrap it
      // to 0.
      std::int32_t code = 0;
      if (!TryStrToInt(value, code) || code < 0 || code > 0xFFFF)
        throw EStreamError("Extended request header: invalid request code '" + value + "'");
      Request = static_cast<std::uint16_t>(code);
    } else if (SameText(name, "UserName")) {
      UserName = value;
    } else if (SameText(name, "SheetName")) {
      SheetName = value;
    }
  }
}

std::string TReplyHeader::Encode() const {
  std::string out(kReplyHeaderSize, '\0');
  PutLE(out, 0, Total);
  PutLE(out, 4, Result);
  return out;
}

TReplyHeader TReplyHeader::Decode(std::string_view in) {
  if (in.size() < kReplyHeaderSize) throw EStreamError("Reply header too short");
  return TReplyHeader{GetLE<std::int32_t>(in, 0), GetLE<std::uint16_t>(in, 4)};
}

}  // namespace rv
