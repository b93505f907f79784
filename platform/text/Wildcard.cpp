#include "platform/text/Wildcard.h"

#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Iterative glob match with one back-tracking point: linear in practice and
// never recursive, so a hostile mask such as "*a*a*a*a*b" cannot blow up.
bool Glob(std::string_view name, std::string_view mask) {
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || AsciiUpper(mask[m]) == AsciiUpper(name[n]))) {
      ++n, ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (Glob(name, mask)) return true;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*")
    return Glob(name, mask.substr(0, mask.size() - 2));
  return false;
}

}  // namespace rv
