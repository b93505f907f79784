// Case folding as the system means it: "ignoring case" folds the ASCII
// letters A-Z/a-z only; every other byte (including 1252 letters such as
// $C4/$E4) compares as it stands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rv {

constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// True when the two texts are equal ignoring ASCII case.
bool SameText(std::string_view a, std::string_view b);
// Orders two texts ignoring ASCII case: negative, zero or positive.  Letters
// are compared in upper case and bytes as unsigned values, so "_" sorts
// after "Z" and 1252 letters after ASCII.
int CompareText(std::string_view a, std::string_view b);

// Comparator and hash for ordered and unordered containers keyed ignoring
// case.
struct TextLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};
struct TextEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const;
};

}  // namespace rv
