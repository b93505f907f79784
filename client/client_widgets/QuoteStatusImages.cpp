/*
 * Paints three small status pictures in code and hands them out as one shared list, which callers
 * index by status. The list is built on the first call and kept, so that call must come after the
 * Qt application object exists, as QPixmap requires.
 */
#include "client/client_widgets/QuoteStatusImages.h"

#include <QPainter>
#include <QPainterPath>

namespace rv {
namespace {

QPixmap LockImage() {
  QPixmap pixmap(11, 11);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(90, 90, 90), 1.5));
  // Qt counts angles in sixteenths of a degree, so 180 * 16 is the upper half turn. It ends at y =
  // 4, and the two lines below carry it down to the body at y = 5.
  painter.drawArc(QRectF(2.5, 0.5, 6, 7), 0, 180 * 16);  // the shackle
  painter.drawLine(QPointF(2.5, 4), QPointF(2.5, 5));
  painter.drawLine(QPointF(8.5, 4), QPointF(8.5, 5));
  painter.setPen(QColor(120, 80, 0));
  painter.setBrush(QColor(230, 180, 40));
  painter.drawRect(QRectF(1, 5, 9, 5.5));
  painter.setBrush(QColor(90, 60, 0));
  painter.drawEllipse(QPointF(5.5, 7.5), 1, 1);
  return pixmap;
}

QPixmap QuoteImage() {
  QPixmap pixmap(11, 11);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(0, 90, 0));
  painter.setBrush(QColor(60, 170, 60));
  QPainterPath bubble;  // a speech bubble: the quote given
  bubble.addRoundedRect(QRectF(0.5, 0.5, 10, 7.5), 2, 2);
  bubble.moveTo(3, 8);
  bubble.lineTo(2.5, 10.5);
  bubble.lineTo(5.5, 8);
  // simplified() merges the bubble and its tail into one outline.
  painter.drawPath(bubble.simplified());
  painter.setPen(QPen(Qt::white, 1.2));
  painter.drawLine(QPointF(3, 3), QPointF(8, 3));
  painter.drawLine(QPointF(3, 5.5), QPointF(6.5, 5.5));
  return pixmap;
}

}  // namespace

const QList<QPixmap>& QuoteStatusImageList() {
  static const QList<QPixmap> images = [] {
    QPixmap none(11, 11);  // keeps the texts of all rows in line
    none.fill(Qt::transparent);
    return QList<QPixmap>{none, LockImage(), QuoteImage()};
  }();
  return images;
}

}  // namespace rv
