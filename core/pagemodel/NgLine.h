// Objects drawn with a pen: TNgLine (the pen part shared with the shapes) and
// TNgSingleLine, one straight line between two points.
#pragma once

#include <cstddef>
#include <vector>

#include <QPen>

#include "core/pagemodel/NgColor.h"
#include "core/pagemodel/NgEnums.h"
#include "core/pagemodel/NgGraphicsObject.h"

namespace rv {

// One dash and the gap after it, in units of the pen size.
struct TNgDash {
  double Dash = 0;
  double Gap = 0;
};

// The pen style with its dash pattern.  At most kMaxPairs pairs are kept;
// more given (a damaged or hostile file) are ignored.
struct TNgPenStyle {
  static constexpr std::size_t kMaxPairs = 100;
  TPenStyle Style = TPenStyle::psSolid;
  std::vector<TNgDash> Pattern;

  void AddPair(double dash, double gap);
};

class TNgLine : public TNgGraphicsObject {
public:
  std::string ClassName() const override { return "TNgLine"; }
  void Assign(const TNgGraphicsObject& source) override;

  double PenSize = -1;  // inches; up to 0.0031 draws one device pixel wide
  TColor PenColor = clBlack;
  TNgPenStyle Pen;

  TPenStyle PenStyle() const { return Pen.Style; }
  void SetPenStyle(TPenStyle style) { Pen.Style = style; }

protected:
  // The pen of a draw: PenColor, PenSize wide (one device pixel up to
  // 0.0031 inch), flat caps, dashed for psDash; every other style draws
  // solid.  Smoothing turns antialiasing on.
  void BeginDraw(QPainter& painter) override;
  // On an image the pen is exactly PenSize wide and psDash follows the
  // stored pattern; smoothing is left as it is.
  void BeginDrawDC(QImage& image) override;
  // Scales the pen width by the draw transform's ScaleY.
  void DrawContent(const TNgTransform* transform, const TNgRect* clipRect) override;
  const QPen& DrawPen() const { return drawPen_; }

  void LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) override;
  void WriteXMLProperties(TNorvXMLWriter& writer) const override;

private:
  void MakePen(bool onImage);

  QPen drawPen_;
};

class TNgSingleLine : public TNgLine {
public:
  TNgSingleLine() { Refresh(); }
  TNgSingleLine(double startX, double startY, double endX, double endY);
  std::string ClassName() const override { return "TNgSingleLine"; }
  void Assign(const TNgGraphicsObject& source) override;

  double StartX() const { return start_.X; }
  double StartY() const { return start_.Y; }
  double EndX() const { return end_.X; }
  double EndY() const { return end_.Y; }
  void SetStartX(double v);
  void SetStartY(double v);
  void SetEndX(double v);
  void SetEndY(double v);
  TNgPoint GetStartPoint() const { return start_; }
  TNgPoint GetEndPoint() const { return end_; }
  void SetStartPoint(const TNgPoint& p);
  void SetEndPoint(const TNgPoint& p);

  // Derived from the end points: the end with the smaller X (the start on a
  // tie), the other end, and Y = Slope * X + Intercept (a vertical line has
  // slope 1000000 and intercept 0).
  TNgPoint LeftPoint() const { return left_; }
  TNgPoint RightPoint() const { return right_; }
  double Slope() const { return slope_; }
  double Intercept() const { return intercept_; }

  // From the left end point to the right one; Top may exceed Bottom.
  TNgRect GetBoundsRect() const override;
  // Horizontal and vertical lines within 0.02 inch; sloped lines never.
  bool ContainsPoint(double x, double y) const override;
  void MoveBy(double dx, double dy) override;
  void WriteHTML(std::vector<std::string>& lines) const override;
  std::string GetTextLine(const TNgScreenResolution& resolution) const override;
  std::string GetDescription() const override;

protected:
  void LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) override;
  void WriteXMLProperties(TNorvXMLWriter& writer) const override;
  // One straight line from start to end, through the draw transform.
  void DrawContent(const TNgTransform* transform, const TNgRect* clipRect) override;

private:
  void Refresh();

  TNgPoint start_, end_;
  TNgPoint left_, right_;
  double slope_ = 0;
  double intercept_ = 0;
};

// "L|sx:..|sy:..|ex:..|ey:.." of a line from a to b, in pixels.
std::string LineTextRecord(const TNgPoint& a, const TNgPoint& b, double pixelsPerInch);

}  // namespace rv
