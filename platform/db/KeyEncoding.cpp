#include "platform/db/KeyEncoding.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace rv::db {

unsigned char Fold1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A:  // š
      return 0x8A;
    case 0x9C:  // œ
      return 0x8C;
    case 0x9E:  // ž
      return 0x8E;
    case 0xFF:  // ÿ
      return 0x9F;
    default:
      return c;
  }
}

namespace {

void AppendEscaped(std::string& key, const std::string& bytes, bool fold) {
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (fold) c = Fold1252(c);
    if (c <= 1) {
      key.push_back('\x01');
      key.push_back(static_cast<char>(c + 1));
    } else {
      key.push_back(static_cast<char>(c));
    }
  }
  key.push_back('\0');
}

void AppendU64(std::string& key, std::uint64_t v) {
  for (int shift = 56; shift >= 0; shift -= 8) key.push_back(static_cast<char>((v >> shift) & 0xFF));
}

}  // namespace

void AppendKeyPart(std::string& key, FieldType type, const Value& value) {
  if (value.IsNull()) {
    key.push_back('\x01');
    return;
  }
  key.push_back('\x02');
  if (IsIntegerType(type)) {
    AppendU64(key, static_cast<std::uint64_t>(value.AsInteger()) ^ (1ULL << 63));
  } else if (IsFloatType(type)) {
    double d = value.AsFloat();
    if (d == 0) d = 0;  // -0 and 0 are one key
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // Positive numbers: flip the sign bit; negative ones: flip every bit.
    bits = (bits & (1ULL << 63)) ? ~bits : bits ^ (1ULL << 63);
    AppendU64(key, bits);
  } else {
    AppendEscaped(key, value.Str(), IsTextType(type));
  }
}

std::string KeyPrefixEnd(const std::string& prefix) {
  // Every key longer than the prefix continues with a tag byte (1 or 2), so
  // the prefix followed by $FF lies above all of them and below every key
  // that differs within the prefix.
  return prefix + '\xFF';
}

}  // namespace rv::db
