/*
 * Converts GUIDs between the struct, text and streams, and makes random ones. The text writers
 * share PutHex, while the parser checks the fixed punctuation first and then lets GetHex read the
 * digit groups between. Stream reading and writing must go through the fields in the same order.
 */
#include "core/base/Guid.h"

#include <random>

namespace rv {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Emits the highest digit first, padded with zeros: 0x2F with 4 digits gives "002F". Bits above
// the requested digits are dropped.
void PutHex(std::string& out, std::uint64_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i) out += kHex[(value >> (4 * i)) & 15];
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads digits hexadecimal digits at text[pos].
bool GetHex(std::string_view text, std::size_t pos, int digits, std::uint64_t& value) {
  // The caller guarantees that pos + digits lies within the text; no length is checked here. After
  // a failure value holds the digits read so far.
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const int v = HexValue(text[pos + static_cast<std::size_t>(i)]);
    if (v < 0) return false;
    value = (value << 4) | static_cast<std::uint64_t>(v);
  }
  return true;
}

}  // namespace

std::string GUIDToString(const TGUID& g) {
  std::string s = "{";
  PutHex(s, g.D1, 8);
  s += '-';
  PutHex(s, g.D2, 4);
  s += '-';
  PutHex(s, g.D3, 4);
  s += '-';
  PutHex(s, g.D4[0], 2);
  PutHex(s, g.D4[1], 2);
  s += '-';
  for (int i = 2; i < 8; ++i) PutHex(s, g.D4[i], 2);
  s += '}';
  return s;
}

std::string GUIDToHexDigits(const TGUID& g) {
  std::string s;
  PutHex(s, g.D1, 8);
  PutHex(s, g.D2, 4);
  PutHex(s, g.D3, 4);
  for (const std::uint8_t b : g.D4) PutHex(s, b, 2);
  return s;
}

bool TryStringToGUID(std::string_view text, TGUID& guid) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters.
  if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-')
    return false;
  // Parsed into a local, so the caller's guid stays untouched when a later group fails.
  TGUID g;
  std::uint64_t v = 0;
  if (!GetHex(text, 1, 8, v)) return false;
  g.D1 = static_cast<std::uint32_t>(v);
  if (!GetHex(text, 10, 4, v)) return false;
  g.D2 = static_cast<std::uint16_t>(v);
  if (!GetHex(text, 15, 4, v)) return false;
  g.D3 = static_cast<std::uint16_t>(v);
  // Where the digit pairs of D4 start: two before the dash at 24, six after it.
  const std::size_t bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!GetHex(text, bytePos[i], 2, v)) return false;
    g.D4[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
  }
  guid = g;
  return true;
}

void WriteGUID(TStream& stream, const TGUID& g) {
  stream.WriteU32(g.D1);
  stream.WriteU16(g.D2);
  stream.WriteU16(g.D3);
  stream.WriteBuffer(g.D4.data(), g.D4.size());
}

// Separate statements fix the order of the reads, which has to mirror WriteGUID.
TGUID ReadGUID(TStream& stream) {
  TGUID g;
  g.D1 = stream.ReadU32();
  g.D2 = stream.ReadU16();
  g.D3 = stream.ReadU16();
  stream.ReadBuffer(g.D4.data(), g.D4.size());
  return g;
}

TGUID CreateGUID() {
  // Seeded with 256 bits, so that processes started together cannot share
  // a sequence (a single 32-bit seed would make that likely over many runs).
  static thread_local std::mt19937_64 generator = [] {
    std::random_device device;
    // Eight 32-bit draws make up the 256 bits of seed.
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  // Two 64-bit draws fill the GUID: a supplies D1 to D3, b supplies D4, lowest byte first.
  const std::uint64_t a = generator(), b = generator();
  TGUID guid;
  guid.D1 = static_cast<std::uint32_t>(a);
  guid.D2 = static_cast<std::uint16_t>(a >> 32);
  // The top four bits become the version, 4: 0xABCD turns into 0x4BCD.
  guid.D3 = static_cast<std::uint16_t>(((a >> 48) & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) guid.D4[i] = static_cast<std::uint8_t>(b >> (8 * i));
  // The top two bits become binary 10, the variant: 0xFF turns into 0xBF.
  guid.D4[0] = static_cast<std::uint8_t>((guid.D4[0] & 0x3F) | 0x80);
  return guid;
}

}  // namespace rv
