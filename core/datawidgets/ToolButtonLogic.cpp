/*
 * Computes the button's active area, image, colours and positions from plain state and metrics
 * values, with no stored state of its own. Image and text colour share one test for the pressed
 * look, so they change together.
 */
#include "core/datawidgets/ToolButtonLogic.h"

namespace rv {

namespace {
constexpr TColor kDarkGreen = 0x004000;
// A held button that is no longer hot looks released, while Executing shows pressed wherever the
// mouse is.
bool ShowsPressed(const TRVToolButtonState& s) { return (s.Pressed && s.Hot) || s.Executing; }
}  // namespace

int ToolButtonActiveRight(const TRVToolButtonMetrics& m) {
  // An image 32 wide and a text 40 wide end at 82; without an image, a text 40 wide centred in 100
  // ends at 70.
  if (m.HasImage) return m.TextWidth + m.ImageWidth + 10;
  return (m.Width - m.TextWidth) / 2 + m.TextWidth;
}

bool ToolButtonHotAt(const TRVToolButtonMetrics& m, const TRVToolButtonState& s, int x) {
  if (!m.HasText || !s.HotTrack) return true;
  // There is no left limit, so the blank space before a centred text is active too.
  return x <= ToolButtonActiveRight(m);
}

int ToolButtonImageIndex(int imageIndex, const TRVToolButtonState& s) {
  // The order sets the priority: disabled wins over executing, and pressed over hot. With
  // imageIndex 4, a hot pressed button shows image 6.
  if (!s.Enabled) return imageIndex + 3;
  if (ShowsPressed(s)) return imageIndex + 2;
  if (s.Hot) return imageIndex + 1;
  return imageIndex;
}

int ToolButtonImageX(const TRVToolButtonMetrics& m) { return m.HasText ? 0 : (m.Width - m.ImageWidth) / 2; }
int ToolButtonImageY(const TRVToolButtonMetrics& m) { return (m.Height - m.ImageHeight) / 2; }

int ToolButtonTextX(const TRVToolButtonMetrics& m, const TRVToolButtonState& s) {
  if (m.HasImage && s.HotTrack) return m.ImageWidth + 10;
  return (m.Width - m.TextWidth) / 2;
}

int ToolButtonTextY(const TRVToolButtonMetrics& m) { return (m.Height - m.TextHeight) / 2; }

TColor DarkerShade(TColor color) {
  switch (color) {
    case clRed: return clMaroon;
    case clGreen: return kDarkGreen;
    case clBlue: return clNavy;
    // Only exact matches have their own shade; a slightly different red becomes black.
    default: return clBlack;
  }
}

TColor ToolButtonTextColor(TColor fontColor, const TRVToolButtonState& s) {
  if (!s.Enabled) return clSilver;
  if (ShowsPressed(s)) return DarkerShade(fontColor);
  if (s.Hot || !s.HotTrack) return fontColor;
  return clBlack;
}

}  // namespace rv
