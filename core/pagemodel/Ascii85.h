// The ASCII base-85 encoder for PDF inline pictures (the data an
// ASCII85Decode filter reads back).
#pragma once

#include <cstddef>
#include <string>

namespace rv {

// Encodes length bytes: groups of four bytes (first byte most significant)
// as five characters from "!" on, a zero group as "z", a final group of n
// bytes as n + 1 characters.  Lines end with CR LF; the first line holds two
// characters fewer than lineWidth, the others lineWidth.  Ends with "~>"
// (on a new line when fewer than two columns remain); no start mark.
std::string Ascii85Encode(const void* data, std::size_t length, int lineWidth);

}  // namespace rv
