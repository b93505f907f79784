/*
 * Compares, grows and moves rectangles in page inches, applies a draw transform to points, and
 * turns numbers and flags into text. Points and rectangles are plain values; TNgSides instead
 * holds references and so changes the fields of the object it was built on.
 */
#include "core/pagemodel/NgGeometry.h"

#include <cstdio>

#include "platform/text/AsciiCase.h"

namespace rv {

bool operator==(const TNgPoint& a, const TNgPoint& b) { return a.X == b.X && a.Y == b.Y; }

bool operator==(const TNgRect& a, const TNgRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

TNgPoint MakePoint(double x, double y) { return TNgPoint{x, y}; }

TNgRect MakeRect(double left, double top, double right, double bottom) {
  return TNgRect{left, top, right, bottom};
}

bool PointInRect(const TNgPoint& p, const TNgRect& r) {
  return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom;
}

bool RectsOverlap(const TNgRect& clip, const TNgRect& b) {
  // Edges that only touch count as overlap: a clip ending at 2 meets bounds starting at 2.
  return clip.Left <= b.Right && clip.Top <= b.Bottom && clip.Right >= b.Left &&
         clip.Bottom >= b.Top;
}

void UnionRect(TNgRect& into, const TNgRect& r) {
  // Each side is compared on its own, so an inside-out start value in into gives way to the first
  // r.
  if (r.Left < into.Left) into.Left = r.Left;
  if (r.Top < into.Top) into.Top = r.Top;
  if (r.Right > into.Right) into.Right = r.Right;
  if (r.Bottom > into.Bottom) into.Bottom = r.Bottom;
}

void TNgSides::Set(const TNgRect& r) {
  Left = r.Left;
  Top = r.Top;
  Right = r.Right;
  Bottom = r.Bottom;
}

void TNgSides::Move(double dx, double dy) {
  Left += dx;
  Right += dx;
  Top += dy;
  Bottom += dy;
}

std::string FormatFixed(int decimals, double value) {
  // snprintf follows the C locale, which nothing in the system changes.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string BoolToText(bool value) { return value ? "True" : "False"; }

bool TextIsTrue(const std::string& text) { return SameText(text, "True"); }

bool TNgTransform::IsIdentity() const {
  return TranslateX == 0 && TranslateY == 0 && ScaleX == 1 && ScaleY == 1 && Rotation == 0;
}

TNgPoint TNgTransform::TransformPoint(double x, double y) const {
  // Scaling comes first, so the offset is not scaled: x 2 with ScaleX 3 and TranslateX 1 gives 7.
  return TNgPoint{x * ScaleX + TranslateX, y * ScaleY + TranslateY};
}

}  // namespace rv
