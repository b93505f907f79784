// Base64 text of binary data, as settings, picture packets and XML carry it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rv {

// The standard alphabet with "=" padding; with lineLength > 0 a line break
// follows every lineLength characters (none after the last line).
std::string Base64Encode(std::string_view bytes, std::size_t lineLength = 0, std::string_view lineBreak = "\r\n");

// Decodes Base64 text; characters outside the alphabet (line breaks,
// blanks) are skipped and decoding stops at the first "=".  Raises
// std::length_error when the result would exceed maxBytes.
std::string Base64Decode(std::string_view text, std::size_t maxBytes = static_cast<std::size_t>(-1));

}  // namespace rv
