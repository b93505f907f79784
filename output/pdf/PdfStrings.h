// Text as PDF writes it: literal strings of WinAnsi (Windows-1252) bytes,
// document titles that a reader shows, and comment lines that can carry
// outside text without breaking the file.
#pragma once

#include <string>
#include <string_view>

namespace rv {

// "(" + text + ")": "(", ")" and "\" get a "\" before them, the bytes 32 to
// 127 and the byte 25 stay as they are, every byte from 128 up is written
// "\ooo" (three octal digits; "?" for the five codes Windows-1252 leaves
// undefined) and other control bytes are dropped.
std::string PDFString(std::string_view text);
// The same literal appended to out.
void AppendPDFString(std::string& out, std::string_view text);

// A text string of a title the reader shows (outline entries, the document
// information): PDFString when every byte means the same character in
// PDFDocEncoding, else a UTF-16BE hex string "<FEFF...>" (the Euro sign and
// the other Windows-1252 characters from 128 to 160 sit elsewhere there).
std::string PDFTextString(std::string_view text);

// Comment text with every control byte turned into a blank, so that what it
// holds can neither end the comment early nor add a line the byte count of
// the file does not know.
std::string CommentText(std::string_view text);

}  // namespace rv
