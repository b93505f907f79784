// Windows wildcard masks: "*" matches any run of characters, "?" exactly
// one, "[...]" one character of a set ("[abc]", ranges such as "[a-z0-9]",
// "[!...]" or "[^...]" for any character outside it; a "[" that no "]"
// closes is a plain character), letters match ignoring ASCII case.  As on
// Windows, a mask that ends in ".*" also matches the name without that part,
// so "*.*" matches every name (with or without a dot) and "Data.*" matches
// "Data".
#pragma once

#include <string_view>

namespace rv {

// Which mask syntax applies.
enum class TMaskSyntax {
  WithSets,    // "[...]" is a character set, as in mask matching
  FileSystem,  // "[" is a plain character, as in the file system's own search
};

bool MatchesMask(std::string_view name, std::string_view mask, TMaskSyntax syntax = TMaskSyntax::WithSets);

}  // namespace rv
