// Copying files and replacing program files by newer versions.  A copy is
// written to a temporary file in the target's folder and renamed into place,
// so a failed copy never leaves a half-written target nor loses the old one.
// The copy keeps the source's last-write time and permissions, as file
// synchronisation compares wire file times.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rv {

// Copies source to target.  Without overwrite an existing target is never
// replaced (the result is false and the target unchanged); with overwrite it
// is replaced atomically.  Raises ENorvError "Norv_CopyFile: " + source +
// " does not exist." for a missing source; true when the copy succeeded.
bool Norv_CopyFile(const std::string& source, const std::string& target, bool overwrite);

// Norv_CopyFile with overwrite, but the copy replaces target only when
// accept(temporary file) answers true for the bytes actually copied; a file
// checked before its copy could have changed in between.  False when
// refused or failed, the target then unchanged.
bool Norv_CopyFileAccepted(const std::string& source, const std::string& target,
                           const std::function<bool(const std::string& copiedFile)>& accept);

// The file's version stamp as a 64-bit number (major and minor in the high
// half, release and build in the low half); 0 when the file is missing or
// carries no version.
std::uint64_t Norv_GetFileVersion(const std::string& fileName);

// Copies source over target when the target is missing or the source's
// version is higher (a version that cannot be read counts as 0).  1 after a
// successful copy, -1 after a failed one, 0 when nothing was copied
// (also when the source does not exist).
int Norv_UpdateFileIfNewer(const std::string& target, const std::string& source);

}  // namespace rv
