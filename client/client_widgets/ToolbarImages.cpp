/*
 * Draws the toolbar's pictures at run time. MakeList walks the button table, keeps the buttons of
 * one image list and places four drawn states from each button's Image index on, so callers can
 * address a picture as index plus state. The public functions build their list at the first call
 * and hand out the same one afterwards; since pixmaps need a running GUI application, that first
 * call must come after it is made.
 */
#include "client/client_widgets/ToolbarImages.h"

#include <QPainter>

#include "client/ToolbarLayout.h"
#include "core/widgets/QtText.h"

namespace rv {
namespace {

// A short mark for a button: the capitals of its name after "RVToolBtn".
QString Mark(std::string_view name) {
  // Takes up to two capitals after the prefix, so "RVToolBtnUpdateMaster" gives "UM". A name
  // shorter than the nine-letter prefix makes substr throw.
  QString mark;
  for (char c : name.substr(std::string_view("RVToolBtn").size()))
    if (c >= 'A' && c <= 'Z' && mark.size() < 2) mark += QChar(c);
  return mark;
}

// normal, hot, pressed, disabled
QPixmap Glyph(const QString& mark, int size, int state, QColor base) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = state == 3 ? QColor(200, 200, 200) : state == 1 ? base.lighter(130) : state == 2 ? base.darker(130) : base;
  painter.setBrush(fill);
  painter.setPen(state == 3 ? QColor(160, 160, 160) : base.darker(160));
  // A 32 pixel image gets a 24 pixel plate, an 18 pixel one a 14 pixel plate.
  const int inset = size > 24 ? 4 : 2;
  painter.drawRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), 4, 4);
  painter.setPen(state == 3 ? QColor(140, 140, 140) : Qt::white);
  QFont font("DejaVu Sans");
  font.setPixelSize(size > 24 ? 11 : 8);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, mark);
  return pixmap;
}

QList<QPixmap> MakeList(TToolbarImages images, int size) {
  QList<QPixmap> list;
  int index = 0;
  for (const TToolbarButtonInfo& info : ToolbarButtons()) {
    if (info.Images != images) continue;
    // Buttons may come in any index order, so the list grows as needed; indexes that no button
    // claims stay null pixmaps.
    if (list.size() < info.Image + 4) list.resize(info.Image + 4);
    // Steps of 47 degrees keep neighbours apart in hue: 0, 47, 94, and the ninth button wraps from
    // 376 to 16. Skipped buttons use up no step.
    const QColor base = QColor::fromHsv((index++ * 47) % 360, 150, 170);
    const QString mark = images == TToolbarImages::Find ? QString("F") : Mark(info.Name);
    for (int state = 0; state < 4; ++state) list[info.Image + state] = Glyph(mark, size, state, base);
  }
  return list;
}

QPixmap Arrow(QColor color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPolygon(QPolygonF({QPointF(4, 6), QPointF(12, 6), QPointF(8, 11)}));
  return pixmap;
}

}  // namespace

const QList<QPixmap>& DropArrowImageList() {
  static const QList<QPixmap> list = {Arrow(QColor(70, 70, 70)), Arrow(QColor(30, 90, 200))};
  return list;
}

const QList<QPixmap>& ToolbarImageList() {
  static const QList<QPixmap> list = MakeList(TToolbarImages::Toolbar, 32);
  return list;
}

const QList<QPixmap>& FindImageList() {
  static const QList<QPixmap> list = MakeList(TToolbarImages::Find, 18);
  return list;
}

}  // namespace rv
