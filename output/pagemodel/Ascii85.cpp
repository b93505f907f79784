/*
 * Encodes binary data as the base-85 text that PostScript and PDF streams use. Input is taken in
 * groups of four bytes, each turned into five digits, and the line writer places the breaks and
 * the closing "~>".
 */
#include "output/pagemodel/Ascii85.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace rv {
namespace {

// Appends characters to out, breaking lines as the column counter says.
class TLineWriter {
public:
  TLineWriter(std::string& out, int lineWidth) : out_(out), width_(lineWidth) {}

  void Put(const char* chars, int n) {
    // The comparison is strict because a run that exactly fills the line must go through the loop,
    // which writes the break.
    if (column_ + n < width_) {  // the common case: no break inside
      out_.append(chars, static_cast<std::size_t>(n));
      column_ += n;
      return;
    }
    for (int i = 0; i < n; ++i) {
      out_ += chars[i];
      if (++column_ == width_) {
        out_ += "\r\n";
        column_ = 0;
      }
    }
  }

  void Finish() {
    // Keeps the two-character end mark on one line: at width 72, column 70 still has room and
    // column 71 does not.
    if (width_ < column_ + 2) out_ += "\r\n";
    out_ += "~>";
  }

private:
  std::string& out_;
  int width_;
  int column_ = 2;
};

int EncodeGroup(std::uint32_t value, char* digits) {
  // The remainder is the lowest digit, so the array is filled from its end.
  for (int i = 4; i >= 0; --i) {
    digits[i] = static_cast<char>('!' + value % 85);
    value /= 85;
  }
  return 5;
}

}  // namespace

std::string Ascii85Encode(const void* data, std::size_t length, int lineWidth) {
  if (lineWidth < 1) throw std::invalid_argument("Ascii85Encode: line width must be positive");
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string out;
  std::size_t chars = length / 4 * 5 + 5;
  out.reserve(chars + chars / static_cast<std::size_t>(lineWidth) * 2 + 8);
  TLineWriter writer(out, lineWidth);
  char digits[5];
  std::size_t full = length / 4 * 4;
  for (std::size_t i = 0; i < full; i += 4) {
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    if (value == 0) {
      writer.Put("z", 1);
    } else {
      EncodeGroup(value, digits);
      writer.Put(digits, 5);
    }
  }
  std::size_t rest = length - full;
  if (rest > 0) {
    unsigned char last[4] = {0, 0, 0, 0};
    std::memcpy(last, bytes + full, rest);
    std::uint32_t value = (std::uint32_t{last[0]} << 24) | (std::uint32_t{last[1]} << 16) |
                          (std::uint32_t{last[2]} << 8) | std::uint32_t{last[3]};
    EncodeGroup(value, digits);
    // A tail of n bytes needs n + 1 digits: the single byte 1 is padded to 0x01000000 and gives
    // "!<". The short form "z" is not used here, as it stands for four whole bytes.
    writer.Put(digits, static_cast<int>(rest) + 1);
  }
  writer.Finish();
  return out;
}

}  // namespace rv
