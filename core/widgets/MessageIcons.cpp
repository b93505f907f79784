/*
 * Paints the message icons with vector calls at run time. MessageIcon clears a square pixmap,
 * picks a drawing by kind and hands its painter to one of the helpers. Each helper sets its own
 * pens and brushes, so none depends on what another left in the painter. Apart from the badge, the
 * shapes use fixed coordinates that fit a side of 32, so a change of kSize alone would not scale
 * them.
 */
#include "core/widgets/MessageIcons.h"

#include <QPainter>
#include <QPainterPath>

#include "core/widgets/FontSubstitution.h"
#include "platform/fonts/FontNames.h"

namespace rv {

namespace {

constexpr int kSize = 32;

void DrawBadge(QPainter& p, const QColor& fill, const QString& symbol) {
  p.setPen(QPen(fill.darker(140), 1.5));
  p.setBrush(fill);
  // The inset of 2 leaves room for the outline: a pen 1.5 wide reaches 0.75 beyond the ellipse and
  // still stays inside the pixmap.
  p.drawEllipse(QRectF(2, 2, kSize - 4, kSize - 4));
  QFont f(SubstituteFontFamily(kFallbackFontName));
  f.setPixelSize(20);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, symbol);
}

void DrawError(QPainter& p) {
  p.setPen(QPen(QColor(128, 0, 0), 1.5));
  p.setBrush(QColor(204, 24, 24));
  p.drawEllipse(QRectF(2, 2, kSize - 4, kSize - 4));
  p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(11, 11), QPointF(21, 21));
  p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

void DrawWarning(QPainter& p) {
  QPainterPath triangle;
  triangle.moveTo(16, 2);
  triangle.lineTo(30, 28);
  triangle.lineTo(2, 28);
  triangle.closeSubpath();
  p.setPen(QPen(QColor(120, 90, 0), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(250, 200, 30));
  p.drawPath(triangle);
  p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(16, 10), QPointF(16, 19));
  // The round cap turns this single point into a dot 3 pixels wide, the lower part of the
  // exclamation mark.
  p.drawPoint(QPointF(16, 24));
}

void DrawTip(QPainter& p) {
  // A light bulb: the glass, its base and two rays.
  p.setPen(QPen(QColor(140, 110, 0), 1.5));
  p.setBrush(QColor(255, 230, 80));
  p.drawEllipse(QRectF(8, 3, 16, 16));
  p.setBrush(QColor(150, 150, 150));
  p.setPen(QPen(QColor(90, 90, 90), 1));
  p.drawRect(QRectF(12, 19, 8, 7));
  p.drawLine(QPointF(12, 22), QPointF(20, 22));
  p.drawRect(QRectF(14, 26, 4, 3));
  p.setPen(QPen(QColor(230, 170, 0), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(4, 6), QPointF(6, 8));
  p.drawLine(QPointF(28, 6), QPointF(26, 8));
}

}  // namespace

QPixmap MessageIcon(TMessageKind kind) {
  QPixmap pixmap(kSize, kSize);
  // A new pixmap holds undefined pixels, so it is cleared before painting; the corners around the
  // shape stay transparent.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (kind) {
    case mkError: DrawError(p); break;
    case mkWarning: DrawWarning(p); break;
    case mkTip: DrawTip(p); break;
    case mkConfirmation: DrawBadge(p, QColor(40, 110, 200), "?"); break;
    // Takes mkInformation and also any value outside the enumeration.
    default: DrawBadge(p, QColor(30, 90, 190), "i"); break;
  }
  return pixmap;
}

}  // namespace rv
