/*
 * Splits a platform colour into its red, green and blue parts to build HTML text or a Qt colour.
 */
#include "core/pagemodel/NgColor.h"

#include <QColor>
#include <cstdio>

namespace rv {

std::string ColorToHtml(TColor color) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%.2X%.2X%.2X", ColorRed(color), ColorGreen(color),
                ColorBlue(color));
  return buffer;
}

QColor ToQColor(TColor color) { return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color)); }

}  // namespace rv
