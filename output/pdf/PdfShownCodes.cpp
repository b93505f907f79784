/*
 * Collects, per font index, the set of byte codes that string operands show in contents streams.
 * Scan passes each piece to the routine for the current state, and that routine returns the
 * position after what it consumed. The state lives in members, so a string or an inline image can
 * run on over several pieces. Finished codes go through Mark to the font that the last "Tf"
 * selected. BeginStream has to come before each new stream; it drops half-read strings but keeps
 * the codes and the font.
 */
#include "output/pdf/PdfShownCodes.h"

#include <array>
#include <cstring>

namespace rv {

namespace {

// What each byte is to the operator syntax, looked up once per byte.
enum TByteClass : unsigned char { kRegular, kWhite, kDelimiter };

// The array starts out zeroed, which reads as kRegular only because that enumerator comes first.
constexpr std::array<TByteClass, 256> MakeByteClasses() {
  std::array<TByteClass, 256> classes{};
  for (const char c : {' ', '\r', '\n', '\t', '\f', '\0'}) classes[static_cast<unsigned char>(c)] = kWhite;
  for (const char c : std::string_view("()<>[]{}/%")) classes[static_cast<unsigned char>(c)] = kDelimiter;
  return classes;
}
constexpr std::array<TByteClass, 256> kByteClasses = MakeByteClasses();

bool IsWhite(char c) { return kByteClasses[static_cast<unsigned char>(c)] == kWhite; }
bool IsDelimiter(char c) { return kByteClasses[static_cast<unsigned char>(c)] == kDelimiter; }

// Answers at itself when no regular byte stands there, so a bare "/" gives an empty name.
std::size_t TokenEnd(std::string_view piece, std::size_t at) {
  while (at < piece.size() && kByteClasses[static_cast<unsigned char>(piece[at])] == kRegular) ++at;
  return at;
}

// "F<i>" as the index i; -1 for any other name.
int FontIndexOf(std::string_view name) {
  // At most nine digits pass, so the index stays within a 32-bit int: "F12" gives 1 * 10 + 2 = 12,
  // while "F" alone gives -1.
  if (name.size() < 2 || name.size() > 10 || name[0] != 'F') return -1;
  int index = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return -1;
    index = index * 10 + (c - '0');
  }
  return index;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void TPDFShownCodes::BeginStream() {
  state_ = TState::kOperators;
  lastFontOperand_ = -1;
  depth_ = 0;
  escape_ = false;
  octal_ = 0;
  octalValue_ = 0;
  hexDigit_ = -1;
}

// Font 0 is selected again, the one that counts for text shown before any "Tf".
void TPDFShownCodes::Clear() {
  shown_.clear();
  font_ = 0;
  BeginStream();
}

TPDFCodeSet TPDFShownCodes::Of(int font) const {
  if (font < 0 || static_cast<std::size_t>(font) >= shown_.size()) return {};
  return shown_[static_cast<std::size_t>(font)];
}

void TPDFShownCodes::Mark(unsigned char code) { Note(font_, code); }

// A negative font is what Mark passes after a "Tf" with a name outside the list; its codes are
// dropped here.
void TPDFShownCodes::Note(int font, unsigned char code) {
  // Control codes have no glyph in WinAnsiEncoding.
  if (font < 0 || code < 32) return;
  const auto index = static_cast<std::size_t>(font);
  // Fonts skipped over get empty sets: font 3 noted first makes four entries.
  if (index >= shown_.size()) shown_.resize(index + 1);
  shown_[index].set(code);
}

// Each routine consumes at least one byte when at is inside the piece, so the loop ends.
void TPDFShownCodes::Scan(std::string_view piece) {
  std::size_t at = 0;
  while (at < piece.size()) {
    switch (state_) {
      case TState::kOperators: at = ScanOperators(piece, at); break;
      case TState::kLiteral: at = ScanLiteral(piece, at); break;
      case TState::kHex: at = ScanHex(piece, at); break;
      case TState::kImageData: at = SkipImageData(piece, at); break;
    }
  }
}

std::size_t TPDFShownCodes::ScanOperators(std::string_view piece, std::size_t at) {
  while (at < piece.size()) {
    const char c = piece[at];
    if (IsWhite(c)) {
      ++at;
    } else if (c == '%') {
      // A comment (a picture's caption, say) runs to the line end.
      const std::size_t end = piece.find_first_of("\r\n", at);
      // The line end itself is left to the white-space branch.
      at = end == std::string_view::npos ? piece.size() : end;
    } else if (c == '(') {
      state_ = TState::kLiteral;
      depth_ = 1;
      return at + 1;
    } else if (c == '<') {
      // Without this look ahead "<<" would open a hexadecimal string; the closing ">>" passes
      // below as two plain delimiters.
      if (at + 1 < piece.size() && piece[at + 1] == '<') {
        at += 2;  // a dictionary
        continue;
      }
      state_ = TState::kHex;
      hexDigit_ = -1;
      return at + 1;
    } else if (c == '/') {
      const std::size_t end = TokenEnd(piece, at + 1);
      // Each name replaces the last one. In "/F2 9 Tf" the name leaves 2, Operator ignores "9",
      // and "Tf" takes the 2.
      lastFontOperand_ = FontIndexOf(piece.substr(at + 1, end - at - 1));
      at = end;
    } else if (IsDelimiter(c)) {
      ++at;
    } else {
      const std::size_t end = TokenEnd(piece, at);
      Operator(piece.substr(at, end - at));
      at = end;
      // After "ID" the bytes are picture data and must not be read as operators.
      if (state_ != TState::kOperators) return at;
    }
  }
  return at;
}

void TPDFShownCodes::Operator(std::string_view token) {
  if (token == "Tf") font_ = lastFontOperand_;
  else if (token == "ID") state_ = TState::kImageData;
}

std::size_t TPDFShownCodes::ScanLiteral(std::string_view piece, std::size_t at) {
  for (; at < piece.size(); ++at) {
    const auto c = static_cast<unsigned char>(piece[at]);
    if (octal_ > 0) {
      if (c >= '0' && c <= '7') {
        octalValue_ = octalValue_ * 8 + (c - '0');
        if (++octal_ == 3) {
          // "\351" gives 3 * 64 + 5 * 8 + 1 = 233; the mask keeps the low eight bits of values
          // above 255.
          Mark(static_cast<unsigned char>(octalValue_ & 0xFF));
          octal_ = 0;
        }
        continue;
      }
      // One or two digits: the escape ends before this byte.
      Mark(static_cast<unsigned char>(octalValue_ & 0xFF));
      octal_ = 0;
    }
    if (escape_) {
      escape_ = false;
      if (c >= '0' && c <= '7') {
        octal_ = 1;
        octalValue_ = c - '0';
      } else if (std::strchr("nrtbf\r\n", c) == nullptr) {
        Mark(c);  // "\(", "\)", "\\" and a needless "\" before any other byte
      }
      continue;
    }
    if (c == '\\') {
      escape_ = true;
    } else if (c == ')' && --depth_ == 0) {
      state_ = TState::kOperators;
      return at + 1;
    } else {
      // An inner ")" has already lowered depth_ in the condition above and is shown text too:
      // "(a(b)c)" takes depth_ through 1, 2, 1, 0.
      if (c == '(') ++depth_;
      Mark(c);
    }
  }
  return at;
}

std::size_t TPDFShownCodes::ScanHex(std::string_view piece, std::size_t at) {
  for (; at < piece.size(); ++at) {
    const char c = piece[at];
    if (c == '>') {
      // A missing second digit counts as 0, so "<4>" shows 0x40.
      if (hexDigit_ >= 0) Mark(static_cast<unsigned char>(hexDigit_ << 4));  // an odd last digit
      hexDigit_ = -1;
      state_ = TState::kOperators;
      return at + 1;
    }
    const int v = HexValue(c);
    if (v < 0) continue;  // blanks between digits
    if (hexDigit_ < 0) {
      hexDigit_ = v;
    } else {
      Mark(static_cast<unsigned char>(hexDigit_ << 4 | v));
      hexDigit_ = -1;
    }
  }
  return at;
}

std::size_t TPDFShownCodes::SkipImageData(std::string_view piece, std::size_t at) {
  // The data ends at an "EI" standing between blanks; a piece starts after
  // a line end.
  for (std::size_t pos = piece.find("EI", at); pos != std::string_view::npos; pos = piece.find("EI", pos + 1)) {
    const bool before = pos == 0 || IsWhite(piece[pos - 1]);
    const bool after = pos + 2 == piece.size() || IsWhite(piece[pos + 2]);
    if (before && after) {
      state_ = TState::kOperators;
      return pos + 2;
    }
  }
  // The state stays kImageData, so the next piece goes on looking for the end.
  return piece.size();
}

}  // namespace rv
