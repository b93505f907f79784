// Windows-1252 and UTF-8.  Text inside the system is std::string holding
// Windows-1252 bytes; these conversions are used only at the edges (Qt, XML
// files, SQLite), where text is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace rv {

// Every byte becomes its character in UTF-8.  The five bytes that 1252 leaves
// undefined ($81, $8D, $8F, $90, $9D) become U+0081 etc., so the conversion
// loses nothing and Utf8ToWin1252 gives the same bytes back.
std::string Win1252ToUtf8(std::string_view text);

// Every character becomes its 1252 byte; a character that 1252 cannot hold,
// and every byte of a malformed UTF-8 sequence, becomes "?".
std::string Utf8ToWin1252(std::string_view utf8);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF).  Pure ASCII is valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

// Text read from outside that should be UTF-8 but may be older 1252 text:
// valid UTF-8 is converted, anything else is taken as 1252 bytes as they are.
std::string Utf8OrWin1252ToWin1252(std::string_view bytes);

// The Unicode code point of one 1252 byte, and the 1252 byte of a code point
// (-1 when 1252 has no such character).
char32_t Win1252ToCodePoint(unsigned char byte);
int CodePointToWin1252(char32_t codePoint);

}  // namespace rv
