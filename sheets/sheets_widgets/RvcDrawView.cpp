/*
 * Paints a check mark from the geometry its model computes and feeds mouse events back to it.
 * Hovering sets a flag on the model, a left click or a menu command runs model code, and the view
 * then refreshes from the model. The click and menu handlers allow for model code destroying the
 * view: they watch it with a QPointer and touch no member once that is null.
 */
#include "sheets/sheets_widgets/RvcDrawView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"
#include "sheets/sheets_widgets/ControlPaint.h"
#include "sheets/sheets_widgets/ModelErrors.h"
#include "sheets/sheets_widgets/PopupMenuView.h"

namespace rv {

namespace {

QPen MarkPen(TColor color, int width) {
  // Wide pens end and join round, as the platform's solid pens do.
  QPen pen(ShownColor(color), width, Qt::SolidLine, width > 1 ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin);
  return pen;
}

QPoint At(const TPoint& p) { return QPoint(p.X, p.Y); }

}  // namespace

void PaintCheckMark(QPainter& painter, const TCheckMarkPaint& paint, int width, int height) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (paint.FillBackground) painter.fillRect(QRect(0, 0, width, height), ShownColor(paint.BackgroundColor));
  painter.setBrush(Qt::NoBrush);
  if (paint.Frame && paint.FramePath.size() > 1) {
    painter.setPen(MarkPen(paint.PenColor, paint.FrameWidth));
    // Joins neighbouring points only, so the frame is closed when the path ends on its first
    // point.
    for (std::size_t i = 1; i < paint.FramePath.size(); ++i)
      painter.drawLine(At(paint.FramePath[i - 1]), At(paint.FramePath[i]));
  }
  if (paint.Mark) {
    painter.setPen(MarkPen(paint.MarkColor, paint.MarkWidth));
    switch (paint.Kind) {
      case ctCheck:
      case ctStrikethrough:
        // Points are taken in pairs, one stroke each: four points give strokes 0-1 and 2-3, and an
        // odd last point is not drawn.
        for (std::size_t i = 0; i + 1 < paint.Lines.size(); i += 2)
          painter.drawLine(At(paint.Lines[i]), At(paint.Lines[i + 1]));
        break;
      case ctCircle: {
        // The corner ellipse is given by its full width and height.
        const QRect box(QPoint(paint.Left, paint.Top), QPoint(paint.Right - 1, paint.Bottom - 1));
        // Qt takes radii, so a corner width of 10 is passed as 5. The box takes 1 off Right and
        // Bottom because QRect's corner points are inclusive.
        painter.drawRoundedRect(box, paint.CornerWidth / 2.0, paint.CornerHeight / 2.0);
        break;
      }
    }
  }
  painter.restore();
}

TRvcDrawView::TRvcDrawView(TRvcDraw& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(ToQString(model.Name));
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
  model_.OnRepaint = [this](TRvcDraw*) { Refresh(); };
  Refresh();
}

// The callback holds this view's pointer, so the model must drop it here.
TRvcDrawView::~TRvcDrawView() { model_.OnRepaint = nullptr; }

void TRvcDrawView::Refresh() {
  ShowPlacement(*this, model_);
  update();
}

void TRvcDrawView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintCheckMark(painter, model_.PaintGeometry(), width(), height());
}

void TRvcDrawView::SetMouseOver(bool over) {
  if (model_.MouseOver == over) return;
  model_.MouseOver = over;
  update();
}

void TRvcDrawView::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  SetMouseOver(true);
}

void TRvcDrawView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  SetMouseOver(false);
}

void TRvcDrawView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    ShowContextMenu(event->globalPosition().toPoint());
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void TRvcDrawView::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // A press dragged off the mark and released outside is no click.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  QPointer<TRvcDrawView> self(this);
  RunShowingErrors(model_.Environment(), [&] { model_.Click(); });
  if (self) Refresh();
}

void TRvcDrawView::ShowContextMenu(const QPoint& screenPoint) {
  SetMouseOver(false);
  // Painted at once, so the mark has lost its hover look before the menu's own event loop starts.
  repaint();
  QPointer<TRvcDrawView> self(this);
  const bool built = RunShowingErrors(model_.Environment(), [&] { menu_.BuildFor(&model_, &model_.RVLink(), 0); });
  if (!self || !built) return;
  const TRVPopupCommand chosen = ExecPopupMenu(menu_, screenPoint, this);
  if (!self) return;
  // A menu closed without a choice passes None on to the model's menu.
  RunShowingErrors(model_.Environment(), [&] { menu_.Run(chosen); });
  if (self) Refresh();
}

}  // namespace rv
