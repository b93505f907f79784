// Texts with mark-up for plain targets (Excel cells, PDF text).
#pragma once

#include <string>
#include <string_view>

namespace rv {

// The text with every tag from startChar to endChar removed.  An endChar
// outside a tag stays, a startChar inside a tag has no effect, and a tag
// left open at the end is kept as it stands.  Raises ENorvError when both
// characters are the same.
std::string RemoveTags(std::string_view text, char startChar, char endChar);

// The text without its "<...>" tags, trimmed: a view into text when it has
// no tag (no copy per cell of a large report), else into scratch, which
// then holds the text without tags.
std::string_view PlainTextView(const std::string& text, std::string& scratch);

}  // namespace rv
