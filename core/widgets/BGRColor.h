// Colours as the stored forms and the original platform give them: one 32-bit
// value with red in the low byte, then green, then blue ($00BBGGRR).  Every
// widget turns such a value into a QColor here and nowhere else.
#pragma once

#include <QColor>
#include <cstdint>

#include "core/base/Colors.h"

namespace rv {

constexpr std::uint32_t RGBToBGR(int red, int green, int blue) {
  return static_cast<std::uint32_t>(red & 0xFF) | static_cast<std::uint32_t>(green & 0xFF) << 8 |
         static_cast<std::uint32_t>(blue & 0xFF) << 16;
}

QColor ColorFromBGR(std::uint32_t bgr);
std::uint32_t ColorToBGR(const QColor& color);

// Colours the shared dialogs use besides the standard ones of
// core/base/Colors.h.
constexpr std::uint32_t clDialogFace = 14215660;  // RGB (236, 233, 216)
constexpr std::uint32_t clButtonShadow = 0x848484;
constexpr std::uint32_t clButtonDarkShadow = 0x424242;

}  // namespace rv
