#include "core/xml/XmlParser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Bytes that matter inside a start tag: the end, a stray "<", "=", the
// quotation marks and (inside a value) "&".
struct StartTagTable {
  bool special[256] = {};
  StartTagTable() {
    for (unsigned char c : {'>', '<', '=', '"', '\'', '&'}) special[c] = true;
  }
};
const StartTagTable kStartTag;

// Finds the bytes of StartTagTable sixteen at a time (SSE2 where the
// compiler has it, which every x86-64 has) and notes on the way whether a
// byte above 127 was seen.  The bytes of a chunk are compared once; the
// positions found are handed out one by one.
class TTagScanner {
public:
  TTagScanner(const char* base, std::size_t end) : base_(base), end_(end) {}

  // The first special byte at or after i, or the end.
  std::size_t Next(std::size_t i) {
#if defined(__SSE2__)
    for (;;) {
      if (i >= chunk_ && i < chunk_ + 16) {
        const unsigned m = mask_ >> (i - chunk_);
        if (m) return i + static_cast<std::size_t>(__builtin_ctz(m));
        i = chunk_ + 16;
      }
      if (i + 16 > end_) break;
      Load(i);
    }
#endif
    for (; i < end_; ++i) {
      const auto c = static_cast<unsigned char>(base_[i]);
      high_ |= c & 0x80;
      if (kStartTag.special[c]) return i;
    }
    return end_;
  }
  bool SawHighBytes() const { return high_ != 0; }

private:
#if defined(__SSE2__)
  void Load(std::size_t i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base_ + i));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('=')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"')))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\'')), _mm_cmpeq_epi8(v, _mm_set1_epi8('&'))));
    mask_ = static_cast<unsigned>(_mm_movemask_epi8(hit));
    high_ |= static_cast<unsigned>(_mm_movemask_epi8(v));
    chunk_ = i;
  }
  std::size_t chunk_ = ~std::size_t{0} - 16;  // no chunk loaded yet
  unsigned mask_ = 0;
#endif
  const char* base_;
  std::size_t end_;
  unsigned high_ = 0;
};

// The first "<" from i on before end, or end.  high collects the top bits
// of the bytes passed and amp whether one was "&" (both also from a few
// bytes after the hit, which only makes the answers more cautious).
std::size_t FindTagOpen(const char* base, std::size_t i, std::size_t end, unsigned& high, unsigned& amp) {
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i ampersand = _mm_set1_epi8('&');
  for (; i + 16 <= end; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
    high |= static_cast<unsigned>(_mm_movemask_epi8(v));
    amp |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ampersand)));
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lt)));
    if (m) return i + static_cast<std::size_t>(__builtin_ctz(m));
  }
#endif
  for (; i < end; ++i) {
    const auto c = static_cast<unsigned char>(base[i]);
    if (c == '<') return i;
    high |= c & 0x80;
    amp |= c == '&';
  }
  return end;
}

// The first byte from i on before end that is not a blank (0 to 32), or
// end.
std::size_t SkipBlankRun(const char* base, std::size_t i, std::size_t end) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  for (; i + 16 <= end; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
    // A byte is a blank when the larger of it and 32 (unsigned) is 32.
    const unsigned blank =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, space), space)));
    if (blank != 0xFFFF) return i + static_cast<std::size_t>(__builtin_ctz(~blank));
  }
#endif
  while (i < end && xmlchars::IsBlank(base[i])) ++i;
  return i;
}

}  // namespace

TNorvCustomParser::TNorvCustomParser(TStream& stream, int blockSize)
    : stream_(stream), blockSize_(blockSize > 0 ? static_cast<std::size_t>(blockSize) : DefaultBlockSize) {}

bool TNorvCustomParser::EnsureSlow() {
  if (!started_) {
    started_ = true;
    startPosition_ = stream_.Position();
    // A stream that holds the rest of its bytes in memory (a memory
    // stream) lends them as the window: nothing is copied and nothing
    // slides.  Other streams are read into the window's own buffer.
    const std::string_view rest = stream_.ReadWindow();
    if (!rest.empty() && static_cast<std::int64_t>(rest.size()) == stream_.Size() - startPosition_) {
      base_ = rest.data();
      lent_ = rest.size();
    } else {
      buffer_.resize(blockSize_);
      base_ = buffer_.data();
    }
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
  if (lent_) {
    // The lent bytes are taken a block at a time, so that the stream's
    // position moves on as the lexer goes, as it does when reading.
    const std::size_t step = std::min(blockSize_, lent_ - filled_);
    stream_.SkipWindow(step);
    filled_ += step;
    eof_ = filled_ == lent_;
    return;
  }
  if (filled_ == buffer_.size()) {
    if (tokenStart_ == 0) {
      // A token as long as the window: grow it.  The step doubles the
      // window, so a long token costs linear copying, not quadratic.
      buffer_.resize(buffer_.size() + std::max(blockSize_, buffer_.size()));
      base_ = buffer_.data();
    } else {
      const std::size_t drop = tokenStart_;
      droppedBytes_ += static_cast<std::int64_t>(drop);
      std::memmove(buffer_.data(), buffer_.data() + drop, filled_ - drop);  // base_ stays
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

void TNorvCustomParser::ReadToken() { MarkToken(); }

void TNorvCustomParser::Back(int count) {
  if (count <= 0) return;
  cur_ -= std::min(static_cast<std::size_t>(count), cur_ - tokenStart_);
}

void TNorvCustomParser::SkipBlanks() {
  while (Ensure()) {
    cur_ = SkipBlankRun(base_, cur_, filled_);
    if (cur_ < filled_) return;
  }
}

bool TNorvCustomParser::Match(std::string_view text) {
  // Offsets relative to the token start survive a sliding window.
  const std::size_t rel = cur_ - tokenStart_;
  for (char c : text) {
    if (!Ensure() || base_[cur_] != c) {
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
    const char* base = base_;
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
  int lines = 1 + CountLines(base_, std::min(cur_, filled_));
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
  if (cur_ < filled_) rest = std::string_view(base_ + cur_, filled_ - cur_);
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
  highBytes_ = true;  // the scans of tags and texts know better
  ampersand_ = true;
  if (!Ensure()) return;
  const unsigned char c = static_cast<unsigned char>(Byte());
  if (c == '<') {
    // The usual tags, whose second byte is in the window, go straight to
    // their scan.
    if (cur_ + 1 < filled_) {
      const char next = base_[cur_ + 1];
      if (next == '/') {
        cur_ += 2;
        textStart_ = cur_;
        ScanEndTag();
        tokenType_ = xtEndTag;
        return;
      }
      if (next != '!' && next != '?') {
        cur_ += 1;
        textStart_ = cur_;
        ScanStartTag();
        tokenType_ = xtStartTag;
        return;
      }
    }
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
      ScanDocType();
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
    ScanEndTag();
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

void TNorvXMLParser::ScanDocType() {
  int brackets = 0;
  char quote = 0;
  for (;;) {
    if (!Ensure()) Error("Premature End of File... expecting >");
    const char c = Byte();
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '<' && Match("<!--")) {
      ScanUntil("-->", {});
      continue;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']' && brackets > 0) {
      --brackets;
    } else if (c == '>' && brackets == 0) {
      textEnd_ = cur_;
      ++cur_;
      return;
    }
    ++cur_;
  }
}

[[gnu::always_inline]] inline void TNorvXMLParser::EndStartTag(std::size_t close, bool high) {
  textEnd_ = close;
  cur_ = close + 1;
  highBytes_ = high;
  if (nameEnd_ != std::string_view::npos) nameEnd_ = std::min(nameEnd_, close - textStart_);
}

// The fast gear of ScanStartTag; answers true when it reached the tag's
// end, else leaves cur_ and the state for the general loop.  It also notes
// where the name ends (its first blank, or the tag's end when that comes
// first) and the name's first ":" when the tag's first sixteen bytes show
// them, so that the reader need not look for them byte by byte.
[[gnu::always_inline]] inline bool TNorvXMLParser::ScanStartTagFast(TTagState& state) {
#if defined(__SSE2__)
  const char* base = base_;
  const std::size_t end = filled_;
  std::size_t i = cur_;
  if (i + 16 > end) return false;
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'), eq = _mm_set1_epi8('=');
  const __m128i ampersand = _mm_set1_epi8('&');
  // The name: the first blank of the first sixteen bytes (the tag's end,
  // found below, may come before it).
  const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
  const unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(head, space), space)));
  const unsigned colons = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(head, _mm_set1_epi8(':'))));
  const std::size_t nameEnd = blanks ? static_cast<std::size_t>(__builtin_ctz(blanks)) : 16;
  // Notes the name's end and its first ":" before it.
  const auto noteName = [&](std::size_t at) {
    nameEnd_ = at;
    if (const unsigned before = colons & ((1u << at) - 1)) colon_ = static_cast<std::size_t>(__builtin_ctz(before));
  };
  unsigned high = 0;
  unsigned amp = 0;
  char quote = 0;
  for (;;) {
    if (i + 16 > end) break;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
    const unsigned top = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (!quote) {
      const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, eq), _mm_cmpeq_epi8(v, gt)), _mm_cmpeq_epi8(v, lt))));
      if (!stops) {
        high |= top;
        i += 16;
        continue;
      }
      const unsigned at = static_cast<unsigned>(__builtin_ctz(stops));
      high |= top & ((1u << at) - 1);
      i += at;
      const char c = base[i];
      if (c == '>') {
        const std::size_t close = i - textStart_;
        // The first blank comes after the end when the sixteen bytes held
        // the end but no blank before it.
        if (nameEnd < 16 || close < 16) noteName(std::min(nameEnd, close));
        EndStartTag(i, high != 0);
        return true;
      }
      if (c == '<') {
        cur_ = i;
        Error("Expecting > but found <");
      }
      AddSpan(i);
      ++i;
      if (i < end && (base[i] == '"' || base[i] == '\'')) {
        quote = base[i];
        amp = 0;
        spans_.back().Open = static_cast<std::uint32_t>(i - textStart_);
        ++i;
      } else {
        // Blanks after the "=" or a value without quotation marks: the
        // general loop has the rules for them.
        state.afterEquals = true;
        break;
      }
    } else {
      const unsigned stops = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(quote)), _mm_cmpeq_epi8(v, lt))));
      const unsigned amps = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ampersand)));
      if (!stops) {
        high |= top;
        amp |= amps;
        i += 16;
        continue;
      }
      const unsigned at = static_cast<unsigned>(__builtin_ctz(stops));
      high |= top & ((1u << at) - 1);
      amp |= amps & ((1u << at) - 1);
      i += at;
      if (base[i] == '<') {
        cur_ = i;
        Error("Expecting > but found <");
      }
      spans_.back().Close = static_cast<std::uint32_t>(i - textStart_);
      spans_.back().HasAmp = amp != 0;
      quote = 0;
      ++i;
    }
  }
  // Near the window's end: the general loop goes on from here (it works
  // out the name's end itself when needed).
  if (nameEnd < 16) noteName(nameEnd);
  state.quote = quote;
  state.amp = amp != 0;
  state.high = high != 0;
  cur_ = i;
  return false;
#else
  (void)state;
  return false;
#endif
}

// A start tag ends at the first ">" outside a quoted attribute value: a
// quotation mark after "=" (and blanks) opens a value that runs to the same
// mark, as the attribute parser reads it.  A "<" anywhere in the tag is an
// error, so a runaway quote is caught at the next tag.  Each "=" outside a
// value is noted with its value's marks (TXMLAttributeSpan).
//
// The scan runs in two gears with the same rules.  While sixteen bytes are
// in the window, ScanStartTagFast looks only for the bytes that matter in
// its state (outside a value "=", ">" and "<"; inside one its quotation
// mark, "<" and "&"), sixteen at a time; the general loop below takes over
// with the state it leaves near the window's end and wherever the window
// must be refilled.
void TNorvXMLParser::ScanStartTag() {
  spans_.clear();
  nameEnd_ = colon_ = std::string_view::npos;
  TTagState state;
  if (ScanStartTagFast(state)) return;
  for (;;) {
    if (!Ensure()) Error("Premature End of File... expecting >");
    const char* base = base_;
    const std::size_t end = filled_;
    TTagScanner scan(base, end);
    std::size_t i = cur_;
    while (i < end) {
      if (state.afterEquals) {
        while (i < end && xmlchars::IsBlank(base[i])) ++i;
        if (i >= end) break;
        state.afterEquals = false;
        if (base[i] == '"' || base[i] == '\'') {
          state.quote = base[i];
          state.amp = false;
          spans_.back().Open = static_cast<std::uint32_t>(i - textStart_);
          ++i;
        }
        // Otherwise a value without quotation marks (the span keeps Open
        // 0); its first byte is looked at as any other.
        continue;
      }
      i = scan.Next(i);
      if (i >= end) break;
      const char c = base[i];
      if (state.quote) {
        if (c == state.quote) {
          state.quote = 0;
          spans_.back().Close = static_cast<std::uint32_t>(i - textStart_);
          spans_.back().HasAmp = state.amp;
        } else if (c == '&') {
          state.amp = true;
        } else if (c == '<') {
          cur_ = i;
          Error("Expecting > but found <");
        }
        ++i;
        continue;
      }
      switch (c) {
        case '>':
          EndStartTag(i, state.high || scan.SawHighBytes());
          return;
        case '<':
          cur_ = i;
          Error("Expecting > but found <");
        case '=':
          AddSpan(i);
          state.afterEquals = true;
          break;
        default:  // a quotation mark not after "=", or "&" outside a value
          break;
      }
      ++i;
    }
    state.high = state.high || scan.SawHighBytes();
    cur_ = end;
  }
}

void TNorvXMLParser::TagTooLong(std::size_t at) {
  cur_ = at;
  Error("Start tag too long");
}

// An end tag runs to the next ">"; a "<" before it is an error.
void TNorvXMLParser::ScanEndTag() {
  unsigned high = 0;
  for (;;) {
    if (!Ensure()) Error("Premature End of File... expecting >");
    const char* base = base_;
    std::size_t i = cur_;
#if defined(__SSE2__)
    // Sixteen bytes at a time to the first ">" or "<".
    for (; i + 16 <= filled_; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
      const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<')))));
      if (stops) {
        const unsigned at = static_cast<unsigned>(__builtin_ctz(stops));
        // Only the bytes before the stop count for the high-byte answer.
        high |= static_cast<unsigned>(_mm_movemask_epi8(v)) & ((1u << at) - 1);
        i += at;
        break;
      }
      high |= static_cast<unsigned>(_mm_movemask_epi8(v));
    }
#endif
    for (; i < filled_; ++i) {
      const auto c = static_cast<unsigned char>(base[i]);
      if (c == '>') {
        textEnd_ = i;
        cur_ = i + 1;
        highBytes_ = high != 0;
        return;
      }
      if (c == '<') {
        cur_ = i;
        Error("Expecting > but found <");
      }
      high |= c & 0x80;
    }
    cur_ = filled_;
  }
}

void TNorvXMLParser::ReadText() {
  unsigned high = 0, amp = 0;
  for (;;) {
    if (!Ensure()) {
      std::string_view gathered(base_ + textStart_, filled_ - textStart_);
      Error("Premature End of File... " + Excerpt(gathered));
    }
    const std::size_t at = FindTagOpen(base_, cur_, filled_, high, amp);
    if (at < filled_) {
      cur_ = at;
      textEnd_ = cur_;
      tokenType_ = xtText;
      highBytes_ = high != 0;
      ampersand_ = amp != 0;
      return;
    }
    cur_ = filled_;
  }
}

}  // namespace rv
