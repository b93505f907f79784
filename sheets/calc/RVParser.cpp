#include "sheets/calc/RVParser.h"

#include <cassert>
#include <cstring>

#include "platform/stream/Stream.h"
#include "platform/text/CodePage.h"

namespace rv {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

TRVParser::TRVParser(TStream& stream) : stream_(stream), buffer_(kBufferSize + 1, '\0') {
  origin_ = stream_.Seek(0, TSeekOrigin::soCurrent);
  NextToken();
}

TRVParser::~TRVParser() {
  try {
    stream_.Seek(origin_ + static_cast<std::int64_t>(tokenStart_), TSeekOrigin::soBeginning);
  } catch (...) {
    // A stream that cannot seek back keeps its position; nothing to undo.
  }
}

void TRVParser::Error(const std::string& message) const {
  throw EParserError(message, line_);
}

void TRVParser::ReadBuffer() {
  // Everything before pos_ is consumed: the unread rest moves to the start.
  origin_ += static_cast<std::int64_t>(pos_);
  buffer_[sourceEnd_] = saveChar_;
  const std::size_t rest = dataEnd_ - pos_;
  if (rest) std::memmove(buffer_.data(), buffer_.data() + pos_, rest);
  dataEnd_ = rest + stream_.Read(buffer_.data() + rest, kBufferSize - rest);
  pos_ = tokenStart_ = 0;
  sourceEnd_ = dataEnd_;
  if (sourceEnd_ == kBufferSize) {
    // A full buffer may end inside a token: the valid data ends at the start
    // of its last line, which the next refill reads whole.
    std::size_t lineStart = sourceEnd_ - 1;
    while (lineStart > 0 && buffer_[lineStart - 1] != '\n') --lineStart;
    if (lineStart == 0) Error("Line too long");
    sourceEnd_ = lineStart;
  }
  saveChar_ = buffer_[sourceEnd_];
  buffer_[sourceEnd_] = '\0';
}

void TRVParser::SkipBlanks() {
  for (;;) {
    const char c = Peek();
    if (c == '\0') {
      if (pos_ < sourceEnd_) {  // a NUL byte inside the data counts as a blank
        ++pos_;
        continue;
      }
      ReadBuffer();
      if (Peek() == '\0' && pos_ >= sourceEnd_) return;
      continue;
    }
    if (static_cast<unsigned char>(c) > 32) return;
    if (c == '\n') ++line_;
    ++pos_;
  }
}

void TRVParser::ReadString() {
  std::u16string codes;
  bool wide = false;
  for (;;) {
    const char c = Peek();
    if (c == '"') {
      ++pos_;
      for (;;) {
        const char q = Peek();
        if (q == '\0' || q == '\r' || q == '\n') Error("Invalid string constant");
        ++pos_;
        if (q == '"') {
          if (Peek() != '"') break;
          ++pos_;
        }
        codes.push_back(static_cast<char16_t>(Win1252ToCodePoint(static_cast<unsigned char>(q))));
      }
    } else if (c == '#') {
      ++pos_;
      unsigned code = 0;
      while (IsDigit(Peek())) {
        code = code * 10 + static_cast<unsigned>(Peek() - '0');
        if (code > 0xFFFF) code = 0xFFFF;
        ++pos_;
      }
      if (code >= 128) wide = true;
      codes.push_back(static_cast<char16_t>(code));
    } else {
      break;
    }
  }
  if (wide) {
    wide_ = std::move(codes);
    token_ = toWString;
    return;
  }
  // No code of 128 or more: every character is one 1252 byte (a quoted part
  // may hold high bytes; they came from the text itself).
  text_.clear();
  for (char16_t ch : codes) {
    const int b = CodePointToWin1252(ch);
    text_.push_back(static_cast<char>(b < 0 ? '?' : b));
  }
  token_ = toString;
}

char TRVParser::NextToken() {
  SkipBlanks();
  tokenStart_ = pos_;
  floatType_ = 0;
  const char c = Peek();
  if (c == '\0' && pos_ >= sourceEnd_) {
    token_ = toEOF;
  } else if (c == '"' || c == '#') {
    ReadString();
  } else if (c == '$') {
    ++pos_;
    while (IsHexDigit(Peek())) ++pos_;
    token_ = toInteger;
  } else if (c == '-' || IsDigit(c)) {
    ++pos_;
    while (IsDigit(Peek())) ++pos_;
    token_ = toInteger;
    while (IsDigit(Peek()) || Peek() == '.') {
      ++pos_;
      token_ = toFloat;
    }
    const char t = Peek();
    if (t == 'c' || t == 'C' || t == 'd' || t == 'D' || t == 's' || t == 'S') {
      floatType_ = t;
      ++pos_;
      token_ = toFloat;
    }
  } else if (IsLetter(c)) {
    ++pos_;
    while (IsLetter(Peek()) || IsDigit(Peek())) ++pos_;
    token_ = toSymbol;
  } else {
    ++pos_;
    token_ = c;
  }
  return token_;
}

std::string TRVParser::TokenString() const {
  if (token_ == toString) return text_;
  if (token_ == toWString) {
    std::string out;
    for (char16_t ch : wide_) {
      const int b = CodePointToWin1252(ch);
      out.push_back(static_cast<char>(b < 0 ? '?' : b));
    }
    return out;
  }
  assert(pos_ >= tokenStart_);
  return std::string(buffer_.data() + tokenStart_, pos_ - tokenStart_);
}

}  // namespace rv
