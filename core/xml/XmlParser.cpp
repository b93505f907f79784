#include "core/xml/XmlParser.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/xml/XmlChars.h"

namespace rv {

namespace {

// How much of the unread input an error message shows.
constexpr std::size_t ExcerptLength = 40;

std::string Excerpt(std::string_view bytes) {
  if (bytes.size() <= ExcerptLength) return std::string(bytes);
  return std::string(bytes.substr(0, ExcerptLength)) + "...";
}

// Counts the line feeds eight bytes at a time: a byte of the word XORed
// with LF is zero exactly where the word holds a LF.
int CountLines(const char* p, std::size_t n) {
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL, lf = 0x0A0A0A0A0A0A0A0AULL;
  int lines = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    const std::uint64_t x = w ^ lf;
    const std::uint64_t nonzero = ((x & low7) + low7) | x;
    // One high bit per LF byte; the multiplication adds them up in the top byte.
    lines += static_cast<int>((((~nonzero & ~low7) >> 7) * 0x0101010101010101ULL) >> 56);
  }
  for (; i < n; ++i) lines += p[i] == '\n';
  return lines;
}

// Word-at-a-time tests: a high bit set in each byte of the word that
// equals c.
constexpr std::uint64_t Ones = 0x0101010101010101ULL;
constexpr std::uint64_t Highs = 0x8080808080808080ULL;
inline std::uint64_t BytesEqual(std::uint64_t w, char c) {
  const std::uint64_t x = w ^ (Ones * static_cast<unsigned char>(c));
  return (x - Ones) & ~x & Highs;
}

// Bytes that matter inside a start tag: the end, a stray "<", "=" and the
// quotation marks; every other byte is skipped without a branch.
struct StartTagTable {
  bool special[256] = {};
  StartTagTable() {
    for (unsigned char c : {'>', '<', '=', '"', '\''}) special[c] = true;
  }
};
const StartTagTable kStartTag;

// The index of the first byte from i on that may matter: outside a value
// any special byte, inside one its closing mark or "<".  Skips eight bytes
// at a time where none can be.
std::size_t SkipPlain(const char* base, std::size_t i, std::size_t end, char quote) {
  for (; i + 8 <= end; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, base + i, 8);
    const std::uint64_t hit = quote ? BytesEqual(w, quote) | BytesEqual(w, '<')
                                    : BytesEqual(w, '>') | BytesEqual(w, '<') | BytesEqual(w, '=') |
                                          BytesEqual(w, '"') | BytesEqual(w, '\'');
    if (hit) return i + static_cast<std::size_t>(__builtin_ctzll(hit) >> 3);
  }
  return i;
}

}  // namespace

TNorvCustomParser::TNorvCustomParser(TStream& stream, int blockSize)
    : stream_(stream), blockSize_(blockSize > 0 ? static_cast<std::size_t>(blockSize) : DefaultBlockSize) {}

bool TNorvCustomParser::EnsureSlow() {
  if (!started_) {
    started_ = true;
    startPosition_ = stream_.Position();
    buffer_.resize(blockSize_);
    Refill();
  }
  while (cur_ >= filled_) {
    if (eof_) return false;
    Refill();
  }
  return true;
}

void TNorvCustomParser::Refill() {
  if (eof_) return;
  if (filled_ == buffer_.size()) {
    if (tokenStart_ == 0) {
      // A token as long as the window: grow it.  The step doubles the
      // window, so a long token costs linear copying, not quadratic.
      buffer_.resize(buffer_.size() + std::max(blockSize_, buffer_.size()));
    } else {
      const std::size_t drop = tokenStart_;
      droppedBytes_ += static_cast<std::int64_t>(drop);
      std::memmove(buffer_.data(), buffer_.data() + drop, filled_ - drop);
      filled_ -= drop;
      cur_ -= drop;
      textStart_ = textStart_ >= drop ? textStart_ - drop : 0;
      textEnd_ = textEnd_ >= drop ? textEnd_ - drop : 0;
      tokenStart_ = 0;
    }
  }
  while (filled_ < buffer_.size()) {
    std::size_t got = stream_.Read(buffer_.data() + filled_, buffer_.size() - filled_);
    if (got == 0) {
      eof_ = true;
      break;
    }
    filled_ += got;
  }
}

std::uint8_t TNorvCustomParser::NextToken() {
  // The previous token is no longer needed; the window may drop it.
  tokenStart_ = std::min(cur_, filled_);
  SkipBlanks();
  ReadToken();
  return tokenType_;
}

void TNorvCustomParser::ReadToken() { MarkToken(); }

void TNorvCustomParser::Back(int count) {
  if (count <= 0) return;
  cur_ -= std::min(static_cast<std::size_t>(count), cur_ - tokenStart_);
}

void TNorvCustomParser::SkipBlanks() {
  while (Ensure()) {
    while (cur_ < filled_ && xmlchars::IsBlank(buffer_[cur_])) ++cur_;
    if (cur_ < filled_) return;
  }
}

bool TNorvCustomParser::Match(std::string_view text) {
  // Offsets relative to the token start survive a sliding window.
  const std::size_t rel = cur_ - tokenStart_;
  for (char c : text) {
    if (!Ensure() || buffer_[cur_] != c) {
      cur_ = tokenStart_ + rel;
      return false;
    }
    ++cur_;
  }
  return true;
}

void TNorvCustomParser::ScanUntil(std::string_view terminator, std::string_view forbidden) {
  const char first = terminator.front();
  for (;;) {
    if (!Ensure()) Error("Premature End of File... expecting " + std::string(terminator));
    const char* base = buffer_.data();
    const char* p = base + cur_;
    const char* end = base + filled_;
    const char* hit = nullptr;
    if (forbidden.empty()) {
      hit = static_cast<const char*>(std::memchr(p, first, static_cast<std::size_t>(end - p)));
    } else {
      // At most two forbidden bytes (the lexer forbids "<" and ">").
      const char f0 = forbidden[0];
      const char f1 = forbidden.size() > 1 ? forbidden[1] : f0;
      for (; p < end; ++p) {
        const char c = *p;
        if (c == first) {
          hit = p;
          break;
        }
        if (c == f0 || c == f1) {
          cur_ = static_cast<std::size_t>(p - base);
          Error("Expecting " + std::string(terminator) + " but found " + std::string(1, c));
        }
      }
    }
    if (!hit) {
      cur_ = filled_;
      continue;
    }
    cur_ = static_cast<std::size_t>(hit - base);
    textEnd_ = cur_;
    if (Match(terminator)) return;
    ++cur_;
  }
}

int TNorvCustomParser::Line() const {
  // Lines are counted only when asked (for error messages): the bytes the
  // window has dropped are read again from the stream, which is then put
  // back where it was.
  int lines = 1 + CountLines(buffer_.data(), std::min(cur_, filled_));
  if (droppedBytes_ > 0) {
    const std::int64_t resume = stream_.Position();
    stream_.SetPosition(startPosition_);
    std::vector<char> block(64 * 1024);
    for (std::int64_t left = droppedBytes_; left > 0;) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
      const std::size_t got = stream_.Read(block.data(), want);
      if (got == 0) break;
      lines += CountLines(block.data(), got);
      left -= static_cast<std::int64_t>(got);
    }
    stream_.SetPosition(resume);
  }
  return lines;
}

void TNorvCustomParser::Error(const std::string& message) const {
  std::string_view rest;
  if (cur_ < filled_) rest = std::string_view(buffer_.data() + cur_, filled_ - cur_);
  throw ENorvParserError("Parsing Error on line " + std::to_string(Line()) + ":\r\n\r\n" + message + " (" +
                         Excerpt(rest) + ")");
}

// --- the XML lexer -------------------------------------------------------

TNorvXMLParser::TNorvXMLParser(TStream& stream, int blockSize) : TNorvCustomParser(stream, blockSize) {
  NextToken();
}

void TNorvXMLParser::ReadToken() {
  MarkToken();
  tokenType_ = xtEndOfData;
  if (!Ensure()) return;
  const unsigned char c = static_cast<unsigned char>(Byte());
  if (c == '<') {
    ReadMarkup();
    return;
  }
  if (c == 0xFF || c == 0xFE || c == 0xEF) {
    using namespace std::string_view_literals;
    if (Match("\xFF\xFE\x00\x00"sv)) {
      tokenType_ = xtBomUtf32LE;
    } else if (Match("\xFF\xFE"sv)) {
      tokenType_ = xtBomUtf16LE;
    } else if (Match("\xFE\xFF"sv)) {
      tokenType_ = xtBomUtf16BE;
    } else if (Match("\xEF\xBB\xBF"sv)) {
      tokenType_ = xtBomUtf8;
    } else {
      ReadText();
      return;
    }
    textStart_ = textEnd_ = cur_;
    return;
  }
  ReadText();
}

void TNorvXMLParser::ReadMarkup() {
  Advance();
  if (!Ensure()) Error("Premature End of File... expecting a tag after <");
  const char c = Byte();
  if (c == '!') {
    Advance();
    if (Match("DOCTYPE ")) {
      textStart_ = cur_;
      ScanUntil(">", {});
      tokenType_ = xtDocType;
    } else if (Ensure() && Byte() == '-') {
      Advance();
      if (!Ensure() || Byte() != '-') Error("Invalid Character after !- expected -");
      Advance();
      textStart_ = cur_;
      ScanUntil("-->", {});
      tokenType_ = xtComment;
    } else {
      if (!Ensure() || Byte() != '[') Error("Invalid Character after !");
      Advance();
      if (!Match("CDATA[")) Error("Invalid Characters after ![ expected CDATA[");
      textStart_ = cur_;
      ScanUntil("]]>", {});
      tokenType_ = xtCData;
    }
  } else if (c == '/') {
    Advance();
    textStart_ = cur_;
    ScanUntil(">", "<");
    tokenType_ = xtEndTag;
  } else if (c == '?') {
    Advance();
    textStart_ = cur_;
    // Only the lower-case "xml " opens the declaration; the text keeps it.
    const bool declaration = Match("xml ");
    ScanUntil("?>", "<>");
    tokenType_ = declaration ? xtDeclaration : xtProcessing;
  } else {
    textStart_ = cur_;
    ScanStartTag();
    tokenType_ = xtStartTag;
  }
}

// A start tag ends at the first ">" outside a quoted attribute value: a
// quotation mark after "=" (and blanks) opens a value that runs to the same
// mark, as the attribute parser reads it.  A "<" anywhere in the tag is an error, so
// a runaway quote is caught at the next tag.
void TNorvXMLParser::ScanStartTag() {
  char quote = 0;
  bool afterEquals = false;
  for (;;) {
    if (!Ensure()) Error("Premature End of File... expecting >");
    const char* base = buffer_.data();
    std::size_t i = cur_;
    while (i < filled_) {
      // A value without quotation marks clears afterEquals at its first
      // byte, so bytes are only skipped in bulk while it is off.
      if (!afterEquals) i = SkipPlain(base, i, filled_, quote);
      if (i >= filled_) break;
      const char c = base[i];
      if (quote) {
        if (c == quote) quote = 0;
        else if (c == '<') {
          cur_ = i;
          Error("Expecting > but found <");
        }
        ++i;
        continue;
      }
      if (!kStartTag.special[static_cast<unsigned char>(c)]) {
        // A value without quotation marks: no quote opens after it.
        if (afterEquals && !xmlchars::IsBlank(c)) afterEquals = false;
        ++i;
        continue;
      }
      switch (c) {
        case '>':
          textEnd_ = i;
          cur_ = i + 1;
          return;
        case '<':
          cur_ = i;
          Error("Expecting > but found <");
        case '=':
          afterEquals = true;
          break;
        default:  // a quotation mark
          if (afterEquals) {
            quote = c;
            afterEquals = false;
          }
          break;
      }
      ++i;
    }
    cur_ = filled_;
  }
}

void TNorvXMLParser::ReadText() {
  for (;;) {
    if (!Ensure()) {
      std::string_view gathered(buffer_.data() + textStart_, filled_ - textStart_);
      Error("Premature End of File... " + Excerpt(gathered));
    }
    const char* base = buffer_.data();
    const void* hit = std::memchr(base + cur_, '<', filled_ - cur_);
    if (hit) {
      cur_ = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
      textEnd_ = cur_;
      tokenType_ = xtText;
      return;
    }
    cur_ = filled_;
  }
}

}  // namespace rv
