/*
 * Copies, moves and bounds groups of drawable objects and free outlines. A group owns its
 * children, and copying one recurses: CopyObject hands a group to AssignShapes, which sends each
 * child through AddShape back to CopyObject. An outline keeps its points and its segment kinds in
 * two lists that nothing holds in step, so WalkOutline pairs them up as it goes, and GetTextLine
 * takes its lines from that walk.
 */
#include "core/pagemodel/NgPolyShape.h"

#include "core/base/ListError.h"

namespace rv {

std::unique_ptr<TNgGraphicsObject> CopyObject(const TNgGraphicsObject& object) {
  // The static_cast below relies on the new object having the class of the given one.
  auto copy = CreateObjectLike(object);
  if (!copy) return nullptr;
  // A group keeps its children: its shape part alone would lose them.
  if (auto* group = dynamic_cast<TNgPolyShape*>(copy.get()))
    group->AssignShapes(static_cast<const TNgPolyShape&>(object));
  else
    copy->Assign(object);
  return copy;
}

int TNgPolyShape::AddShape(const TNgGraphicsObject& object) {
  auto copy = CopyObject(object);
  return copy ? AddOwnedShape(std::move(copy)) : -1;
}

int TNgPolyShape::AddOwnedShape(std::unique_ptr<TNgGraphicsObject> object) {
  // Keeps null out of shapes_, which the loops and GetShape dereference without a test.
  if (!object) throw ENgError("A group cannot hold an empty object");
  shapes_.push_back(std::move(object));
  return ShapeCount() - 1;
}

void TNgPolyShape::AssignShapes(const TNgPolyShape& source) {
  // Clearing the list would destroy the very children that are to be copied.
  if (&source == this) return;
  shapes_.clear();
  // A child that cannot be copied is left out, so later indexes can differ from the source's.
  for (const auto& child : source.shapes_) AddShape(*child);
  TNgShape::Assign(source);
}

TNgGraphicsObject& TNgPolyShape::GetShape(int index) const {
  CheckListIndex(index, static_cast<std::size_t>(ShapeCount()));
  return *shapes_[static_cast<std::size_t>(index)];
}

TNgRect TNgPolyShape::GetBoundsRect() const {
  // The start is inside out so that the first child's sides replace it: one child at (1, 2, 3, 4)
  // gives (1, 2, 3, 4).
  TNgRect r{999, 999, -999, -999};
  for (const auto& child : shapes_) UnionRect(r, child->GetBoundsRect());
  return r;
}

void TNgPolyShape::MoveBy(double dx, double dy) {
  for (auto& child : shapes_) child->MoveBy(dx, dy);
}

int TNgPointList::Add(const TNgPoint& p) {
  points_.push_back(p);
  return Count() - 1;
}

TNgPoint TNgPointList::GetPoint(int index) const {
  CheckListIndex(index, static_cast<std::size_t>(Count()));
  return points_[static_cast<std::size_t>(index)];
}

void TNgPointList::SetPoint(int index, const TNgPoint& p) {
  CheckListIndex(index, static_cast<std::size_t>(Count()));
  points_[static_cast<std::size_t>(index)] = p;
}

int TNgSegmentList::Add(TNgCurveSegment segment) {
  segments_.push_back(segment);
  return Count() - 1;
}

TNgCurveSegment TNgSegmentList::GetSegment(int index) const {
  CheckListIndex(index, static_cast<std::size_t>(Count()));
  return segments_[static_cast<std::size_t>(index)];
}

void TNgCorelShape::Assign(const TNgGraphicsObject& source) {
  if (auto* corel = dynamic_cast<const TNgCorelShape*>(&source)) {
    if (corel != this) {
      PointList = corel->PointList;
      SegmentList = corel->SegmentList;
    }
    CloseCurve = corel->CloseCurve;
  }
  TNgShape::Assign(source);
}

void TNgCorelShape::WalkOutline(const TWalker& walker) const {
  const auto& p = PointList.Items();
  std::size_t a = 0;
  for (TNgCurveSegment segment : SegmentList.Items()) {
    if (segment == TNgCurveSegment::csLine) {
      if (a + 1 >= p.size()) break;
      if (walker.Line) walker.Line(p[a], p[a + 1]);
      a += 1;
    } else if (segment == TNgCurveSegment::csBezier) {
      // With 4 points, a line takes 0 and 1 and a Bézier after it would need 1 to 4, so the walk
      // ends here. Going on to a shorter segment would draw it from the wrong point.
      if (a + 3 >= p.size()) break;
      if (walker.Bezier) walker.Bezier(p[a], p[a + 1], p[a + 2], p[a + 3]);
      a += 3;
    }
  }
  // Starts at the last point of the list, even when the walk stopped before it.
  if (CloseCurve && !p.empty() && walker.Close) walker.Close(p.back(), p.front());
}

TNgRect TNgCorelShape::GetBoundsRect() const {
  const auto& p = PointList.Items();
  if (p.empty()) return TNgRect{};
  TNgRect r{p[0].X, p[0].Y, p[0].X, p[0].Y};
  // Control points count too, so the rectangle can be larger than the curve.
  for (const TNgPoint& q : p) UnionRect(r, TNgRect{q.X, q.Y, q.X, q.Y});
  return r;
}

void TNgCorelShape::MoveBy(double dx, double dy) {
  for (TNgPoint& q : PointList.Items()) {
    q.X += dx;
    q.Y += dy;
  }
}

std::string TNgCorelShape::GetTextLine(const TNgScreenResolution& resolution) const {
  std::string text;
  auto line = [&](const TNgPoint& a, const TNgPoint& b) {
    text += LineTextRecord(a, b, resolution.X) + "\r\n";
  };
  TWalker walker;
  walker.Line = line;
  // The Bezier callback stays empty; the walk still steps over those points, so later lines start
  // in the right place.
  walker.Close = line;
  WalkOutline(walker);
  return text;
}

}  // namespace rv
