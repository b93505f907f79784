// Comparing a file with the bytes a writer is about to store, so that an
// unchanged file is left alone rather than replaced and synced again.
#pragma once

#include <string>
#include <string_view>

namespace rv {

// True when the file exists and holds exactly bytes; a file that cannot be
// read answers false.
bool FileHoldsBytes(const std::string& fileName, std::string_view bytes);

}  // namespace rv
