/*
 * Converts between POSIX times, 100-ns file times and day counts, and reads or sets a file's
 * last-write time. Times read from a file lose their low 32 bits, so they compare equal for writes
 * within the same step of 2^32 units.
 */
#include "core/base/FileTime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/NorvError.h"

namespace rv {

namespace {

// 24 x 3600 x 10,000,000 units.
constexpr double kFileTimeUnitsPerDay = 864000000000.0;
constexpr double kDaysFrom1601To1899 = 109205.0;

}  // namespace

TFileTime UnixToFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
  // Digits below 100 ns are dropped: 1 s and 250 ns give 10,000,002 units.
  const std::int64_t units = seconds * 10000000 + nanoseconds / 100;
  return TFileTime::FromValue(kFileTimeUnixEpoch + static_cast<std::uint64_t>(units));
}

TFileTime Norv_GetFileTime(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0)
    throw ENorvError("Norv_GetFileTime: File does not exist\r\n" + fileName);
  TFileTime t = UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  t.dwLowDateTime = 0;
  return t;
}

bool Norv_SetFileTime(const std::string& fileName, const TFileTime& time) {
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const auto units = static_cast<std::int64_t>(time.Value() - kFileTimeUnixEpoch);
  std::int64_t sec = units / 10000000;
  std::int64_t rest = units % 10000000;
  // Units of -5 divide to 0 s and rest -5; this step makes them -1 s and 9,999,995 units, or
  // 999,999,500 ns.
  if (rest < 0) {  // before 1970: keep the nanoseconds non-negative
    rest += 10000000;
    --sec;
  }
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(sec);
  times[1].tv_nsec = static_cast<long>(rest * 100);
  const bool ok = ::futimens(fd, times) == 0;
  // close comes first in the condition so that it runs even when futimens failed.
  return ::close(fd) == 0 && ok;
}

TDateTime Norv_FileTimeToDateTime(const TFileTime& time) {
  return static_cast<double>(static_cast<std::int64_t>(time.Value())) / kFileTimeUnitsPerDay -
         kDaysFrom1601To1899;
}

TDateTime Norv_GetFileDateTime(const std::string& fileName) {
  return Norv_FileTimeToDateTime(Norv_GetFileTime(fileName));
}

std::int64_t Norv_FileTimeDiff(const TFileTime& a, const TFileTime& b) {
  return static_cast<std::int64_t>(a.Value() - b.Value());
}

}  // namespace rv
