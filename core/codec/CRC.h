// A CRC engine driven by a parameter record (width, polynomial, initial
// value, reflection of input and output, final XOR), and the standard CRC-32
// of zlib and PKZIP that the archive stores for every entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rv {

struct TCRCModel {
  std::int32_t Width;   // bits, 8 to 32
  std::uint32_t Poly;   // generator polynomial without its top bit
  std::uint32_t Init;   // initial register
  bool RefIn;           // reflect each input byte
  bool RefOut;          // reflect the final register
  std::uint32_t XorOut; // XORed into the result
};

// The standard CRC-32: "123456789" gives 0xCBF43926.
inline constexpr TCRCModel kCRC32Model{32, 0x04C11DB7u, 0xFFFFFFFFu, true, true, 0xFFFFFFFFu};

class TCRC {
public:
  // Raises std::invalid_argument for a width outside 8 to 32 bits, for
  // which the register update is not defined.
  explicit TCRC(const TCRCModel& model);

  void NextByte(std::uint8_t b);
  // Feeds |length| bytes: forwards from data when length > 0, backwards
  // (data, data - 1, ...) when length < 0.
  void Block(const void* data, std::ptrdiff_t length);
  // The finished value; the register is left as it is, so feeding may go on.
  std::uint32_t GetCRC() const;
  std::uint32_t Register() const { return register_; }

  // The lowest bits of value in mirrored order; higher bits unchanged.
  static std::uint32_t Reflect(std::uint32_t value, int bits);

private:
  void Forward(const std::uint8_t* p, std::size_t n);

  TCRCModel model_;
  std::uint32_t widthMask_;
  std::uint32_t topBit_;
  std::uint32_t register_;
  bool standard_;  // the model is kCRC32Model: zlib's crc32 does the work
  std::array<std::uint32_t, 256> table_{};
};

std::uint32_t CalcCRC(const TCRCModel& model, const void* data, std::ptrdiff_t length);

// The standard CRC-32 of a buffer (zlib's crc32).
std::uint32_t CRC32(const void* data, std::size_t length);

}  // namespace rv
