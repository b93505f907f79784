// Message digests.  Every digest the system takes comes from OpenSSL's
// EVP interface through this unit: it needs no display library, so the
// headless server and engine hash the same way as the desktop programs.
#pragma once

#include <string>
#include <string_view>

#include "platform/stream/Stream.h"

namespace rv {

enum class TDigestKind { Md5, Sha256 };

// The raw digest of the bytes (16 bytes for MD5, 32 for SHA-256).
std::string DigestOf(TDigestKind kind, std::string_view bytes);

// Bytes as two hexadecimal digits each, upper or lower case.
std::string HexDigits(std::string_view bytes, bool upperCase);

// From position 0, the MD5 digest of the whole stream as 32 upper-case
// hexadecimal digits (the hash a sheet keeps of its Excel template).
std::string StreamMD5Hex(TStream& stream);

// The SHA-256 of the file's bytes as 64 lower-case hexadecimal digits; ""
// when the file cannot be read.
std::string FileSha256Hex(const std::string& fileName);

}  // namespace rv
