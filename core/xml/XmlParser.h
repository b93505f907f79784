// The buffered byte tokenizer and the XML lexer built on it.  The lexer cuts
// an XML byte stream into tokens (declaration, comment, start tag, text, end
// tag, CDATA section, processing instruction, DOCTYPE, byte-order mark).  It
// works on bytes and decodes nothing: entity references and character sets
// are the reader's business.
//
// The stream is read into one window of BlockSize bytes (32768 by default).
// Bytes before the current token are dropped when the window slides, so the
// current token always stays whole in memory; a token longer than the window
// makes the window grow.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stream/Stream.h"

namespace rv {

// A lexical error: "Parsing Error on line N:" CR LF CR LF, the message and a
// short excerpt of the input not yet read.
class ENorvParserError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Token types of the XML lexer (the value NextToken answers).
enum TXMLTokenType : std::uint8_t {
  xtEndOfData = 0,
  xtDeclaration = 11,  // text from "xml " up to "?>"
  xtComment = 12,      // between "<!--" and "-->"
  xtStartTag = 13,     // between "<" and ">", empty-element tags too
  xtText = 14,         // first non-blank byte up to the next "<"
  xtEndTag = 15,       // between "</" and ">"
  xtCData = 16,        // between "<![CDATA[" and "]]>"
  xtProcessing = 17,   // between "<?" and "?>"
  xtDocType = 18,      // between "DOCTYPE " and the first ">"
  xtBomUtf8 = 19,      // EF BB BF
  xtBomUtf16LE = 20,   // FF FE
  xtBomUtf16BE = 21,   // FE FF
  xtBomUtf32LE = 23,   // FF FE 00 00
};

class TNorvCustomParser {
public:
  static constexpr int DefaultBlockSize = 32768;

  // Keeps the stream (not owned).  A block size of 0 or less means 32768.
  // The window is filled on the first move.
  TNorvCustomParser(TStream& stream, int blockSize);
  virtual ~TNorvCustomParser() = default;
  TNorvCustomParser(const TNorvCustomParser&) = delete;
  TNorvCustomParser& operator=(const TNorvCustomParser&) = delete;

  // Skips blanks (bytes 0 to 32), reads one token and answers its type.
  // Inline, so that a caller holding the lexer itself (not a pointer or a
  // reference) reaches its token routine without the virtual hop.
  std::uint8_t NextToken() {
    // The previous token is no longer needed; the window may drop it.
    tokenStart_ = cur_ < filled_ ? cur_ : filled_;
    if (cur_ >= filled_ || static_cast<unsigned char>(base_[cur_]) <= ' ') SkipBlanks();
    ReadToken();
    return tokenType_;
  }
  // Reads one token at the current byte; the base only marks its start.
  virtual void ReadToken();

  // Moves one byte on; at the end of the data it stays and TokenType
  // becomes 0.
  void Advance() {
    if (Ensure()) ++cur_;
    else tokenType_ = 0;
  }
  // Moves back count bytes (count <= 0 does nothing); never before the
  // current token's start.
  void Back(int count);
  void SkipBlanks();
  // Compares the bytes from the current one with text, advancing over each
  // equal byte; at the first difference goes back and answers false.
  bool Match(std::string_view text);
  // From the current byte to the terminator: the token's text ends before
  // it and the current byte is after it.  A byte of forbidden (at most two)
  // met on the way and the end of the data both raise ENorvParserError.
  void ScanUntil(std::string_view terminator, std::string_view forbidden);

  // The current token's text; the view is valid until the next move.
  std::string_view TokenView() const {
    if (textEnd_ <= textStart_ || textEnd_ > filled_) return {};
    return std::string_view(base_ + textStart_, textEnd_ - textStart_);
  }
  std::string GetTokenText() const { return std::string(TokenView()); }
  std::uint8_t TokenType() const { return tokenType_; }

  // The stream's position and size, for progress displays.
  std::int64_t GetPosition() { return stream_.Position(); }
  std::int64_t GetSize() { return stream_.Size(); }
  // The input line the current byte stands on, the first line being 1.
  int Line() const;

  // Raises ENorvParserError with the line, the message and a short excerpt
  // of the unread input.
  [[noreturn]] void Error(const std::string& message) const;

protected:
  bool AtEnd() const { return eof_ && cur_ >= filled_; }
  // Makes sure the byte at cur_ is in the window when the data has one;
  // answers false at the end of the data.
  bool Ensure() { return cur_ < filled_ || EnsureSlow(); }
  bool EnsureSlow();
  char Byte() const { return base_[cur_]; }
  // Reads more of the stream; keeps the current token in the window.
  void Refill();
  void MarkToken() {
    // cur_ goes through a register: left alone, GCC reads it with a
    // sixteen-byte load that also covers the bytes after it, and the
    // processor cannot forward the scan's recent eight-byte store of cur_
    // into such a load (a stall on every token).
    std::size_t at = cur_;
#if defined(__GNUC__)
    asm("" : "+r"(at));
#endif
    tokenStart_ = at;
    textStart_ = at;
    textEnd_ = at + 1;
  }

  std::size_t tokenStart_ = 0;
  std::size_t textStart_ = 0;
  std::size_t textEnd_ = 0;
  std::size_t cur_ = 0;
  std::uint8_t tokenType_ = 0;
  std::vector<char> buffer_;
  const char* base_ = nullptr;  // the window's bytes: buffer_'s, or those the stream lends
  std::size_t lent_ = 0;        // bytes the stream lends (0: it lends none)
  std::size_t filled_ = 0;

private:
  TStream& stream_;
  std::size_t blockSize_;
  bool started_ = false;
  bool eof_ = false;
  std::int64_t startPosition_ = 0;  // where the window's first fill began
  std::int64_t droppedBytes_ = 0;   // bytes the sliding window has dropped
};

// Where the scan of a start tag met an "=" outside a quoted value, as
// offsets into the token's text.  Open and Close are the value's quotation
// marks; Open is 0 when no quotation mark follows the "=" (the attribute
// parser ends there).  HasAmp: the value holds an "&".
struct TXMLAttributeSpan {
  std::uint32_t Equals = 0;
  std::uint32_t Open = 0;
  std::uint32_t Close = 0;
  bool HasAmp = false;
};

class TNorvXMLParser : public TNorvCustomParser {
public:
  // Reads the first token at once.
  explicit TNorvXMLParser(TStream& stream, int blockSize = DefaultBlockSize);
  void ReadToken() override;

  // False when the current token is a start tag, end tag or text whose
  // bytes are all below 128 (so the reader need not look for UTF-8);
  // true when it may hold others.
  bool TokenMayHoldHighBytes() const { return highBytes_; }
  // False when the current token is a text without "&" (no entity to
  // decode); true for every other token.
  bool TokenMayHoldAmpersand() const { return ampersand_; }
  // For a start tag: every "=" the scan met outside quoted values, in
  // order, so that the reader can take the attributes without scanning
  // the tag again.
  const std::vector<TXMLAttributeSpan>& AttributeSpans() const { return spans_; }
  // For a start tag: the offset of the first blank or of the tag's end,
  // whichever comes first, and of the first ":" before it (npos when
  // none), when the lexer found them on its way (when the tag's first
  // sixteen bytes showed them); else both npos.
  std::size_t StartTagNameEnd() const { return nameEnd_; }
  std::size_t StartTagColon() const { return colon_; }

private:
  void ReadMarkup();
  // A DOCTYPE declaration to its closing ">": an internal subset in
  // brackets, quoted literals and comments may hold ">" of their own.  The text is
  // skipped, never expanded.
  void ScanDocType();
  // Where the scan of a start tag stands when one gear hands over to the
  // other: inside a value (its quotation mark), after an "=", whether the
  // value holds an "&", whether a byte above 127 was seen.
  struct TTagState {
    char quote = 0;
    bool afterEquals = false;
    bool amp = false;
    bool high = false;
  };
  void ScanStartTag();
  bool ScanStartTagFast(TTagState& state);
  [[gnu::always_inline]] void AddSpan(std::size_t equals) {
    if (equals - textStart_ > std::numeric_limits<std::uint32_t>::max()) TagTooLong(equals);
    spans_.push_back({static_cast<std::uint32_t>(equals - textStart_), 0, 0, false});
  }
  [[noreturn]] void TagTooLong(std::size_t at);
  void EndStartTag(std::size_t close, bool high);
  void ScanEndTag();
  void ReadText();

  std::vector<TXMLAttributeSpan> spans_;
  std::size_t nameEnd_ = std::string_view::npos;
  std::size_t colon_ = std::string_view::npos;
  bool highBytes_ = true;
  bool ampersand_ = true;
};

}  // namespace rv
