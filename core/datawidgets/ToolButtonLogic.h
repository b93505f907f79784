// What the image button decides, kept apart from its painting: where it is
// active, which of its four images (normal, hot, pressed, disabled) and
// which text colour it shows, and where image and text go.
#pragma once

#include "core/base/Colors.h"

namespace rv {

struct TRVToolButtonState {
  bool HotTrack = true;
  bool Executing = false;
  bool Enabled = true;
  bool Hot = false;
  bool Pressed = false;
};

struct TRVToolButtonMetrics {
  int Width = 36, Height = 36;
  bool HasImage = false;  // an image list and an image index >= 0
  int ImageWidth = 0, ImageHeight = 0;
  bool HasText = false;
  int TextWidth = 0, TextHeight = 0;
};

// The right end of the active area (only used with a text): past the
// image and the text, or past the centred text.
int ToolButtonActiveRight(const TRVToolButtonMetrics& m);
// Whether the mouse at x lights the button.
bool ToolButtonHotAt(const TRVToolButtonMetrics& m, const TRVToolButtonState& s, int x);
int ToolButtonImageIndex(int imageIndex, const TRVToolButtonState& s);
int ToolButtonImageX(const TRVToolButtonMetrics& m);
int ToolButtonImageY(const TRVToolButtonMetrics& m);
int ToolButtonTextX(const TRVToolButtonMetrics& m, const TRVToolButtonState& s);
int ToolButtonTextY(const TRVToolButtonMetrics& m);
// $00BBGGRR values: silver when disabled, a darker shade while pressed or
// executing, the font colour when lit or without hot tracking, else black.
TColor ToolButtonTextColor(TColor fontColor, const TRVToolButtonState& s);
// Red to maroon, green to dark green, blue to navy, any other to black.
TColor DarkerShade(TColor color);

}  // namespace rv
