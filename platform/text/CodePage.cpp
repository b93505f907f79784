/*
 * Converts between Windows-1252 and UTF-8 by way of single code points. Both directions use one
 * table for $80-$9F, and the decoder serves validation as well as conversion, so the two agree on
 * what is well formed. Conversion to 1252 does not fail: what it cannot represent becomes '?'.
 */
#include "platform/text/CodePage.h"

#include <array>

namespace rv {

namespace {

// $80-$9F of Windows-1252; the undefined bytes map to the C1 controls of the
// same value so that they survive a round trip.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// The lead byte's high bits tell the length and each further byte carries six bits: 0x20AC becomes
// E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at pos.  Returns its length and sets cp, or
// returns 0 when the bytes there are not a well-formed sequence.
std::size_t DecodeUtf8(std::string_view s, std::size_t pos, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  std::size_t len;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    // min is the smallest code point that needs this length; it lets the check at the end refuse
    // overlong forms such as C0 80, which decodes to 0.
    len = 2, min = 0x80, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (pos + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Surrogates and values above 0x10FFFF fit the bit pattern but are not valid in UTF-8.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

char32_t Win1252ToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

int CodePointToWin1252(char32_t cp) {
  // Outside $80-$9F byte and code point are equal. The rest is searched in the table: 0x20AC gives
  // $80, while code point 0x80 is not in it and gives -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

std::string Win1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  // ASCII runs, most of any document, are copied whole.
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
    out.append(text.data() + pos, end - pos);
    if (end == text.size()) break;
    AppendUtf8(out, Win1252ToCodePoint(static_cast<unsigned char>(text[end])));
    pos = end + 1;
  }
  return out;
}

std::string Utf8ToWin1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp;
    const std::size_t len = DecodeUtf8(utf8, pos, cp);
    if (len == 0) {
      out += '?';
      // Moving on by one byte finds the next good sequence again, at the price of one '?' per bad
      // byte: a lone E2 82 gives two, a valid but unmappable character one.
      ++pos;
      continue;
    }
    const int b = CodePointToWin1252(cp);
    out += b < 0 ? '?' : static_cast<char>(b);
    pos += len;
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t cp;
    const std::size_t len = DecodeUtf8(bytes, pos, cp);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

std::string Utf8OrWin1252ToWin1252(std::string_view bytes) {
  // Bytes that are valid as UTF-8 are taken as such, even if meant as 1252: C3 A9 becomes the
  // single byte E9. Plain ASCII comes out unchanged either way.
  if (IsValidUtf8(bytes)) return Utf8ToWin1252(bytes);
  return std::string(bytes);
}

}  // namespace rv
