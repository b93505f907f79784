/*
 * Holds the small conversions and drawing steps the control views share. ShowPlacement changes
 * only what differs from the model, so repeated refreshes cost little.
 */
#include "sheets/sheets_widgets/ControlPaint.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"

namespace rv {

QColor ShownColor(TColor color) { return ColorFromBGR(static_cast<std::uint32_t>(ColorToRGB(color))); }

Qt::Alignment ShownAlignment(TRvcAlignment alignment) {
  switch (alignment) {
    case TRvcAlignment::RightJustify: return Qt::AlignRight;
    case TRvcAlignment::Center: return Qt::AlignHCenter;
    case TRvcAlignment::LeftJustify: break;
  }
  return Qt::AlignLeft;
}

// Each channel drops by 31 and stops at 0: 200 becomes 169, 16 becomes 0. The painter's state is
// restored, so callers keep their pen and brush.
void PaintPopupMarker(QPainter& painter, const QPoint& topLeft, const QColor& background) {
  auto darker = [](int c) { return std::max(c - 0x1F, 0); };
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(darker(background.red()), darker(background.green()), darker(background.blue())));
  const QPoint corners[] = {topLeft, topLeft + QPoint(kPopupMarkerSize, 0),
                            topLeft + QPoint(kPopupMarkerSize / 2, kPopupMarkerSize)};
  painter.drawPolygon(corners, 3);
  painter.restore();
}

void ShowPlacement(QWidget& view, const TRvcControl& model) {
  const QRect bounds(model.Left, model.Top, model.Width, model.Height);
  if (view.geometry() != bounds) view.setGeometry(bounds);
  const QString tip = model.ShowHint ? ToQString(model.Hint) : QString();
  if (view.toolTip() != tip) view.setToolTip(tip);
  // Compares with isHidden, not isVisible, because isVisible is also false while just the parent
  // is hidden.
  if (view.isHidden() == model.Visible) view.setVisible(model.Visible);
}

}  // namespace rv
