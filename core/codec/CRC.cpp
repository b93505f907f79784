/*
 * Computes CRCs of 8 to 32 bits for a parameter model, with a table built in the constructor. Data
 * passed to Block updates a register that is kept unreflected, and GetCRC derives the result
 * without changing it, so blocks can be fed in turn and the value read in between. The model equal
 * to kCRC32Model is handed to zlib for forward data.
 */
#include "core/codec/CRC.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace rv {

namespace {

// Decides whether zlib may stand in for the table, so a single differing parameter must rule it
// out.
bool SameModel(const TCRCModel& a, const TCRCModel& b) {
  return a.Width == b.Width && a.Poly == b.Poly && a.Init == b.Init && a.RefIn == b.RefIn &&
         a.RefOut == b.RefOut && a.XorOut == b.XorOut;
}

// zlib's crc32 over any length (its length argument is 32-bit).
std::uint32_t ZlibCrc(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const auto step = static_cast<uInt>(std::min<std::size_t>(n, std::numeric_limits<uInt>::max()));
    crc = static_cast<std::uint32_t>(crc32(crc, p, step));
    p += step;
    n -= step;
  }
  return crc;
}

}  // namespace

TCRC::TCRC(const TCRCModel& model) : model_(model) {
  if (model.Width < 8 || model.Width > 32)
    throw std::invalid_argument("TCRC: the width must be 8 to 32 bits");
  // Width 32 is separate because shifting a 32-bit value by 32 is undefined.
  widthMask_ = model.Width == 32 ? 0xFFFFFFFFu : (1u << model.Width) - 1u;
  topBit_ = 1u << (model.Width - 1);
  register_ = model.Init & widthMask_;
  standard_ = SameModel(model, kCRC32Model);
  // table_[i]: the register after the eight shift steps that follow
  // XORing byte i into the register's top eight bits.
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i << (model.Width - 8);
    for (int k = 0; k < 8; ++k) r = ((r & topBit_) ? (r << 1) ^ model.Poly : r << 1) & widthMask_;
    table_[i] = r;
  }
}

// Mirrors the lowest bits and keeps those above: Reflect(0x101, 8) is 0x180.
std::uint32_t TCRC::Reflect(std::uint32_t value, int bits) {
  std::uint32_t mirrored = 0;
  for (int i = 0; i < bits; ++i)
    if (value & (1u << i)) mirrored |= 1u << (bits - 1 - i);
  const std::uint32_t low = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
  return (value & ~low) | mirrored;
}

void TCRC::NextByte(std::uint8_t b) {
  const std::uint32_t in = model_.RefIn ? Reflect(b, 8) : b;
  const int shift = model_.Width - 8;
  // The register's top byte, XORed with the input, picks the table entry; the remaining bits move
  // up by eight.
  register_ = ((register_ << 8) & widthMask_) ^ table_[((register_ >> shift) ^ in) & 0xFFu];
}

void TCRC::Forward(const std::uint8_t* p, std::size_t n) {
  if (standard_) {
    // The register holds the CRC unreflected; zlib keeps it reflected and
    // inverted.
    const std::uint32_t zlibValue = Reflect(register_, 32) ^ 0xFFFFFFFFu;
    register_ = Reflect(ZlibCrc(zlibValue, p, n) ^ 0xFFFFFFFFu, 32);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) NextByte(p[i]);
}

void TCRC::Block(const void* data, std::ptrdiff_t length) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  if (length >= 0) {
    Forward(p, static_cast<std::size_t>(length));
    return;
  }
  // A negative length reads backwards from data: -3 takes p[0], p[-1], p[-2]. This goes byte by
  // byte for the standard model too, as zlib only reads forwards.
  for (std::ptrdiff_t i = 0; i < -length; ++i) NextByte(*(p - i));
}

std::uint32_t TCRC::GetCRC() const {
  return model_.XorOut ^ (model_.RefOut ? Reflect(register_, model_.Width) : register_);
}

std::uint32_t CalcCRC(const TCRCModel& model, const void* data, std::ptrdiff_t length) {
  TCRC crc(model);
  crc.Block(data, length);
  return crc.GetCRC();
}

std::uint32_t CRC32(const void* data, std::size_t length) {
  return ZlibCrc(0, static_cast<const std::uint8_t*>(data), length);
}

}  // namespace rv
