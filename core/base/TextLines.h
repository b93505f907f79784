// Text as lines: the form string lists take in text files, replies and
// script text, each line ended by CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv {

// The lines of text, split at CR LF, CR or LF; a final line end adds no
// empty line, and the empty text has no lines.
std::vector<std::string> SplitTextLines(std::string_view text);
// Each line followed by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

}  // namespace rv
