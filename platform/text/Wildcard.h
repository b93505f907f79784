// Windows wildcard masks: "*" matches any run of characters, "?" exactly
// one, letters match ignoring ASCII case.  As on Windows, a mask that ends in
// ".*" also matches the name without that part, so "*.*" matches every name
// (with or without a dot) and "Data.*" matches "Data".
#pragma once

#include <string_view>

namespace rv {

bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace rv
