// GUIDs: 16 bytes in their memory layout (a 32-bit part, two 16-bit parts,
// 8 bytes), little-endian in every binary stream.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/stream/Stream.h"

namespace rv {

struct TGUID {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0;
  std::uint16_t D3 = 0;
  std::array<std::uint8_t, 8> D4{};

  friend bool operator==(const TGUID&, const TGUID&) = default;
  bool IsNull() const { return *this == TGUID{}; }
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
std::string GUIDToString(const TGUID& guid);
// The GUID of such a text (braces required, hexadecimal digits of either
// case, nothing before or after); false when the text is not one.
bool TryStringToGUID(std::string_view text, TGUID& guid);
// The 32 upper-case hexadecimal digits of the text form, without braces
// and dashes: a GUID inside a name.
std::string GUIDToHexDigits(const TGUID& guid);

// A new random (version 4, RFC 4122 variant) GUID: the identity of a new
// record.  Each thread draws from its own generator, seeded from the
// system's entropy source.
TGUID CreateGUID();

void WriteGUID(TStream& stream, const TGUID& guid);
TGUID ReadGUID(TStream& stream);

}  // namespace rv
