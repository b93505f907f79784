// A file name shortened to fit a label: folders are dropped from the end of
// its path, their place shown by "\x85/" (an ellipsis), until it fits; the
// bare file name when no folder is left.
#pragma once

#include <functional>
#include <string>

namespace rv {

std::string ShortenedPath(const std::string& fileName, const std::function<bool(const std::string&)>& fits);

}  // namespace rv
