/*
 * Compares a file with given bytes, by type and size first, so that a different size costs no
 * read.
 */
#include "platform/stream/FileBytes.h"

#include <sys/stat.h>

#include <cstdint>

#include "platform/stream/Stream.h"

namespace rv {

bool FileHoldsBytes(const std::string& fileName, std::string_view bytes) {
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_size) != bytes.size())
    return false;
  try {
    return ReadWholeFile(fileName) == bytes;
  } catch (const EStreamError&) {
    // The file can vanish between the stat and the read.
    return false;
  }
}

}  // namespace rv
