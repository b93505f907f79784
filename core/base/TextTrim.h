// Trimming as the system means it: every byte up to and including the blank
// (control characters too) counts as white space, at either end.
#pragma once

#include <string>
#include <string_view>

namespace rv {

constexpr bool IsTrimmedByte(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

}  // namespace rv
