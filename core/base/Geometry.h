// Rectangles and the placing of boxes and control groups inside them.
#pragma once

#include <vector>

namespace rv {

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A box of width x height scaled to fit the rectangle (proportions kept,
// never enlarged) and centred in it; edges rounded, halves to even.
TRect Norv_FitRect(double width, double height, const TRect& rect);

enum : int {
  ccHorizontal = 1,
  ccVertical = 2,
};

// One control of a group to centre: its parent (compared by identity) and
// its bounds in the parent's client area.
struct TControlBox {
  const void* Parent = nullptr;
  TRect Bounds;
};

// Moves the group so that the centre of its united bounds lies on the centre
// of the parent's client area, horizontally (ccHorizontal) and/or
// vertically (ccVertical).  Raises ENorvError "Center Ctrls in Parent - Not
// all ctrls have same parent" when the parents differ.  The widget layer
// reads and applies the bounds.
void Norv_CenterCtrlsInParent(std::vector<TControlBox>& controls, int clientWidth, int clientHeight,
                              int flags);

}  // namespace rv
