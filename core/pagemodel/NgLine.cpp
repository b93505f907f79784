/*
 * Keeps a straight line's end points and what is derived from them, and describes the line as
 * HTML, a text record and a short description. Whatever changes an end point must call Refresh
 * afterwards, since GetBoundsRect reads the derived left and right points. The hit test and the
 * text forms read the stored start and end instead.
 */
#include "core/pagemodel/NgLine.h"

#include <cmath>
#include <cstdio>

namespace rv {

void TNgPenStyle::AddPair(double dash, double gap) {
  if (Pattern.size() < kMaxPairs) Pattern.push_back(TNgDash{dash, gap});
}

void TNgLine::Assign(const TNgGraphicsObject& source) {
  // A source that is not a line leaves the pen alone, yet the base part below is still copied.
  if (auto* line = dynamic_cast<const TNgLine*>(&source)) {
    PenColor = line->PenColor;
    Pen = line->Pen;
    PenSize = line->PenSize;
  }
  TNgGraphicsObject::Assign(source);
}

TNgSingleLine::TNgSingleLine(double startX, double startY, double endX, double endY)
    : start_{startX, startY}, end_{endX, endY} {
  Refresh();
}

void TNgSingleLine::Assign(const TNgGraphicsObject& source) {
  if (auto* line = dynamic_cast<const TNgSingleLine*>(&source)) {
    start_ = line->start_;
    end_ = line->end_;
    Refresh();
  }
  TNgLine::Assign(source);
}

void TNgSingleLine::SetStartX(double v) { start_.X = v; Refresh(); }
void TNgSingleLine::SetStartY(double v) { start_.Y = v; Refresh(); }
void TNgSingleLine::SetEndX(double v) { end_.X = v; Refresh(); }
void TNgSingleLine::SetEndY(double v) { end_.Y = v; Refresh(); }
void TNgSingleLine::SetStartPoint(const TNgPoint& p) { start_ = p; Refresh(); }
void TNgSingleLine::SetEndPoint(const TNgPoint& p) { end_ = p; Refresh(); }

// Orders the ends by X and derives the line equation. From (3, 1) to (1, 2) the left point is (1,
// 2) and the right (3, 1), so the slope is (1 - 2) / 2 = -0.5 and the intercept 2 + 0.5 * 1 = 2.5.
void TNgSingleLine::Refresh() {
  if (end_.X < start_.X) {
    left_ = end_;
    right_ = start_;
  } else {
    left_ = start_;
    right_ = end_;
  }
  double run = right_.X - left_.X;
  // Only an exactly vertical line takes this branch, which avoids dividing by zero.
  if (run == 0) {
    slope_ = 1000000;
    intercept_ = 0;
  } else {
    slope_ = (right_.Y - left_.Y) / run;
    intercept_ = left_.Y - slope_ * left_.X;
  }
}

TNgRect TNgSingleLine::GetBoundsRect() const {
  return TNgRect{left_.X, left_.Y, right_.X, right_.Y};
}

bool TNgSingleLine::ContainsPoint(double x, double y) const {
  constexpr double kTolerance = 0.02;
  // The horizontal case comes first, so a line within the tolerance in both directions counts as
  // horizontal.
  if (std::fabs(start_.Y - end_.Y) <= kTolerance)
    return std::fabs(y - start_.Y) <= kTolerance && start_.X <= x && x <= end_.X;
  if (std::fabs(start_.X - end_.X) <= kTolerance)
    return std::fabs(x - start_.X) <= kTolerance && start_.Y <= y && y <= end_.Y;
  return false;
}

// Both ends move before the single Refresh, so the derived values are never computed from a
// half-moved line.
void TNgSingleLine::MoveBy(double dx, double dy) {
  start_.X += dx;
  start_.Y += dy;
  end_.X += dx;
  end_.Y += dy;
  Refresh();
}

void TNgSingleLine::WriteHTML(std::vector<std::string>& lines) const {
  double dx = end_.X - start_.X;
  double dy = end_.Y - start_.Y;
  double left = dx >= 0 ? start_.X : end_.X;
  double top = dy >= 0 ? start_.Y : end_.Y;
  double width = std::fabs(dx);
  double height = std::fabs(dy);
  // A line without extent in one direction is as wide as its pen there.
  if (width == 0) {
    width = PenSize;
    // Centres the box on the line: a vertical line at x = 2 with a 0.1 inch pen gets left 1.95 and
    // width 0.1.
    left -= PenSize / 2;
  }
  if (height == 0) {
    height = PenSize;
    top -= PenSize / 2;
  }
  std::string style = "top:" + FormatFixed(3, top) + "in; left:" + FormatFixed(3, left) +
                      "in; width:" + FormatFixed(3, width) + "in; height:" +
                      FormatFixed(3, height) + "in;";
  if (PenColor != 0) style += "background-color:" + ColorToHtml(PenColor) + ";";
  lines.push_back("<div class=\"SingleLine\" style=\"" + style + "\"></div>");
}

std::string LineTextRecord(const TNgPoint& a, const TNgPoint& b, double ppi) {
  char buffer[160];
  // Pixels are rounded to whole numbers: 1.5 inches at 96 per inch gives 144. snprintf cuts off a
  // record that would outgrow the buffer.
  std::snprintf(buffer, sizeof buffer, "L|sx:%.0f|sy:%.0f|ex:%.0f|ey:%.0f", a.X * ppi, a.Y * ppi,
                b.X * ppi, b.Y * ppi);
  return buffer;
}

std::string TNgSingleLine::GetTextLine(const TNgScreenResolution& resolution) const {
  return LineTextRecord(start_, end_, resolution.X);
}

std::string TNgSingleLine::GetDescription() const {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, ": %.2f, %.2f - %.2f, %.2f", start_.X, start_.Y, end_.X,
                end_.Y);
  return ClassName() + buffer;
}

}  // namespace rv
