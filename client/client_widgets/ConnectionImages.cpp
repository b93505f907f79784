/*
 * Draws the connection pictures in code and serves them as menu icons and as a fixed list for the
 * status bar. Both come from one glyph routine, so the menu and the status bar match. Menu icons
 * are drawn anew on each call, while the list is built once and kept.
 */
#include "client/client_widgets/ConnectionImages.h"

#include <QPainter>

namespace rv {
namespace {

// Two linked monitors: joined by a solid line when connected, by a broken
// one with a red cross when not.
QPixmap NetworkGlyph(bool connected, int size, QColor screen) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Coordinates and pen widths are in sixteenths of the size: a unit is 1 pixel at size 16 and 2
  // pixels at size 32.
  const qreal unit = size / 16.0;
  painter.setPen(QPen(QColor(40, 40, 40), unit));
  painter.setBrush(screen);
  painter.drawRect(QRectF(1 * unit, 1 * unit, 6 * unit, 5 * unit));
  painter.drawRect(QRectF(9 * unit, 10 * unit, 6 * unit, 5 * unit));
  QPen link(connected ? QColor(20, 140, 40) : QColor(120, 120, 120), 1.5 * unit);
  if (!connected) link.setStyle(Qt::DotLine);
  painter.setPen(link);
  painter.drawLine(QPointF(4 * unit, 6 * unit), QPointF(4 * unit, 12.5 * unit));
  painter.drawLine(QPointF(4 * unit, 12.5 * unit), QPointF(9 * unit, 12.5 * unit));
  if (!connected) {
    painter.setPen(QPen(QColor(200, 30, 30), 2 * unit));
    painter.drawLine(QPointF(10 * unit, 2 * unit), QPointF(14 * unit, 6 * unit));
    painter.drawLine(QPointF(14 * unit, 2 * unit), QPointF(10 * unit, 6 * unit));
  }
  return pixmap;
}

QList<QPixmap> NetworkStates(bool connected) {
  const QColor screen(110, 170, 230);
  // The order is part of the list's index scheme; the last state swaps the blue screen for grey.
  return {NetworkGlyph(connected, 16, screen), NetworkGlyph(connected, 16, screen.lighter(125)),
          NetworkGlyph(connected, 16, screen.darker(125)), NetworkGlyph(connected, 16, QColor(200, 200, 200))};
}

}  // namespace

QIcon MenuImage(int index) {
  if (index == 17) return QIcon(NetworkGlyph(true, 16, QColor(110, 170, 230)));
  if (index == 18) return QIcon(NetworkGlyph(false, 16, QColor(110, 170, 230)));
  return {};
}

const QList<QPixmap>& StatusBarImageList() {
  // The connected four come first, so the hot picture is index 1 when connected and index 5 when
  // not.
  static const QList<QPixmap> list = NetworkStates(true) + NetworkStates(false);
  return list;
}

}  // namespace rv
