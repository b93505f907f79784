#include "output/pagemodel/NgBitmap.h"

namespace rv {

void TNgBitmap::Assign(const TNgGraphicsObject& source) {
  if (auto* bitmap = dynamic_cast<const TNgBitmap*>(&source)) {
    if (bitmap != this) Picture = bitmap->Picture;
    SetBoundsRect(bitmap->GetBoundsRect());
  }
  TNgGraphicsObject::Assign(source);
}

void TNgBitmap::SetBoundsRect(const TNgRect& r) {
  Left = r.Left;
  Top = r.Top;
  Right = r.Right;
  Bottom = r.Bottom;
}

void TNgBitmap::MoveBy(double dx, double dy) {
  Left += dx;
  Right += dx;
  Top += dy;
  Bottom += dy;
}

}  // namespace rv
