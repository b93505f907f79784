/*
 * Paints a composition scaled to the widget and lets the user delete pictures from it with the
 * mouse. paintEvent stores the scale it used, and hit testing and icon placement reuse it, so they
 * agree with what is on screen. The hovered index links the handlers: moving sets it, painting
 * draws the icon there, and releasing over that icon removes the picture. A drop is just reported
 * through the callback with its row number.
 */
#include "client/client_widgets/CompositeImageView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/base/TextTrim.h"
#include "core/widgets/QtText.h"

namespace rv {

const char* const TCompositeImageView::kPictureMime = "application/x-ravlen-composite-picture";

// The composition is held by reference, so it has to outlive the view.
TCompositeImageView::TCompositeImageView(TCompositeImage& composite, QWidget* parent)
    : QWidget(parent), composite_(composite) {
  // Without tracking, moves arrive only while a button is held, and the icon would not follow the
  // pointer.
  setMouseTracking(true);
  setAcceptDrops(true);
  // Promises Qt that each paint covers the whole widget, which the white fill at the start of
  // paintEvent does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(120, 90);
}

QImage TCompositeImageView::DeleteIcon() {
  // Drawn on the first call and kept; later calls return cheap shared copies.
  static const QImage icon = [] {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(200, 30, 30));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(QPointF(5, 5), QPointF(11, 11));
    painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    return image;
  }();
  return icon;
}

double TCompositeImageView::CurrentScale() const {
  const QSize bounds = composite_.Bounds();
  if (bounds.isEmpty()) return 1;
  // The tighter side decides: bounds of 400 by 300 in a widget of 200 by 200 give the least of 1,
  // 0.5 and 0.67, so 0.5.
  return std::min({1.0, static_cast<double>(width()) / bounds.width(), static_cast<double>(height()) / bounds.height()});
}

QRect TCompositeImageView::Scaled(const QRect& rect) const {
  const auto at = [this](int v) { return static_cast<int>(std::lround(v * scale_)); };
  const int left = at(rect.left()), top = at(rect.top());
  // Rounds the edges, not the size, so neighbours keep a common edge. At scale 0.5, pictures
  // spanning 0 to 5 and 5 to 10 become 0 to 3 and 3 to 5; rounding both widths would give 3 and 3
  // and overlap.
  return QRect(left, top, at(rect.left() + rect.width()) - left, at(rect.top() + rect.height()) - top);
}

QRect TCompositeImageView::DeleteIconRect(int element) const {
  if (element < 0 || element >= composite_.Count()) return {};
  const QRect box = Scaled(composite_.Element(element).Rect());
  return QRect(box.topLeft() + QPoint(2, 2), DeleteIcon().size());
}

void TCompositeImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (composite_.Bounds().isEmpty()) return;
  scale_ = CurrentScale();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const int captionHeight = fontMetrics().height() + 4;
  for (int i = 0; i < composite_.Count(); ++i) {
    const TCompositeElement& element = composite_.Element(i);
    if (!element.Placed()) continue;
    const QRect box = Scaled(element.Rect());
    painter.drawImage(box, element.Graphic);
    if (composite_.ShowNames && !Trim(element.Name).empty()) {
      // bottom() is the last row inside the box, hence the + 1: a box of rows 0 to 99 with a
      // caption of 20 gets rows 80 to 99.
      const QRect caption(box.left(), box.bottom() - captionHeight + 1, box.width(), captionHeight);
      painter.setPen(Qt::black);
      painter.setBrush(Qt::white);
      painter.drawRect(caption.adjusted(0, 0, -1, -1));
      const QString text = fontMetrics().elidedText(ToQString(element.Name), Qt::ElideRight, caption.width() - 4);
      painter.drawText(caption.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    }
  }
  // Drawn after all the pictures so that none covers it. The index is checked again because the
  // composition may have shrunk since the last mouse move.
  if (hovered_ >= 0 && hovered_ < composite_.Count()) painter.drawImage(DeleteIconRect(hovered_).topLeft(), DeleteIcon());
}

void TCompositeImageView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Goes back from widget pixels to composition coordinates: pixel 50 at scale 0.5 is 100.
  const int over = composite_.ElementAt(static_cast<int>(std::lround(at.x() / scale_)),
                                        static_cast<int>(std::lround(at.y() / scale_)));
  if (over != hovered_) {
    hovered_ = over;
    update();
  }
}

void TCompositeImageView::mouseReleaseEvent(QMouseEvent* event) {
  if (hovered_ < 0 || !DeleteIconRect(hovered_).contains(event->position().toPoint())) return;
  const int doomed = hovered_;
  // Reset before the removal, since the old index would then point at another picture or past the
  // end.
  hovered_ = -1;
  composite_.Remove(doomed);
  update();
}

void TCompositeImageView::leaveEvent(QEvent*) {
  if (hovered_ < 0) return;
  hovered_ = -1;
  update();
}

void TCompositeImageView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(kPictureMime)) event->acceptProposedAction();
}

void TCompositeImageView::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasFormat(kPictureMime)) event->acceptProposedAction();
}

void TCompositeImageView::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasFormat(kPictureMime)) return;
  bool ok = false;
  const int row = QString::fromLatin1(event->mimeData()->data(kPictureMime)).toInt(&ok);
  // Data that does not parse as a number leaves the drop unaccepted and the callback uncalled.
  if (!ok) return;
  event->acceptProposedAction();
  if (OnDropPicture) OnDropPicture(row);
}

}  // namespace rv
