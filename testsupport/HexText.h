// Bytes as lower-case hexadecimal digits without separators: the form of
// Python's bytes.hex(), so a test can compare our bytes with what an
// independent Python writer prints.
#pragma once

#include <string>

namespace rv::test {

inline std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace rv::test
