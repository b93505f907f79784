// Colours of the page model: the platform's colour values and their names
// come from the one table in core/base/Colors.h; the page model adds the
// HTML form its writers need.
#pragma once

#include <string>

#include "core/base/Colors.h"

namespace rv {

// "#" and two hexadecimal digits each of red, green and blue.
std::string ColorToHtml(TColor color);

}  // namespace rv
