/*
 * Converts between packed colours and QColor; 0x0000FF becomes pure red, and top byte and alpha
 * are dropped.
 */
#include "core/widgets/BGRColor.h"

namespace rv {

QColor ColorFromBGR(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>(bgr >> 8 & 0xFF), static_cast<int>(bgr >> 16 & 0xFF));
}

std::uint32_t ColorToBGR(const QColor& color) { return RGBToBGR(color.red(), color.green(), color.blue()); }

}  // namespace rv
