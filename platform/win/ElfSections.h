// Reads a named section out of an ELF file on disk (a program, a shared
// library or a plug-in) without loading it.  The version stamp and the
// module resources are kept in such sections.
#pragma once

#include <optional>
#include <string>

namespace rv {

// The bytes of the first section called sectionName, or nothing when the
// file cannot be read, is not a 64-bit little-endian ELF file, or has no such
// section.  Every offset and size in the file is checked against the file's
// size, so a damaged or foreign file gives nothing instead of a wild read.
std::optional<std::string> ReadElfSection(const std::string& fileName,
                                          const std::string& sectionName);
// The same for fileName inside the open folder folderFd (AT_FDCWD for the
// current one): a caller that reads many files of one folder saves the walk
// of the folder's path for each.
std::optional<std::string> ReadElfSectionAt(int folderFd, const std::string& fileName,
                                            const std::string& sectionName);

}  // namespace rv
