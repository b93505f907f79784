// Points, rectangles and the object transform of the vector page model, with
// the small text helpers its forms share.  Every length is in inches, the
// origin is the top-left corner of the page and Y grows downwards.
#pragma once

#include <string>

namespace rv {

struct TNgPoint {
  double X = 0;
  double Y = 0;
};

struct TNgRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
};

bool operator==(const TNgPoint& a, const TNgPoint& b);
bool operator==(const TNgRect& a, const TNgRect& b);

TNgPoint MakePoint(double x, double y);
TNgRect MakeRect(double left, double top, double right, double bottom);
// Inclusive on all four sides.
bool PointInRect(const TNgPoint& p, const TNgRect& r);
// True when clip (inclusive edges) overlaps bounds.
bool RectsOverlap(const TNgRect& clip, const TNgRect& bounds);

// Grows into so that it also covers r.
void UnionRect(TNgRect& into, const TNgRect& r);

// The four side fields of an object placed in a rectangle, set and moved
// the same way by every such class.
struct TNgSides {
  double& Left;
  double& Top;
  double& Right;
  double& Bottom;

  void Set(const TNgRect& r);
  void Move(double dx, double dy);
};

// The value with exactly that many decimals, "." as separator.
std::string FormatFixed(int decimals, double value);
// "True" or "False".
std::string BoolToText(bool value);
// True when text equals "True" ignoring case.
bool TextIsTrue(const std::string& text);

// An object's own transform.  Only the text object applies its Rotation when
// drawing; the other values are stored and copied.  The same type serves as
// the draw transform (print scale, margins, preview zoom), of which geometry
// uses TranslateX/Y and ScaleX/Y; the rotation is never applied to points.
class TNgTransform {
public:
  double TranslateX = 0;
  double TranslateY = 0;
  double ScaleX = 1;
  double ScaleY = 1;
  double Rotation = 0;  // degrees

  void Reset() { *this = TNgTransform(); }
  void Assign(const TNgTransform& source) { *this = source; }
  bool IsIdentity() const;
  // (X * ScaleX + TranslateX, Y * ScaleY + TranslateY); no rotation.
  TNgPoint TransformPoint(double x, double y) const;
};

}  // namespace rv
