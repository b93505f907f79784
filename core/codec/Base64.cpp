/*
 * Converts bytes to Base64 text and back. Encoding has two paths: when line breaks can fall only
 * between 4-character groups, or there are none, the text is written straight into a buffer of its
 * exact size; other line lengths go character by character. Decoding takes clean groups of four at
 * once and drops to single characters around anything else, and both decoding paths fill the same
 * buffer.
 */
#include "core/codec/Base64.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <stdexcept>

namespace rv {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts kAlphabet. Characters outside it, "=" included, map to -1, which is why the elements are
// signed.
constexpr std::array<signed char, 256> MakeDecodeTable() {
  std::array<signed char, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  return t;
}
constexpr auto kDecode = MakeDecodeTable();

// Lines of whole 4-character groups (76, the picture text's, among them):
// the text is written into its final size, a group at a time.
std::string EncodeInGroups(std::string_view bytes, std::size_t lineLength, std::string_view lineBreak) {
  // Five bytes make (5 + 2) / 3 * 4 = 8 characters.
  const std::size_t chars = (bytes.size() + 2) / 3 * 4;
  // The minus one avoids a break after a full last line: with 76 per line, 76 characters need 75 /
  // 76 = 0 breaks and 80 need 1.
  const std::size_t breaks = lineLength && chars ? (chars - 1) / lineLength : 0;
  std::string out(chars + breaks * lineBreak.size(), '\0');
  char* o = out.data();
  const std::size_t groupsPerLine = lineLength / 4;
  std::size_t group = 0;
  // Puts the break before a group that opens a new line, so none follows the last one.
  auto startGroup = [&] {
    if (groupsPerLine && group == groupsPerLine) {
      o = std::copy(lineBreak.begin(), lineBreak.end(), o);
      group = 0;
    }
    ++group;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    startGroup();
    const unsigned v = p[i] << 16 | p[i + 1] << 8 | p[i + 2];
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = kAlphabet[v & 63];
    o += 4;
  }
  if (const std::size_t rest = bytes.size() - i) {
    startGroup();
    // One or two bytes remain, and the missing ones count as 0 bits. The single byte "A" (0x41)
    // gives 16 and 16, hence "QQ==".
    const unsigned v = p[i] << 16 | (rest == 2 ? p[i + 1] << 8 : 0);
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    o[3] = '=';
    o += 4;
  }
  assert(o == out.data() + out.size());
  return out;
}

}  // namespace

std::string Base64Encode(std::string_view bytes, std::size_t lineLength, std::string_view lineBreak) {
  // A lineLength of 0 also goes this way and gets no breaks.
  if (lineLength % 4 == 0) return EncodeInGroups(bytes, lineLength, lineBreak);
  std::string out;
  const std::size_t chars = (bytes.size() + 2) / 3 * 4;
  out.reserve(chars + (lineLength ? chars / lineLength * lineBreak.size() : 0));
  std::size_t column = 0;
  // Here a break may split a group: "ABCDEF" with lineLength 6 becomes "QUJDRE", a break, then
  // "VG".
  auto put = [&](char c) {
    if (lineLength && column == lineLength) {
      out.append(lineBreak);
      column = 0;
    }
    out += c;
    ++column;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = p[i] << 16 | p[i + 1] << 8 | p[i + 2];
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put(kAlphabet[v & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest) {
    const unsigned v = p[i] << 16 | (rest == 2 ? p[i + 1] << 8 : 0);
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    put('=');
  }
  return out;
}

std::string Base64Decode(std::string_view text, std::size_t maxBytes) {
  // Written into a buffer sized for the whole text, cut to what it holds.
  std::string out(std::min(text.size() / 4 * 3 + 3, maxBytes), '\0');
  std::size_t size = 0;
  unsigned acc = 0;
  int bits = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    // Four alphabet characters in a row, on a group boundary, are three
    // bytes at once: the run between two line breaks of a picture's text.
    if (bits == 0 && end - p >= 4 && size + 3 <= out.size()) {
      // One -1 among the four makes the OR below negative, and the group is then left to the
      // single-character path.
      const int a = kDecode[static_cast<unsigned char>(p[0])], b = kDecode[static_cast<unsigned char>(p[1])];
      const int c = kDecode[static_cast<unsigned char>(p[2])], d = kDecode[static_cast<unsigned char>(p[3])];
      if ((a | b | c | d) >= 0) {
        const unsigned v = static_cast<unsigned>(a) << 18 | static_cast<unsigned>(b) << 12 |
                           static_cast<unsigned>(c) << 6 | static_cast<unsigned>(d);
        out[size] = static_cast<char>(v >> 16);
        out[size + 1] = static_cast<char>(v >> 8);
        out[size + 2] = static_cast<char>(v);
        size += 3;
        p += 4;
        continue;
      }
    }
    const char ch = *p++;
    if (ch == '=') break;
    const int v = kDecode[static_cast<unsigned char>(ch)];
    if (v < 0) continue;
    // Old bits shift out at the top; only the lowest bits of acc are still to be used.
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // Near the limit the group path no longer fits, so the check is made per byte: "QUJD" with
      // maxBytes 2 stores "AB" and raises at the third byte.
      if (size >= maxBytes) throw std::length_error("Base64 data exceeds its size limit");
      out[size++] = static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  // Fewer than 8 bits left over at the end are dropped, so a lone character yields nothing.
  out.resize(size);
  return out;
}

}  // namespace rv
