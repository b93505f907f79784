#include "core/datawidgets/ToolButtonLogic.h"

namespace rv {

namespace {
constexpr std::uint32_t kRed = 0x0000FF, kMaroon = 0x000080, kGreen = 0x008000, kDarkGreen = 0x004000,
                        kBlue = 0xFF0000, kNavy = 0x800000, kBlack = 0x000000, kSilver = 0xC0C0C0;
bool ShowsPressed(const TRVToolButtonState& s) { return (s.Pressed && s.Hot) || s.Executing; }
}  // namespace

int ToolButtonActiveRight(const TRVToolButtonMetrics& m) {
  if (m.HasImage) return m.TextWidth + m.ImageWidth + 10;
  return (m.Width - m.TextWidth) / 2 + m.TextWidth;
}

bool ToolButtonHotAt(const TRVToolButtonMetrics& m, const TRVToolButtonState& s, int x) {
  if (!m.HasText || !s.HotTrack) return true;
  return x <= ToolButtonActiveRight(m);
}

int ToolButtonImageIndex(int imageIndex, const TRVToolButtonState& s) {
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

std::uint32_t DarkerShade(std::uint32_t color) {
  switch (color) {
    case kRed: return kMaroon;
    case kGreen: return kDarkGreen;
    case kBlue: return kNavy;
    default: return kBlack;
  }
}

std::uint32_t ToolButtonTextColor(std::uint32_t fontColor, const TRVToolButtonState& s) {
  if (!s.Enabled) return kSilver;
  if (ShowsPressed(s)) return DarkerShade(fontColor);
  if (s.Hot || !s.HotTrack) return fontColor;
  return kBlack;
}

}  // namespace rv
