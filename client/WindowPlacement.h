// The main window's stored placement and how it comes back on a screen:
// a window stored off the screen or larger than it is pulled inside it,
// never below 200 pixels either way.  A pure function of the screen size,
// so a change of monitor between runs cannot leave the window out of reach.
#pragma once

namespace rv {

struct TWindowPlacement {
  int X = 0;
  int Y = 0;
  int Width = 800;
  int Height = 600;
  bool operator==(const TWindowPlacement&) const = default;
};

// The smallest width and height the window comes back with.
inline constexpr int kMinWindowExtent = 200;

TWindowPlacement RestoreWindowPosition(TWindowPlacement stored, int screenWidth, int screenHeight);

}  // namespace rv
