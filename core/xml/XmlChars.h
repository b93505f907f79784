// Small byte-level helpers shared by the XML units: blanks are the bytes
// 0 to 32, as the lexer and the trimming of texts and names see them.
// TrimView is Trim (core/base) without the copy, for the hot paths.
#pragma once

#include <string>
#include <string_view>

#include "core/base/TextTrim.h"

namespace rv::xmlchars {

constexpr bool IsBlank(char c) { return IsTrimmedByte(c); }

inline std::string_view TrimView(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// find() for the short distances inside a tag, where a plain loop beats a
// library call.
inline std::size_t FindShort(std::string_view s, char c, std::size_t from = 0) {
  for (std::size_t i = from; i < s.size(); ++i)
    if (s[i] == c) return i;
  return std::string_view::npos;
}

// Copies text into target, keeping target's buffer.  For the short names
// and values of tags this is much cheaper than assign, whose general path
// also handles overlapping sources.
inline void CopyInto(std::string& target, std::string_view text) {
  target.clear();
  target.append(text.data(), text.size());
}

// Copies text into target unless it holds it already (names repeat from
// tag to tag); the sizes are compared before any byte.
inline void CopyIfDifferent(std::string& target, std::string_view text) {
  if (target.size() != text.size() || std::char_traits<char>::compare(target.data(), text.data(), text.size()) != 0)
    CopyInto(target, text);
}

}  // namespace rv::xmlchars
