/*
 * Copies out what remains after trimming one or both ends; a text of only trimmed bytes gives an
 * empty string.
 */
#include "core/base/TextTrim.h"

namespace rv {

std::string TrimLeft(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && IsTrimmedByte(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && IsTrimmedByte(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

}  // namespace rv
