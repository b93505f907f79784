// File versions.  Every program and shared library built here carries a
// four-part version in its ELF section "rv_version" (16 bytes: the marker
// "RVFVERS" and a NUL, then major, minor, release and build as little-endian
// 16-bit numbers), so the version of a file on disk can be read without
// loading it.  The build adds the stamp (cmake/RavlenTargets.cmake).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rv {

inline constexpr const char* kVersionSection = "rv_version";
inline constexpr std::string_view kVersionMarker{"RVFVERS\0", 8};
inline constexpr std::size_t kVersionStampSize = 16;

struct TFileVersion {
  std::uint16_t Major = 0;
  std::uint16_t Minor = 0;
  std::uint16_t Release = 0;
  std::uint16_t Build = 0;

  // Major and minor in the high half, release and build in the low half, so
  // that a plain integer comparison orders versions.
  std::uint64_t Value() const {
    return (std::uint64_t{Major} << 48) | (std::uint64_t{Minor} << 32) |
           (std::uint64_t{Release} << 16) | Build;
  }
  friend bool operator==(const TFileVersion&, const TFileVersion&) = default;
};

// The stamp's 16 bytes for a version, and the version in 16 stamp bytes
// (nothing when the marker is wrong or the size differs).
std::string EncodeVersionStamp(const TFileVersion& version);
std::optional<TFileVersion> DecodeVersionStamp(std::string_view bytes);

// The version stamped into the file, or nothing when the file is missing,
// is not an ELF file or carries no stamp.
std::optional<TFileVersion> ReadVersionStamp(const std::string& fileName);
// The same for fileName inside the open folder folderFd.
std::optional<TFileVersion> ReadVersionStampAt(int folderFd, const std::string& fileName);

// The running program's major.minor.release ("0.0.0" without a stamp).
std::string GetAppVersionText();

}  // namespace rv
