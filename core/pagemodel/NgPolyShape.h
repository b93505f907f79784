// TNgPolyShape: a group of drawable objects drawn as one shape, and
// TNgCorelShape: an outline of straight and cubic Bézier segments over a
// list of points.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/pagemodel/NgShape.h"

namespace rv {

class TNgPolyShape : public TNgShape {
public:
  std::string ClassName() const override { return "TNgPolyShape"; }

  // Appends a copy of object (the caller keeps object); returns its index,
  // or -1 for an object of a class the model does not copy.  A group child
  // is copied with its own children.
  int AddShape(const TNgGraphicsObject& object);
  // Takes ownership of a new child; returns its index.
  int AddOwnedShape(std::unique_ptr<TNgGraphicsObject> object);
  // Replaces the children by copies of source's, then copies the shape part.
  void AssignShapes(const TNgPolyShape& source);
  int ShapeCount() const { return static_cast<int>(shapes_.size()); }
  // Raises EListError for an index outside the list.
  TNgGraphicsObject& GetShape(int index) const;

  // The union of the children's bounds; (999, 999, -999, -999) without any.
  TNgRect GetBoundsRect() const override;
  void MoveBy(double dx, double dy) override;
  // Nothing at all without children.
  void SaveToXML(TNorvXMLWriter& writer) const override;
  // Each child shape's outline as a figure of its own.
  void AddToPath(QPainterPath& path, const TNgTransform* transform, const TNgRect* clipRect) const override;

protected:
  void LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) override;
  void WriteXMLProperties(TNorvXMLWriter& writer) const override;

private:
  std::vector<std::unique_ptr<TNgGraphicsObject>> shapes_;
};

// A copy of object (a group with copies of its children), or null for a
// class the model does not copy.
std::unique_ptr<TNgGraphicsObject> CopyObject(const TNgGraphicsObject& object);

class TNgPointList {
public:
  int Add(const TNgPoint& p);
  TNgPoint GetPoint(int index) const;
  void SetPoint(int index, const TNgPoint& p);
  int Count() const { return static_cast<int>(points_.size()); }
  void Clear() { points_.clear(); }
  const std::vector<TNgPoint>& Items() const { return points_; }
  std::vector<TNgPoint>& Items() { return points_; }

private:
  std::vector<TNgPoint> points_;
};

class TNgSegmentList {
public:
  int Add(TNgCurveSegment segment);
  TNgCurveSegment GetSegment(int index) const;
  int Count() const { return static_cast<int>(segments_.size()); }
  void Clear() { segments_.clear(); }
  const std::vector<TNgCurveSegment>& Items() const { return segments_; }

private:
  std::vector<TNgCurveSegment> segments_;
};

class TNgCorelShape : public TNgShape {
public:
  std::string ClassName() const override { return "TNgCorelShape"; }
  void Assign(const TNgGraphicsObject& source) override;

  TNgPointList PointList;
  TNgSegmentList SegmentList;
  bool CloseCurve = true;

  int PointCount() const { return PointList.Count(); }

  // The outline walk: csLine takes points a, a+1 and moves on one point;
  // csBezier takes a..a+3 (start, two control points, end) and moves on
  // three; a segment without enough points left ends the walk; a segment of
  // another value adds nothing.  With CloseCurve and at least one point, a
  // closing line from the last point to the first follows.
  struct TWalker {
    std::function<void(const TNgPoint& a, const TNgPoint& b)> Line;
    std::function<void(const TNgPoint& p0, const TNgPoint& p1, const TNgPoint& p2,
                       const TNgPoint& p3)> Bezier;
    std::function<void(const TNgPoint& last, const TNgPoint& first)> Close;
  };
  void WalkOutline(const TWalker& walker) const;

  // Smallest and largest X and Y of the points; all 0 without points.
  TNgRect GetBoundsRect() const override;
  void MoveBy(double dx, double dy) override;
  // One line record per straight segment and for the closing line, each
  // followed by CR LF; Bézier segments add nothing.
  std::string GetTextLine(const TNgScreenResolution& resolution) const override;
  // The outline walk as lines and cubic Béziers in single precision.
  void AddToPath(QPainterPath& path, const TNgTransform* transform, const TNgRect* clipRect) const override;

protected:
  void LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) override;
  void WriteXMLProperties(TNorvXMLWriter& writer) const override;
};

}  // namespace rv
