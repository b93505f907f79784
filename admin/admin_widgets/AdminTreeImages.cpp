/*
 * Paints the pictures of the administration tree in code and hands them out as one list indexed by
 * image number. AdminTreeImageList runs Draw once for each number below kCount on its first call
 * and returns the same list from then on. Draw picks shapes and colours by number, using Person,
 * Cylinder and Page for those that recur.
 */
#include "admin/admin_widgets/AdminTreeImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "admin/admin_core/AdminRoute.h"

namespace rv {
namespace {

constexpr int kSize = 16;

// The body spans x + 1 to x + 10, so x = 2.5 centres the figure on 8, the middle of the 16-pixel
// image.
void Person(QPainter& p, QColor colour, qreal x) {
  p.setBrush(colour);
  p.drawEllipse(QRectF(x + 3, 1.5, 5, 5));
  p.drawRoundedRect(QRectF(x + 1, 7.5, 9, 7), 3, 3);
}

void Cylinder(QPainter& p, QColor colour) {
  p.setBrush(colour);
  p.drawRect(QRectF(3, 4, 10, 9));
  p.drawEllipse(QRectF(3, 10, 10, 4));
  // The lighter lid comes last so that it covers the top edge of the body.
  p.setBrush(colour.lighter(140));
  p.drawEllipse(QRectF(3, 2, 10, 4));
}

void Page(QPainter& p, QColor colour) {
  p.setBrush(Qt::white);
  p.drawRect(QRectF(3, 1.5, 10, 13));
  // The sheet's outline is already drawn in the caller's grey pen; from here on the pen is
  // coloured. The lines fall at y = 4, 7 and 10.
  p.setPen(colour);
  for (int y = 4; y <= 12; y += 3) p.drawLine(QPointF(5, y), QPointF(11, y));
}

QIcon Draw(int image) {
  namespace img = admin_image;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(60, 60, 60));
  switch (image) {
    case img::kUser: Person(p, QColor(70, 130, 200), 2.5); break;
    case img::kUserDisabled: Person(p, QColor(170, 170, 170), 2.5); break;
    case img::kAdministrator:
      Person(p, QColor(220, 150, 30), 2.5);
      break;
    case img::kDatabase: Cylinder(p, QColor(60, 160, 80)); break;
    case img::kDatabaseDisabled: Cylinder(p, QColor(190, 80, 70)); break;
    case img::kEvents: {
      p.setBrush(QColor(240, 200, 60));
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      p.drawLine(QPointF(8, 8), QPointF(8, 4));
      p.drawLine(QPointF(8, 8), QPointF(11, 9));
      break;
    }
    case img::kLogs: Page(p, QColor(90, 90, 160)); break;
    case img::kDatabases: {
      p.setBrush(QColor(230, 190, 90));
      p.drawRect(QRectF(1.5, 4.5, 13, 9));
      p.drawRect(QRectF(1.5, 2.5, 6, 2));
      break;
    }
    case img::kServerInfo: {
      p.setBrush(QColor(120, 130, 150));
      p.drawRect(QRectF(3.5, 1.5, 9, 13));
      p.setBrush(QColor(120, 220, 120));
      p.drawEllipse(QRectF(6, 10, 3, 3));
      p.drawLine(QPointF(5, 5), QPointF(11, 5));
      p.drawLine(QPointF(5, 7), QPointF(11, 7));
      break;
    }
    case img::kGroup:
      // The rear figure is drawn first, since the front one covers part of it.
      Person(p, QColor(110, 160, 210), 4.5);
      Person(p, QColor(70, 130, 200), 0.5);
      break;
    case img::kChangesViewer: {
      p.setBrush(Qt::white);
      p.drawRect(QRectF(1.5, 2.5, 13, 11));
      p.setBrush(QColor(200, 60, 60));
      p.drawRect(QRectF(4, 5, 3, 6));
      p.setBrush(QColor(60, 120, 200));
      p.drawRect(QRectF(9, 7, 3, 4));
      break;
    }
    // An unknown number leaves the pixmap transparent, so it still takes up its place in the list.
    default: break;
  }
  return QIcon(pixmap);
}

}  // namespace

const QList<QIcon>& AdminTreeImageList() {
  // QPixmap needs a running QGuiApplication, so the first call must come after the application
  // object exists.
  static const QList<QIcon> list = [] {
    QList<QIcon> images;
    for (int i = 0; i < admin_image::kCount; ++i) images.push_back(Draw(i));
    return images;
  }();
  return list;
}

}  // namespace rv
