// TRVParser: the streaming tokenizer of Basic source that the calculator's
// member pre-scan reads (it looks for M, Q, U, A and S followed by "." and a
// member name).  Tokens are symbols, string constants (double quotes,
// doubled quotes inside, #nnn character codes), integers ($ hexadecimal
// too), numbers with an optional float-type letter, and single characters.
//
// The source is read through a buffer of 32768 bytes; the valid data ends
// at the last line start the buffer holds, so a token never straddles a
// refill, and a single line longer than the buffer raises "Line too long".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rv {

class TStream;

// The tokenizer's error: "<message> on line <n>".
class EParserError : public std::runtime_error {
public:
  EParserError(const std::string& message, int line)
      : std::runtime_error(message + " on line " + std::to_string(line)), line_(line) {}
  int Line() const { return line_; }

private:
  int line_;
};

// Token kinds; any other token is one character and its kind is its code.
inline constexpr char toEOF = 0;
inline constexpr char toSymbol = 1;
inline constexpr char toString = 2;
inline constexpr char toInteger = 3;
inline constexpr char toFloat = 4;
inline constexpr char toWString = 5;

class TRVParser {
public:
  static constexpr std::size_t kBufferSize = 32768;

  // Reads the first token.  The stream is not owned and must outlive the
  // parser.
  explicit TRVParser(TStream& stream);
  // Moves the stream back to the start of the current token, so that it
  // stands just after the last token consumed.
  ~TRVParser();
  TRVParser(const TRVParser&) = delete;
  TRVParser& operator=(const TRVParser&) = delete;

  char NextToken();
  char Token() const { return token_; }
  // The token's text; a string constant's content with doubled quotes and
  // character codes resolved (a wide string's characters as 1252 bytes,
  // '?' for those 1252 lacks).
  std::string TokenString() const;
  // A wide string's characters as 16-bit codes.
  const std::u16string& TokenWideString() const { return wide_; }
  char FloatType() const { return floatType_; }
  int SourceLine() const { return line_; }

private:
  [[noreturn]] void Error(const std::string& message) const;
  void ReadBuffer();
  void SkipBlanks();
  void ReadString();
  char Peek() const { return buffer_[pos_]; }

  TStream& stream_;
  std::vector<char> buffer_;
  std::int64_t origin_ = 0;    // stream position of buffer_[0]
  std::size_t dataEnd_ = 0;    // bytes read into the buffer
  std::size_t sourceEnd_ = 0;  // end of the valid data (a 0 stands there)
  char saveChar_ = 0;          // the byte the 0 replaced
  std::size_t pos_ = 0;
  std::size_t tokenStart_ = 0;
  int line_ = 1;
  char token_ = toEOF;
  char floatType_ = 0;
  std::u16string wide_;
  std::string text_;           // a string constant's content
};

}  // namespace rv
