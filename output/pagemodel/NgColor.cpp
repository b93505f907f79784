/*
 * Formats a colour as upper-case HTML text, so pure red becomes "#FF0000".
 */
#include "output/pagemodel/NgColor.h"

#include <cstdio>

namespace rv {

std::string ColorToHtml(TColor color) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%.2X%.2X%.2X", ColorRed(color), ColorGreen(color),
                ColorBlue(color));
  return buffer;
}

}  // namespace rv
