// Trimming as the system means it: every byte up to and including the blank
// (control characters too) counts as white space, at either end.
#pragma once

#include <string>
#include <string_view>

namespace rv {

constexpr bool IsTrimmedByte(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The trimmed part of s, without a copy.
constexpr std::string_view TrimView(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsTrimmedByte(s[b])) ++b;
  while (e > b && IsTrimmedByte(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

}  // namespace rv
