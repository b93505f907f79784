#include "platform/text/Wildcard.h"

#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// The character set "[...]" at mask[m]: members, ranges "a-z" and a leading
// "!" or "^" for "any character but these".  A "]" right after the opening
// (or the negation) is a member, and so is a "-" at either end.  Returns
// false when no "]" closes the set, in which case "[" is a plain character;
// otherwise sets end to the position after the set and matched to whether c
// is in it, ignoring ASCII case.
bool MatchSet(std::string_view mask, std::size_t m, char c, std::size_t& end, bool& matched) {
  std::size_t i = m + 1;
  const bool negate = i < mask.size() && (mask[i] == '!' || mask[i] == '^');
  if (negate) ++i;
  const auto upper = static_cast<unsigned char>(AsciiUpper(c));
  const auto lower = static_cast<unsigned char>(AsciiLower(c));
  bool in = false;
  for (bool first = true; i < mask.size(); first = false) {
    if (mask[i] == ']' && !first) {
      end = i + 1;
      matched = in != negate;
      return true;
    }
    auto lo = static_cast<unsigned char>(mask[i]), hi = lo;
    if (i + 2 < mask.size() && mask[i + 1] == '-' && mask[i + 2] != ']') {
      hi = static_cast<unsigned char>(mask[i + 2]);
      i += 3;
    } else {
      ++i;
    }
    in |= (upper >= lo && upper <= hi) || (lower >= lo && lower <= hi);
  }
  return false;
}

// Whether the single-character token at mask[m] ("?", a set or a plain
// character) matches c; next is the position after the token.
bool MatchOne(std::string_view mask, std::size_t m, char c, TMaskSyntax syntax, std::size_t& next) {
  next = m + 1;
  if (mask[m] == '?') return true;
  bool matched = false;
  if (mask[m] == '[' && syntax == TMaskSyntax::WithSets && MatchSet(mask, m, c, next, matched)) return matched;
  return AsciiUpper(mask[m]) == AsciiUpper(c);
}

// Iterative glob match with one back-tracking point: linear in practice and
// never recursive, so a hostile mask such as "*a*a*a*a*b" cannot blow up.
bool Glob(std::string_view name, std::string_view mask, TMaskSyntax syntax) {
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    std::size_t next = 0;
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && MatchOne(mask, m, name[n], syntax, next)) {
      ++n;
      m = next;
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

bool MatchesMask(std::string_view name, std::string_view mask, TMaskSyntax syntax) {
  if (Glob(name, mask, syntax)) return true;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*")
    return Glob(name, mask.substr(0, mask.size() - 2), syntax);
  return false;
}

}  // namespace rv
