// The server page's file listing: the engine lists each program file as
// name(version).ext, and each line is rewritten for reading as the name
// with its extension, dots up to a column and the version in words of its
// kind (a file version, or the day a sheet file was built).
#pragma once

#include <string>
#include <string_view>

namespace rv {

// The column the version starts after: the name, extension and a blank
// are padded with "." up to it.
inline constexpr std::size_t kFileListingColumn = 27;

// The readable form of one listed line; a line without "(" and ")", or
// whose version cannot be read, is answered as it is.
std::string RewriteFileListingLine(std::string_view line);

}  // namespace rv
