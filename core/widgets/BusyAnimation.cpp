/*
 * Draws a small clock in code and turns it by a timer. A timeout advances the frame number and
 * requests a repaint, and the paint handler then renders that frame anew. The frame number
 * survives a stop, so a restart goes on from the same position.
 */
#include "core/widgets/BusyAnimation.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace rv {

TBusyAnimation::TBusyAnimation(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSize, kSize);
  timer_.setInterval(kFrameMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    frame_ = (frame_ + 1) % kFrameCount;
    update();
  });
  // Hidden explicitly, so that showing the parent does not bring up the idle clock with it.
  hide();
}

void TBusyAnimation::Start() {
  show();
  timer_.start();
}

void TBusyAnimation::Stop() {
  timer_.stop();
  hide();
}

QImage TBusyAnimation::FrameImage(int frame) {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(QColor(255, 255, 240));
  p.drawEllipse(QRectF(0.5, 0.5, kSize - 1, kSize - 1));
  const QPointF centre(kSize / 2.0, kSize / 2.0);
  // Steps of three hours leave marks only at 12, 3, 6 and 9 o'clock.
  for (int tick = 0; tick < 12; tick += 3) {
    const double a = tick * std::numbers::pi / 6;
    p.drawPoint(centre + QPointF(std::sin(a) * 5.5, -std::cos(a) * 5.5));
  }
  // Frame 3 gives pi / 2: sin is 1 and cos is 0, so the hand points right. The cosine is negated
  // because y grows downwards.
  const double angle = (frame % kFrameCount) * 2 * std::numbers::pi / kFrameCount;
  p.setPen(QPen(QColor(0, 0, 128), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre, centre + QPointF(std::sin(angle) * 6, -std::cos(angle) * 6));
  p.setPen(QPen(QColor(160, 0, 0), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre, centre + QPointF(0, -3.5));
  return image;
}

void TBusyAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, FrameImage(frame_));
}

}  // namespace rv
