#include "core/widgets/ColorButton.h"

#include <QPainter>

#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"

namespace rv {

TColorButton::TColorButton(QWidget* parent) : QPushButton(parent), color_(palette().color(QPalette::Button)) {}

TColorButton::TColorButton(const std::string& caption, QWidget* parent) : TColorButton(parent) {
  setText(ToQString(caption));
}

void TColorButton::SetColor(const QColor& color) {
  color_ = color;
  update();
}

namespace {

// A filled rectangle framed in the pen colour, covering r inclusively as the
// platform's Rectangle call does.
void FramedFill(QPainter& p, const QRect& r, const QColor& frame, const QColor& fill) {
  p.fillRect(r, fill);
  p.setPen(frame);
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

// Every second pixel along the four edges: even x on the horizontal edges,
// even y on the vertical ones.
void DottedFrame(QPainter& p, const QRect& r) {
  p.setPen(Qt::black);
  for (int x = r.left(); x < r.right(); ++x)
    if (x % 2 == 0) {
      p.drawPoint(x, r.top());
      p.drawPoint(x, r.bottom());
    }
  for (int y = r.top(); y < r.bottom(); ++y)
    if (y % 2 == 0) {
      p.drawPoint(r.left(), y);
      p.drawPoint(r.right(), y);
    }
}

}  // namespace

void TColorButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();          // inclusive: right() = width - 1
  QRect textRect = r.translated(0, -1);
  const QColor shadow = ColorFromBGR(clButtonShadow);
  if (isDown()) {
    FramedFill(p, r, Qt::black, color_);
    r.adjust(1, 1, -1, -1);  // shrunk by 2 at right and bottom, moved 1 right and down
    p.setPen(shadow);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    textRect.translate(1, 1);
  } else {
    if (hasFocus()) {
      FramedFill(p, r, Qt::black, color_);
      r.adjust(1, 1, -1, -1);
    }
    FramedFill(p, r, Qt::white, color_);
    p.setPen(shadow);
    p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    p.setPen(ColorFromBGR(clButtonDarkShadow));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
  }
  if (hasFocus()) DottedFrame(p, QRect(r.left() + 3, r.top() + 3, r.width() - 7, r.height() - 7));
  p.setFont(font());
  p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : ColorFromBGR(clSilver));
  p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
}

}  // namespace rv
