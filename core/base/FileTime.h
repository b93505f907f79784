// File times in the Windows FILETIME form (100-ns units since 1 January 1601,
// UTC) and the coarse wire file time that client and server record, send and
// compare: the last-write time with its low 32 bits cleared, a granularity of
// 2^32 x 100 ns (about 7 minutes 10 seconds).
#pragma once

#include <cstdint>
#include <string>

#include "platform/text/DateTime.h"

namespace rv {

struct TFileTime {
  std::uint32_t dwLowDateTime = 0;
  std::uint32_t dwHighDateTime = 0;

  std::uint64_t Value() const {
    return (static_cast<std::uint64_t>(dwHighDateTime) << 32) | dwLowDateTime;
  }
  static TFileTime FromValue(std::uint64_t v) {
    return {static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)};
  }
  friend bool operator==(const TFileTime&, const TFileTime&) = default;
};

// 100-ns units from 1 January 1601 to 1 January 1970.
inline constexpr std::uint64_t kFileTimeUnixEpoch = 116444736000000000ull;

// The full-resolution FILETIME of a POSIX time (seconds and nanoseconds).
TFileTime UnixToFileTime(std::int64_t seconds, std::int64_t nanoseconds);

// The wire file time of a file's last write.  Raises ENorvError
// "Norv_GetFileTime: File does not exist" CR LF + the name when it is missing.
TFileTime Norv_GetFileTime(const std::string& fileName);

// Sets the file's last-write time (the access time is left alone).  Returns
// false when the file cannot be opened or its time cannot be set.
bool Norv_SetFileTime(const std::string& fileName, const TFileTime& time);

// The FILETIME as days since 30 December 1899 (UTC when the time is).
TDateTime Norv_FileTimeToDateTime(const TFileTime& time);
// The wire file time of the file as a date-time: UTC and coarse.
TDateTime Norv_GetFileDateTime(const std::string& fileName);
// a - b in 100-ns units.
std::int64_t Norv_FileTimeDiff(const TFileTime& a, const TFileTime& b);

}  // namespace rv
