#include "client/WindowPlacement.h"

#include <algorithm>

namespace rv {

namespace {

// One axis: the position inside the screen, the extent cut at its far edge.
void FitAxis(int& position, int& extent, int screen) {
  if (position < 0 || position > screen) position = 0;
  if (position + extent > screen) extent = screen - position;
  extent = std::max(extent, kMinWindowExtent);
}

}  // namespace

TWindowPlacement RestoreWindowPosition(TWindowPlacement stored, int screenWidth, int screenHeight) {
  FitAxis(stored.X, stored.Width, screenWidth);
  FitAxis(stored.Y, stored.Height, screenHeight);
  return stored;
}

}  // namespace rv
