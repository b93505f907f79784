// Small byte-level helpers shared by the XML units: blanks are the bytes
// 0 to 32, as the lexer and the trimming of texts and names see them.
#pragma once

#include <string>
#include <string_view>

namespace rv::xmlchars {

constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

inline std::string_view TrimView(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

inline std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

// find() for the short distances inside a tag, where a plain loop beats a
// library call.
inline std::size_t FindShort(std::string_view s, char c, std::size_t from = 0) {
  for (std::size_t i = from; i < s.size(); ++i)
    if (s[i] == c) return i;
  return std::string_view::npos;
}

}  // namespace rv::xmlchars
