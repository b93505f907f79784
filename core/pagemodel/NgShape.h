// Closed shapes: TNgShape (brush, fill and winding shared by every shape)
// and the two shapes given by a rectangle, TNgBox and TNgEllipse.
#pragma once

#include <QBrush>
#include <QPainterPath>

#include "core/pagemodel/NgLine.h"

namespace rv {

struct TNgBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

class TNgShape : public TNgLine {
public:
  std::string ClassName() const override { return "TNgShape"; }
  void Assign(const TNgGraphicsObject& source) override;

  TNgBrush Brush;
  bool Fill = false;
  // Stored and written; paths are filled with the alternate rule.
  int Winding = 1;

  // Adds the shape's outline to path, each point through the draw
  // transform when there is one.
  virtual void AddToPath(QPainterPath& /*path*/, const TNgTransform* /*transform*/,
                         const TNgRect* /*clipRect*/) const {}

protected:
  // The line's pen, then a solid brush of the brush colour and an empty
  // path filled with the alternate (odd-even) rule.
  void BeginDraw(QPainter& painter) override;
  void BeginDrawDC(QImage& image) override;
  // Fills the path when Fill is set, then outlines it unless the pen
  // style is psClear.
  void DrawContent(const TNgTransform* transform, const TNgRect* clipRect) override;
  void LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) override;
  void WriteXMLProperties(TNorvXMLWriter& writer) const override;

private:
  void MakeBrushAndPath();

  QBrush drawBrush_;
  QPainterPath drawPath_;
};

// Normalises a rectangle: Left <= Right and Top <= Bottom.
TNgRect NormalizedRect(const TNgRect& r);

class TNgBox : public TNgShape {
public:
  TNgBox() = default;
  // The sides as given, not normalised.
  TNgBox(double left, double top, double right, double bottom);
  std::string ClassName() const override { return "TNgBox"; }
  void Assign(const TNgGraphicsObject& source) override;

  // Plain fields: assigning them does not normalise.
  double Left = 0, Top = 0, Right = 1, Bottom = 1;
  TNgCornerType CornerType = TNgCornerType::ctBoth;

  // Corner values are kept in 0..1 (below 0 or not a number gives 0); they
  // are stored and copied, a box is always drawn with square corners.
  double CornerWidth() const { return cornerWidth_; }
  double CornerHeight() const { return cornerHeight_; }
  void SetCornerWidth(double v);
  void SetCornerHeight(double v);

  // Sets the four sides and normalises them.
  void SetBoundsRect(const TNgRect& r);
  double GetWidth() const { return Right - Left; }
  double GetHeight() const { return Bottom - Top; }

  TNgRect GetBoundsRect() const override { return TNgRect{Left, Top, Right, Bottom}; }
  bool ContainsPoint(double x, double y) const override;
  void MoveBy(double dx, double dy) override;
  void WriteHTML(std::vector<std::string>& lines) const override;
  std::string GetTextLine(const TNgScreenResolution& resolution) const override;
  std::string GetDescription() const override;
  // A rectangle; always square corners.
  void AddToPath(QPainterPath& path, const TNgTransform* transform, const TNgRect* clipRect) const override;

protected:
  void LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) override;
  void WriteXMLProperties(TNorvXMLWriter& writer) const override;

private:
  TNgSides Sides() { return TNgSides{Left, Top, Right, Bottom}; }

  double cornerWidth_ = 0;
  double cornerHeight_ = 0;
};

class TNgEllipse : public TNgShape {
public:
  std::string ClassName() const override { return "TNgEllipse"; }
  void Assign(const TNgGraphicsObject& source) override;

  double Left = 0, Top = 0, Right = 1, Bottom = 1;

  // Sets the four sides and normalises them.
  void SetBoundsRect(const TNgRect& r);
  double GetWidth() const { return Right - Left; }
  double GetHeight() const { return Bottom - Top; }

  TNgRect GetBoundsRect() const override { return TNgRect{Left, Top, Right, Bottom}; }
  void MoveBy(double dx, double dy) override;
  // The ellipse inscribed in the rectangle.
  void AddToPath(QPainterPath& path, const TNgTransform* transform, const TNgRect* clipRect) const override;

protected:
  void LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) override;
  void WriteXMLProperties(TNorvXMLWriter& writer) const override;

private:
  TNgSides Sides() { return TNgSides{Left, Top, Right, Bottom}; }
};

}  // namespace rv
