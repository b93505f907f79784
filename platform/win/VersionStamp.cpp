/*
 * Converts versions to and from their 16-byte stamp and reads the stamp from an ELF section of a
 * file. Both file readers end in ReadVersionStampAt, which passes the section's bytes to
 * DecodeVersionStamp for checking.
 */
#include "platform/win/VersionStamp.h"

#include <fcntl.h>

#include "platform/win/ElfSections.h"

namespace rv {

namespace {

void PutU16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

// The casts to unsigned char stop bytes from 0x80 up being sign-extended and spoiling the other
// half. The caller must ensure that at + 1 is inside bytes.
std::uint16_t GetU16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

}  // namespace

std::string EncodeVersionStamp(const TFileVersion& version) {
  std::string out(kVersionMarker);
  PutU16(out, version.Major);
  PutU16(out, version.Minor);
  PutU16(out, version.Release);
  PutU16(out, version.Build);
  return out;
}

std::optional<TFileVersion> DecodeVersionStamp(std::string_view bytes) {
  if (bytes.size() != kVersionStampSize || bytes.substr(0, kVersionMarker.size()) != kVersionMarker)
    return std::nullopt;
  const std::size_t at = kVersionMarker.size();
  // The size test above guarantees all four reads, at offsets 8, 10, 12 and 14.
  return TFileVersion{GetU16(bytes, at), GetU16(bytes, at + 2), GetU16(bytes, at + 4),
                      GetU16(bytes, at + 6)};
}

std::optional<TFileVersion> ReadVersionStamp(const std::string& fileName) {
  return ReadVersionStampAt(AT_FDCWD, fileName);
}

std::optional<TFileVersion> ReadVersionStampAt(int folderFd, const std::string& fileName) {
  const auto section = ReadElfSectionAt(folderFd, fileName, kVersionSection);
  if (!section) return std::nullopt;
  return DecodeVersionStamp(*section);
}

std::string GetAppVersionText() {
  // This link names the running program, even when the call comes from a shared library.
  const auto v = ReadVersionStamp("/proc/self/exe");
  if (!v) return "0.0.0";
  return std::to_string(v->Major) + "." + std::to_string(v->Minor) + "." + std::to_string(v->Release);
}

}  // namespace rv
