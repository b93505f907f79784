#include "output/pdf/PdfStrings.h"

#include "platform/text/CodePage.h"

namespace rv {

namespace {

// The codes Windows-1252 does not define; WinAnsiEncoding has no glyph for
// them either.
bool UndefinedIn1252(unsigned char c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

// PDFDocEncoding agrees with Windows-1252 below 128 and from 161 up, except
// at 173 (the soft hyphen, undefined there).
bool SameInPDFDoc(unsigned char c) { return c < 128 || (c > 160 && c != 173); }

}  // namespace

std::string PDFString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendPDFString(out, text);
  return out;
}

void AppendPDFString(std::string& out, std::string_view text) {
  out += '(';
  for (unsigned char c : text) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if ((c >= 32 && c <= 127) || c == 25) {
      out += static_cast<char>(c);
    } else if (c >= 128) {
      if (UndefinedIn1252(c)) {
        out += '?';
      } else {
        out += '\\';
        out += static_cast<char>('0' + (c >> 6));
        out += static_cast<char>('0' + ((c >> 3) & 7));
        out += static_cast<char>('0' + (c & 7));
      }
    }
  }
  out += ')';
}

std::string PDFTextString(std::string_view text) {
  bool plain = true;
  for (unsigned char c : text)
    if (!SameInPDFDoc(c)) plain = false;
  if (plain) return PDFString(text);
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<FEFF";
  const auto unit = [&](unsigned v) {
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(v >> shift) & 15];
  };
  for (unsigned char c : text) {
    // Control bytes are dropped as in the literal form.
    if (c < 32 && c != 25) continue;
    const char32_t cp = UndefinedIn1252(c) ? U'?' : Win1252ToCodePoint(c);
    unit(static_cast<unsigned>(cp));  // 1252 has no character beyond the BMP
  }
  out += '>';
  return out;
}

std::string CommentText(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return out;
}

}  // namespace rv
