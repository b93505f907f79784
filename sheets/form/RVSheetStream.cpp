/*
 * Converts a sheet between plain XML and the compressed stream. Decoding checks both lengths
 * before using them, copies the readable header with the opening form tag put back after its first
 * line, and appends the inflated body. Encoding takes the header ready made, cuts the body out of
 * the whole document after the header's end tag, and writes the lengths in the order the decoder
 * reads them.
 */
#include "sheets/form/RVSheetStream.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/base/TextTrim.h"
#include "core/base/Zlib.h"
#include "platform/text/AsciiCase.h"
#include "sheets/form/RVPage.h"

namespace rv {

namespace {

constexpr int kBestCompression = 9;

// Builds the value from the highest byte down, so 2C 01 00 00 gives 300. The unsigned char cast
// stops bytes from 0x80 up being sign-extended. The caller must make sure four bytes exist at that
// position.
std::int32_t ReadLE32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(v);
}

void AppendLE32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Lines split at LF with a CR before it dropped; a last line without its
// end counts too.
std::vector<std::string_view> Lines(std::string_view text) {
  // The views point into text, which must outlive them. "a\r\nb" gives "a" and "b"; "a\n" gives
  // just "a", with no empty line after it.
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t lf = text.find('\n', from);
    std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::size_t stop = end > from && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(text.substr(from, stop - from));
    from = lf == std::string_view::npos ? text.size() : lf + 1;
  }
  return lines;
}

[[noreturn]] void BadStream(const std::string& why) {
  throw ERVFormException("Invalid RVForm Stream Format: " + why);
}

}  // namespace

bool IsSheetFileStart(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, 4);
  return SameText(head, kSheetStreamMagic) || SameText(head, "<?xm");
}

std::optional<std::string> DecodeSheetStream(std::string_view bytes, std::int64_t maxBody) {
  const std::string_view head = bytes.substr(0, 4);
  if (SameText(head, "<?xm")) return std::nullopt;
  if (!SameText(head, kSheetStreamMagic)) throw ERVFormException("Invalid RVForm Stream Format");

  if (bytes.size() < 8) BadStream("the header length is missing");
  // The 12 below is the magic, N and U at four bytes apiece, so a 20-byte stream allows N up to 8.
  // The comparison is signed: a stream of 8 bytes gives a limit of -4, which refuses even N = 0.
  const std::int64_t n = ReadLE32(bytes, 4);
  // N and the U after it must both lie inside the stream.
  if (n < 0 || n > static_cast<std::int64_t>(bytes.size()) - 12)
    BadStream("the header length " + std::to_string(n) + " does not fit in " + std::to_string(bytes.size()) +
              " bytes");
  const std::string_view header = bytes.substr(8, static_cast<std::size_t>(n));
  const std::size_t uAt = 8 + static_cast<std::size_t>(n);
  const std::int64_t u = ReadLE32(bytes, uAt);
  if (u < 0 || u > maxBody)
    BadStream("the body length " + std::to_string(u) + " lies outside 0.." + std::to_string(maxBody));

  std::string out;
  const std::vector<std::string_view> lines = Lines(header);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 1) out.append("<TRVForm>\r\n");
    out.append(lines[i]).append("\r\n");
  }
  if (lines.size() < 2) out.append("<TRVForm>\r\n");
  // Bounded: the size is checked against what the compressed bytes can
  // hold, and the stream must give exactly U bytes.
  out += ZlibInflateExact(bytes.substr(uAt + 4), u);
  return out;
}

std::string EncodeSheetStream(std::string_view header, std::string_view document) {
  // The body starts after the header's end line of the whole document.
  std::size_t bodyStart = std::string_view::npos;
  std::size_t from = 0;
  while (from < document.size()) {
    std::size_t lf = document.find('\n', from);
    // Steps past the LF, so the body starts at the beginning of a line; an end tag on the last
    // line leaves an empty body.
    std::size_t next = lf == std::string_view::npos ? document.size() : lf + 1;
    if (SameText(Trim(document.substr(from, next - from)), "</TRVQuoteInfo>")) {
      bodyStart = next;
      break;
    }
    from = next;
  }
  if (bodyStart == std::string_view::npos)
    throw std::runtime_error("Cannot find </TRVQuoteInfo> when saving compressed XML");
  // Line ends are rewritten as CR LF before the size is taken, so U counts the bytes that are
  // really compressed, as the exact inflate needs.
  std::string body;
  for (std::string_view line : Lines(document.substr(bodyStart))) body.append(line).append("\r\n");

  std::string out(kSheetStreamMagic);
  AppendLE32(out, static_cast<std::uint32_t>(header.size()));
  out.append(header);
  AppendLE32(out, static_cast<std::uint32_t>(body.size()));
  out += ZlibCompress(body, kBestCompression);
  return out;
}

}  // namespace rv
