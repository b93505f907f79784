/*
 * Copies, normalises and exports the shapes given by a rectangle. Each Assign takes over the
 * fields of its own class when the source is of that class, then passes the source up to the base
 * class, so a source of another class still gives what the two share. SetBoundsRect orders the
 * sides, while the box constructor and the plain fields do not, so a width or height can be
 * negative until it is called.
 */
#include "core/pagemodel/NgShape.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace rv {

void TNgShape::Assign(const TNgGraphicsObject& source) {
  if (auto* shape = dynamic_cast<const TNgShape*>(&source)) {
    Brush = shape->Brush;
    Fill = shape->Fill;
    Winding = shape->Winding;
  }
  TNgLine::Assign(source);
}

TNgRect NormalizedRect(const TNgRect& r) {
  TNgRect n = r;
  if (n.Left > n.Right) std::swap(n.Left, n.Right);
  if (n.Top > n.Bottom) std::swap(n.Top, n.Bottom);
  return n;
}

namespace {

// The NaN test is needed because NaN compares false with both limits and would be returned as it
// is; -0.5 gives 0 and 1.7 gives 1.
double ClampCorner(double v) {
  if (std::isnan(v) || v < 0) return 0;
  return v > 1 ? 1 : v;
}

}  // namespace

TNgBox::TNgBox(double left, double top, double right, double bottom)
    : Left(left), Top(top), Right(right), Bottom(bottom) {}

void TNgBox::Assign(const TNgGraphicsObject& source) {
  if (auto* box = dynamic_cast<const TNgBox*>(&source)) {
    // The copy is normalised even if the source is not: Left 3 and Right 1 arrive as 1 and 3.
    SetBoundsRect(box->GetBoundsRect());
    SetCornerWidth(box->cornerWidth_);
    SetCornerHeight(box->cornerHeight_);
    CornerType = box->CornerType;
  }
  TNgShape::Assign(source);
}

void TNgBox::SetCornerWidth(double v) { cornerWidth_ = ClampCorner(v); }
void TNgBox::SetCornerHeight(double v) { cornerHeight_ = ClampCorner(v); }

void TNgBox::SetBoundsRect(const TNgRect& r) { Sides().Set(NormalizedRect(r)); }

bool TNgBox::ContainsPoint(double x, double y) const {
  return PointInRect(TNgPoint{x, y}, GetBoundsRect());
}

void TNgBox::MoveBy(double dx, double dy) { Sides().Move(dx, dy); }

void TNgBox::WriteHTML(std::vector<std::string>& lines) const {
  std::string cls;
  if (Fill) cls += "filledBox ";
  if (PenStyle() != TPenStyle::psClear) cls += "outlinedBox ";
  std::string style = "top:" + FormatFixed(3, Top) + "in; left:" + FormatFixed(3, Left) +
                      "in; width:" + FormatFixed(3, GetWidth()) + "in; height:" +
                      FormatFixed(3, GetHeight()) + "in;";
  // A colour of 0 writes no declaration, which leaves the colour to the page's style rules.
  if (Fill && Brush.Color != 0) style += "background-color:" + ColorToHtml(Brush.Color) + ";";
  if (PenColor != 0) style += "border-color:" + ColorToHtml(PenColor) + ";";
  lines.push_back("<div class=\"" + cls + "\" style=\"" + style + "\"></div>");
}

std::string TNgBox::GetTextLine(const TNgScreenResolution& resolution) const {
  std::string text;
  if (Fill) text += "BX|fill:true|";
  if (PenStyle() != TPenStyle::psClear) text += "BX|fill:false|";
  double ppi = resolution.Y;
  char buffer[160];
  // With resolution.Y at 96, a box at 0.5, 1 that is 2 by 1 inches gives x:48|y:96|w:192|h:96.
  std::snprintf(buffer, sizeof buffer, "x:%.0f|y:%.0f|w:%.0f|h:%.0f", Left * ppi, Top * ppi,
                GetWidth() * ppi, GetHeight() * ppi);
  return text + buffer;
}

std::string TNgBox::GetDescription() const {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%.2f, %.2f (%.2f, %.2f)", Left, Top, GetWidth(),
                GetHeight());
  return ClassName() + ": " + buffer;
}

void TNgEllipse::Assign(const TNgGraphicsObject& source) {
  // A box as the source gives no sides here, only its shape part.
  if (auto* ellipse = dynamic_cast<const TNgEllipse*>(&source))
    SetBoundsRect(ellipse->GetBoundsRect());
  TNgShape::Assign(source);
}

void TNgEllipse::SetBoundsRect(const TNgRect& r) { Sides().Set(NormalizedRect(r)); }

void TNgEllipse::MoveBy(double dx, double dy) { Sides().Move(dx, dy); }

}  // namespace rv
