// The separator bytes of the row format and the null text.  They appear in
// streams and in scripts, so they are fixed:
//   $1F follows every value in a row buffer, $1E ends the row buffer;
//   $B6 separates (and, in a cell written item by item, follows) the items of
//   a multi-item cell; $AC alone, like the empty text, is a null value.
#pragma once

#include <cstdint>
#include <cstring>

#include <string>
#include <string_view>

namespace rv {

inline constexpr char kValueEnd = '\x1F';
inline constexpr char kRowEnd = '\x1E';
inline constexpr char kItemSep = '\xB6';
inline constexpr char kNullChar = '\xAC';
inline const std::string kNullText(1, kNullChar);

// Empty or the single byte $AC.
inline bool IsNullText(std::string_view s) { return s.empty() || (s.size() == 1 && s[0] == kNullChar); }

// The position of the first $1E or $1F at or after start, npos when none.
// (A plain loop: find_first_of searches the set once per byte.)
inline std::size_t FindSeparator(std::string_view s, std::size_t start = 0) {
  for (std::size_t i = start; i < s.size(); ++i)
    if (s[i] == '\x1E' || s[i] == '\x1F') return i;
  return std::string_view::npos;
}

// The bits at the top of the bytes of x that are $1E or $1F: a byte is one
// of them when it equals $1E once its lowest bit is cleared, and the
// classic zero-byte test is exact on bytes whose lowest bit is clear.
inline std::uint64_t SeparatorBits(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const std::uint64_t y = (x & ~kOnes) ^ (0x1Eull * kOnes);
  return (y - kOnes) & ~y & kHigh;
}

inline bool IsSeparatorByte(char c) { return static_cast<unsigned char>(static_cast<unsigned char>(c) - 0x1E) < 2; }

// True when the value holds a byte that would split its row ($1E or $1F).
// Every value written into a grid passes here: eight bytes at a time, so
// that the short values of most cells cost a word or two.
inline bool HasRowSeparator(std::string_view s) {
  std::uint64_t bits = 0;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, s.data() + i, 8);
    bits |= SeparatorBits(x);
  }
  bool found = bits != 0;
  for (; i < s.size(); ++i) found |= IsSeparatorByte(s[i]);
  return found;
}

// Copies the value's bytes to out and returns their separator bits (see
// SeparatorBits: non-zero exactly when the value holds $1E or $1F), so that
// a row is filled and checked in one pass.  A short value moves in two
// overlapping words instead of a call to memcpy; bytes read twice are
// tested twice, and the zero bytes that fill a word never count.
inline std::uint64_t CopyValueBytes(char* out, std::string_view v) {
  const char* in = v.data();
  const std::size_t n = v.size();
  if (n >= 8) {
    std::uint64_t bits = 0, x;
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&x, in + i, 8);
      std::memcpy(out + i, &x, 8);
      bits |= SeparatorBits(x);
    }
    std::memcpy(&x, in + n - 8, 8);
    std::memcpy(out + n - 8, &x, 8);
    return bits | SeparatorBits(x);
  }
  if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, in, 4);
    std::memcpy(&b, in + n - 4, 4);
    std::memcpy(out, &a, 4);
    std::memcpy(out + n - 4, &b, 4);
    return SeparatorBits(a | (static_cast<std::uint64_t>(b) << 32));
  }
  if (n == 0) return 0;
  const auto a = static_cast<unsigned char>(in[0]), b = static_cast<unsigned char>(in[n / 2]),
             c = static_cast<unsigned char>(in[n - 1]);
  out[0] = static_cast<char>(a);
  out[n / 2] = static_cast<char>(b);
  out[n - 1] = static_cast<char>(c);
  return SeparatorBits(a | (static_cast<std::uint64_t>(b) << 8) | (static_cast<std::uint64_t>(c) << 16));
}

// How many $1E and $1F bytes s holds, eight bytes at a time.
inline std::size_t CountRowSeparators(std::string_view s) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  std::size_t count = 0, i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, s.data() + i, 8);
    // One bit a separator, at the top of its byte: the product with kOnes
    // sums the bytes into the highest (at most 8), with no call to a
    // population count the target may lack.
    count += static_cast<std::size_t>(((SeparatorBits(x) >> 7) * kOnes) >> 56);
  }
  for (; i < s.size(); ++i) count += IsSeparatorByte(s[i]);
  return count;
}

// Raises EDataGridError naming what when value holds $1E or $1F.
void CheckCellValue(std::string_view value, std::string_view what);

// The value with every $1E and $1F replaced by a blank: what importers store
// for outside text that carries those bytes.
std::string BlankRowSeparators(std::string_view value);

// Trimmed of blanks and control bytes at both ends (bytes up to $20).
std::string_view TrimControl(std::string_view s);

}  // namespace rv
