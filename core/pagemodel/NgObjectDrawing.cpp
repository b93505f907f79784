// How the geometric objects draw: pens and brushes of a draw, the paths of
// the shapes and the stretched picture of a bitmap.  Page unit is inches
// (see TNgGraphicsObject::BeginDraw).
#include <QImage>
#include <QPainter>

#include "core/pagemodel/NgBitmap.h"
#include "core/pagemodel/NgLine.h"
#include "core/pagemodel/NgPolyShape.h"
#include "core/pagemodel/NgShape.h"

namespace rv {

namespace {

// Pens up to this width (inches) draw one device pixel wide.
constexpr double kThinnestPen = 0.0031;

// Without a transform the point stays in plain inches.
QPointF Mapped(const TNgTransform* transform, double x, double y) {
  if (!transform) return QPointF(x, y);
  TNgPoint p = transform->TransformPoint(x, y);
  return QPointF(p.X, p.Y);
}

// The corner is scaled and shifted, the size only scaled. With scale 2 and translation 0.5, left 1
// and width 3 become 2.5 and 6.
QRectF MappedRect(const TNgTransform* transform, double left, double top, double width, double height) {
  if (!transform) return QRectF(left, top, width, height);
  return QRectF(left * transform->ScaleX + transform->TranslateX, top * transform->ScaleY + transform->TranslateY,
                width * transform->ScaleX, height * transform->ScaleY);
}

}  // namespace

// ---- pens ----

void TNgLine::MakePen(bool onImage) {
  // The pen is built afresh for each draw, so the width scaling done later in DrawContent does not
  // add up from one draw to the next.
  drawPen_ = QPen(ToQColor(PenColor));
  drawPen_.setCapStyle(Qt::FlatCap);
  drawPen_.setJoinStyle(Qt::MiterJoin);
  if (onImage) {
    // Exactly PenSize; a width below 0 (the "thinnest" default) has no
    // meaning on an image and draws as the thinnest line.
    drawPen_.setWidthF(PenSize > 0 ? PenSize : 0);
  } else if (PenSize <= kThinnestPen) {
    // A cosmetic pen ignores the painter's inch scale; otherwise the width of 1 below would mean
    // one inch. The default PenSize of -1 ends up here as well.
    drawPen_.setCosmetic(true);
    drawPen_.setWidthF(1);
  } else {
    drawPen_.setWidthF(PenSize);
  }
  if (PenStyle() != TPenStyle::psDash) return;
  QList<qreal> pattern;
  // Stored pairs are used on images only, and a pair whose dash or gap is not positive is dropped.
  // If no pair remains, or the target is not an image, Qt's own dash style is used.
  if (onImage)
    for (const TNgDash& d : Pen.Pattern)
      if (d.Dash > 0 && d.Gap > 0) pattern << d.Dash * PenSize << d.Gap * PenSize;
  if (pattern.isEmpty())
    drawPen_.setStyle(Qt::DashLine);
  else
    drawPen_.setDashPattern(pattern);
}

void TNgLine::BeginDraw(QPainter& painter) {
  // The base step keeps the painter and sets the inch scale. The hint set below lasts until
  // EndDraw turns it off.
  TNgGraphicsObject::BeginDraw(painter);
  MakePen(false);
  if (Smoothing) painter.setRenderHint(QPainter::Antialiasing, true);
}

void TNgLine::BeginDrawDC(QImage& image) {
  TNgGraphicsObject::BeginDrawDC(image);
  MakePen(true);
}

void TNgLine::DrawContent(const TNgTransform* transform, const TNgRect* /*clipRect*/) {
  // Changes the member pen, so it must run once per draw, before DrawPen() is read. A 0.01 inch
  // pen under ScaleY 2 becomes 0.02 inch wide.
  if (transform && transform->ScaleY != 1) drawPen_.setWidthF(drawPen_.widthF() * transform->ScaleY);
}

void TNgSingleLine::DrawContent(const TNgTransform* transform, const TNgRect* clipRect) {
  TNgLine::DrawContent(transform, clipRect);
  if (!IntersectsRect(clipRect)) return;
  QPainter& painter = *Graphics();
  painter.setPen(DrawPen());
  painter.drawLine(Mapped(transform, StartX(), StartY()), Mapped(transform, EndX(), EndY()));
}

// ---- shapes ----

void TNgShape::MakeBrushAndPath() {
  // Starting from an empty path also drops an outline left behind by a draw that raised halfway.
  // With the odd-even rule, an area enclosed twice stays unfilled.
  drawBrush_ = QBrush(ToQColor(Brush.Color));
  drawPath_ = QPainterPath();
  drawPath_.setFillRule(Qt::OddEvenFill);
}

void TNgShape::BeginDraw(QPainter& painter) {
  TNgLine::BeginDraw(painter);
  MakeBrushAndPath();
}

void TNgShape::BeginDrawDC(QImage& image) {
  TNgLine::BeginDrawDC(image);
  MakeBrushAndPath();
}

void TNgShape::DrawContent(const TNgTransform* transform, const TNgRect* clipRect) {
  TNgLine::DrawContent(transform, clipRect);
  if (!IntersectsRect(clipRect)) return;
  // The outline arrives already mapped by the draw transform, so the painter itself carries only
  // the inch scale.
  AddToPath(drawPath_, transform, clipRect);
  QPainter& painter = *Graphics();
  // The fill goes first so that the inner half of the pen stroke is not covered by it.
  if (Fill) painter.fillPath(drawPath_, drawBrush_);
  if (PenStyle() != TPenStyle::psClear) painter.strokePath(drawPath_, DrawPen());
  drawPath_ = QPainterPath();
}

void TNgBox::AddToPath(QPainterPath& path, const TNgTransform* transform, const TNgRect*) const {
  path.addRect(MappedRect(transform, Left, Top, Right - Left, Bottom - Top));
}

void TNgEllipse::AddToPath(QPainterPath& path, const TNgTransform* transform, const TNgRect*) const {
  path.addEllipse(MappedRect(transform, Left, Top, Right - Left, Bottom - Top));
}

// Joins the outlines of the children into one path, which is then filled and stroked with this
// object's own brush and pen. The odd-even rule thus works across children: a box inside another
// box leaves a hole.
void TNgPolyShape::AddToPath(QPainterPath& path, const TNgTransform* transform, const TNgRect* clipRect) const {
  for (const auto& child : shapes_) {
    auto* shape = dynamic_cast<const TNgShape*>(child.get());
    if (!shape) continue;  // only shapes have an outline
    // Each child gets an empty path of its own, because TNgCorelShape::AddToPath begins a figure
    // with moveTo only on an empty path. On a shared path it would draw a line from the previous
    // child to its first point.
    QPainterPath figure;
    figure.setFillRule(Qt::OddEvenFill);
    shape->AddToPath(figure, transform, clipRect);
    path.addPath(figure);
  }
}

void TNgCorelShape::AddToPath(QPainterPath& path, const TNgTransform* transform, const TNgRect*) const {
  // Points go to single precision, as the outline is kept.
  const auto at = [transform](const TNgPoint& p) {
    // Every point passes through the same rounding, so segments that share an end point still meet
    // and reach adds no line between them.
    QPointF q = Mapped(transform, p.X, p.Y);
    return QPointF(static_cast<float>(q.x()), static_cast<float>(q.y()));
  };
  // A segment joins the figure: one that starts elsewhere is reached by a
  // straight line, as outlines are built.
  const auto reach = [&path](const QPointF& start) {
    if (path.elementCount() == 0) path.moveTo(start);
    else if (path.currentPosition() != start) path.lineTo(start);
  };
  TWalker walker;
  walker.Line = [&](const TNgPoint& a, const TNgPoint& b) {
    reach(at(a));
    path.lineTo(at(b));
  };
  walker.Bezier = [&](const TNgPoint& p0, const TNgPoint& p1, const TNgPoint& p2, const TNgPoint& p3) {
    reach(at(p0));
    path.cubicTo(at(p1), at(p2), at(p3));
  };
  // The closing segment is drawn as an ordinary line back to the point the walk supplies.
  walker.Close = walker.Line;
  WalkOutline(walker);
}

// ---- pictures ----

void TNgBitmap::DrawContent(const TNgTransform* transform, const TNgRect* clipRect) {
  if (Picture.Empty() || !IntersectsRect(clipRect)) return;
  // A picture without pixels or a frame without extent leaves nothing to stretch.
  if (Picture.Width() == 0 || Picture.Height() == 0 || Width() == 0 || Height() == 0) return;
  QPainter& painter = *Graphics();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // The whole image is stretched to the frame, whatever its proportions: 300 x 100 pixels in a
  // square frame come out square.
  painter.drawImage(MappedRect(transform, Left, Top, Width(), Height()), Picture.Image());
  // The painter may belong to the caller and outlive this object's draw, so the hint is turned off
  // again.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

}  // namespace rv
