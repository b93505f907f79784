/*
 * Scales and shifts rectangles in integer coordinates, working in doubles and rounding late.
 * Fitting builds a new rectangle; centring unites the group's bounds, derives one offset per axis
 * and moves the boxes in place.
 */
#include "core/base/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/base/NorvError.h"

namespace rv {

namespace {

int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

TRect Norv_FitRect(double width, double height, const TRect& rect) {
  const double rw = std::abs(rect.Width());
  const double rh = std::abs(rect.Height());
  double scale = 1.0;
  // The cap of 1.0 prevents enlarging, and a box without positive size skips the division. 200 x
  // 100 in a 100 x 100 rectangle gives 0.5, so 100 x 50 with Top 25.
  if (width > 0 && height > 0) scale = std::min({rw / width, rh / height, 1.0});
  const double w = width * scale;
  const double h = height * scale;
  TRect out;
  out.Left = RoundEven(rect.Left + (rw - w) / 2);
  out.Top = RoundEven(rect.Top + (rh - h) / 2);
  // Built from the rounded Left, so the width does not vary with the position.
  out.Right = out.Left + RoundEven(w);
  out.Bottom = out.Top + RoundEven(h);
  return out;
}

void Norv_CenterCtrlsInParent(std::vector<TControlBox>& controls, int clientWidth, int clientHeight,
                              int flags) {
  if (controls.empty()) return;
  for (const auto& c : controls)
    if (c.Parent != controls.front().Parent)
      throw ENorvError("Center Ctrls in Parent - Not all ctrls have same parent");
  TRect all = controls.front().Bounds;
  for (const auto& c : controls) {
    all.Left = std::min(all.Left, c.Bounds.Left);
    all.Top = std::min(all.Top, c.Bounds.Top);
    all.Right = std::max(all.Right, c.Bounds.Right);
    all.Bottom = std::max(all.Bottom, c.Bounds.Bottom);
  }
  // One shared offset keeps the controls' distances to each other.
  const int dx = RoundEven(clientWidth / 2.0) - (all.Left + RoundEven(all.Width() / 2.0));
  const int dy = RoundEven(clientHeight / 2.0) - (all.Top + RoundEven(all.Height() / 2.0));
  for (auto& c : controls) {
    if (flags & ccHorizontal) {
      c.Bounds.Left += dx;
      c.Bounds.Right += dx;
    }
    if (flags & ccVertical) {
      c.Bounds.Top += dy;
      c.Bounds.Bottom += dy;
    }
  }
}

}  // namespace rv
