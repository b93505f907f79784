#include "core/pagemodel/Ascii85.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace rv {
namespace {

// Writes characters into a buffer sized for the worst case, breaking lines
// as the column counter says.
class TLineWriter {
public:
  TLineWriter(char* out, int lineWidth) : p_(out), width_(lineWidth) {}

  // Room for n more characters on this line without a break?
  bool Fits(int n) const { return column_ + n < width_; }
  char* Reserve(int n) {  // only after Fits(n)
    char* at = p_;
    p_ += n;
    column_ += n;
    return at;
  }
  void Put(const char* chars, int n) {
    for (int i = 0; i < n; ++i) {
      *p_++ = chars[i];
      if (++column_ == width_) {
        *p_++ = '\r';
        *p_++ = '\n';
        column_ = 0;
      }
    }
  }
  char* Finish() {
    if (width_ < column_ + 2) {
      *p_++ = '\r';
      *p_++ = '\n';
    }
    *p_++ = '~';
    *p_++ = '>';
    return p_;
  }

private:
  char* p_;
  int width_;
  int column_ = 2;
};

inline void EncodeGroup(std::uint32_t value, char* digits) {
  for (int i = 4; i >= 0; --i) {
    digits[i] = static_cast<char>('!' + value % 85);
    value /= 85;
  }
}

inline std::uint32_t BigEndian32(const unsigned char* b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         std::uint32_t{b[3]};
}

}  // namespace

std::string Ascii85Encode(const void* data, std::size_t length, int lineWidth) {
  if (lineWidth < 1) throw std::invalid_argument("Ascii85Encode: line width must be positive");
  const auto* bytes = static_cast<const unsigned char*>(data);
  // At most 5 characters per group, a line break per lineWidth characters,
  // the end mark with its own line break.
  std::size_t chars = (length + 3) / 4 * 5;
  std::string out(chars + (chars / static_cast<std::size_t>(lineWidth) + 2) * 2 + 2, '\0');
  TLineWriter writer(out.data(), lineWidth);
  char digits[5];
  std::size_t full = length / 4 * 4;
  for (std::size_t i = 0; i < full; i += 4) {
    std::uint32_t value = BigEndian32(bytes + i);
    if (value == 0) {
      writer.Put("z", 1);
    } else if (writer.Fits(5)) {
      EncodeGroup(value, writer.Reserve(5));
    } else {
      EncodeGroup(value, digits);
      writer.Put(digits, 5);
    }
  }
  std::size_t rest = length - full;
  if (rest > 0) {
    unsigned char last[4] = {0, 0, 0, 0};
    std::memcpy(last, bytes + full, rest);
    EncodeGroup(BigEndian32(last), digits);
    writer.Put(digits, static_cast<int>(rest) + 1);
  }
  out.resize(static_cast<std::size_t>(writer.Finish() - out.data()));
  return out;
}

}  // namespace rv
