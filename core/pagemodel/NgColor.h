// Colours of the page model: the platform's colour values and their names
// come from the one table in core/base/Colors.h; the page model adds the
// HTML form its writers need.
#pragma once

#include <string>

#include "core/base/Colors.h"

class QColor;

namespace rv {

// "#" and two hexadecimal digits each of red, green and blue.
std::string ColorToHtml(TColor color);
// The opaque Qt colour of a platform colour (red in the low byte).
QColor ToQColor(TColor color);

}  // namespace rv
