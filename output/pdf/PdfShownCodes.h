// Which character codes of which font a document's pages show, read from
// the contents streams as they are written.  The fonts embed only the
// glyphs of these codes; reading the streams themselves (rather than
// asking every producer to report its texts) means that no producer can
// show a character whose glyph is left out.
//
// A font is "/F<i>" (the document's font list index) as the "Tf" operator
// selects it; every string operand shown while it is selected counts, in
// literal "(...)" or hexadecimal "<...>" form.  Comments and the data of
// inline images are skipped.
#pragma once

#include <bitset>
#include <cstddef>
#include <string_view>
#include <vector>

namespace rv {

using TPDFCodeSet = std::bitset<256>;

class TPDFShownCodes {
public:
  // A new contents stream begins: nothing of the last one is open any more.
  // The font selected stays, as a page's next stream goes on in its state.
  void BeginStream();
  // Reads one piece of a stream.  A piece ends at a line end or at the end
  // of the stream, never inside a token.
  void Scan(std::string_view piece);

  // A code shown with font i, noted by a producer that knows it.
  void Note(int font, unsigned char code);
  // The codes shown with font i (none for a font never selected).
  TPDFCodeSet Of(int font) const;
  void Clear();

private:
  enum class TState : unsigned char { kOperators, kLiteral, kHex, kImageData };

  void Mark(unsigned char code);
  std::size_t ScanOperators(std::string_view piece, std::size_t at);
  std::size_t ScanLiteral(std::string_view piece, std::size_t at);
  std::size_t ScanHex(std::string_view piece, std::size_t at);
  std::size_t SkipImageData(std::string_view piece, std::size_t at);
  void Operator(std::string_view token);

  std::vector<TPDFCodeSet> shown_;
  int font_ = 0;               // the font selected; -1 for one not of the list
  int lastFontOperand_ = -1;   // the last name operand, as a font index
  TState state_ = TState::kOperators;
  int depth_ = 0;              // open parentheses of a literal string
  bool escape_ = false;        // a "\" was the last byte of a literal string
  int octal_ = 0;              // digits of a "\ooo" escape read so far
  unsigned octalValue_ = 0;
  int hexDigit_ = -1;          // the first digit of a hexadecimal pair read
};

}  // namespace rv
