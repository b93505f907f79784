/*
 * Folds, compares and hashes text byte by byte without consulting a locale. The functions share
 * one folding rule, so CompareText gives 0 exactly when SameText is true, and such texts hash
 * alike; containers keyed through them rely on that agreement.
 */
#include "platform/text/AsciiCase.h"

#include <functional>

namespace rv {

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

int CompareText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
    const auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // With the common part equal, the shorter text sorts first: "ab" comes before "ABC".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::size_t TextHash::operator()(std::string_view s) const {
  // FNV-1a over the upper-cased bytes: equal ignoring case, equal hash.
  std::size_t h = 14695981039346656037ull;
  for (const char c : s) {
    h ^= static_cast<unsigned char>(AsciiUpper(c));
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace rv
