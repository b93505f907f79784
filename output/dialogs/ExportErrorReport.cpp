/*
 * Builds the line list of an error report and the mailto link that carries a subject and body. The
 * two are independent: the caller joins the lines into the body itself.
 */
#include "output/dialogs/ExportErrorReport.h"


#include "core/base/TextLines.h"
#include "platform/stream/Stream.h"
#include "platform/text/CodePage.h"

namespace rv {

namespace {

// Bytes outside the unreserved set of RFC 3986 as %XX of their UTF-8 form.
std::string PercentEncode(const std::string& win1252) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  // Encoding goes byte by byte over the UTF-8 text, so a Windows-1252 "é" (E9) becomes C3 A9 and
  // then "%C3%A9". The unsigned type keeps c >> 4 within 0 to 15, the range of kHex.
  for (unsigned char c : Win1252ToUtf8(win1252)) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> ReadDebugLines(const std::string& debugFile) {
  TMemoryStream bytes;
  bytes.LoadFromFile(debugFile);
  return SplitTextLines(bytes.Bytes());
}

std::vector<std::string> ExportErrorLines(const std::vector<std::string>& errors,
                                          const std::vector<std::string>& debugLines) {
  std::vector<std::string> lines = errors;
  lines.push_back(std::string("\r\n\r\n") + kDebugInfoSeparator + "\r\n\r\n");
  lines.insert(lines.end(), debugLines.begin(), debugLines.end());
  return lines;
}

std::string SupportMailUrl(const std::string& address, const std::string& subject, const std::string& body,
                           int bodyLimit) {
  // The cut is made before encoding, while one byte is one character, so it never splits a %XX
  // group. The finished link can be longer than bodyLimit, as an encoded byte takes three
  // characters.
  const std::string shown =
      bodyLimit > 0 && body.size() > static_cast<std::size_t>(bodyLimit) ? body.substr(0, bodyLimit) : body;
  return "mailto:" + address + "?subject=" + PercentEncode("Error Report: " + subject) + "&body=" +
         PercentEncode(shown);
}

}  // namespace rv
