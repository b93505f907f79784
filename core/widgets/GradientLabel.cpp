/*
 * Paints a colour blend column by column and lays a caption over it. The setters store a value and
 * ask for a repaint; the font colour lives in the palette instead of a field. No derived value is
 * kept, so each paint works out the gradient and the text's place for the current size. TextArea
 * measures with the same TextFlags that paintEvent draws with, so that wrapping agrees between the
 * two.
 */
#include "core/widgets/GradientLabel.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"

namespace rv {
namespace {

// Shifts 0, 8 and 16 pick red, green and blue out of a $00BBGGRR value.
int Channel(std::uint32_t bgr, int shift) { return static_cast<int>((bgr >> shift) & 0xFF); }

}  // namespace

std::uint32_t GradientColumnColor(std::uint32_t startBGR, std::uint32_t endBGR, int x, int width) {
  if (width <= 0) return startBGR;
  // With x from 0 to width - 1, t stays below 1: a channel going from 0 to 255 over 4 columns
  // takes the values 0, 64, 128 and 191.
  const double t = static_cast<double>(x) / width;
  auto mix = [&](int shift) {
    // nearbyint rounds half to even under the default rounding mode.
    const double value = Channel(startBGR, shift) * (1 - t) + Channel(endBGR, shift) * t;
    return static_cast<std::uint32_t>(std::nearbyint(value)) & 0xFF;
  };
  return mix(0) | mix(8) << 8 | mix(16) << 16;
}

TNorvGradientLabel::TNorvGradientLabel(QWidget* parent) : QWidget(parent) { resize(65, 17); }

void TNorvGradientLabel::SetCaption(const std::string& caption) {
  caption_ = caption;
  update();
}

void TNorvGradientLabel::SetColor(std::uint32_t bgr) {
  color_ = bgr;
  update();
}

void TNorvGradientLabel::SetColorEnd(std::uint32_t bgr) {
  colorEnd_ = bgr;
  update();
}

std::uint32_t TNorvGradientLabel::FontColor() const { return ColorToBGR(palette().color(QPalette::WindowText)); }

void TNorvGradientLabel::SetFontColor(std::uint32_t bgr) {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, ColorFromBGR(bgr));
  setPalette(pal);
  update();
}

void TNorvGradientLabel::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  update();
}

void TNorvGradientLabel::SetLayout(TTextLayout layout) {
  layout_ = layout;
  update();
}

void TNorvGradientLabel::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  update();
}

void TNorvGradientLabel::SetTransparent(bool transparent) {
  transparent_ = transparent;
  update();
}

int TNorvGradientLabel::TextFlags() const {
  int flags = Qt::TextExpandTabs | Qt::AlignTop;
  if (wordWrap_) flags |= Qt::TextWordWrap;
  flags |= alignment_ == taRightJustify ? Qt::AlignRight : alignment_ == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
  return flags;
}

QRect TNorvGradientLabel::TextArea() const {
  QRect area = rect();
  if (layout_ == tlTop) return area;
  const QFontMetrics metrics(font());
  const QRect text = metrics.boundingRect(area, TextFlags(), ToQString(caption_));
  // The text is measured from the top of the label, so bottom() + 1 is its height. A text 17 high
  // in a label 41 high leaves 24: the area moves down by 24 for the bottom layout and by 12 for
  // the centre. A text higher than the label gives a negative value and moves the area up.
  const int free = height() - (text.bottom() + 1);
  area.translate(0, layout_ == tlBottom ? free : free / 2);
  return area;
}

void TNorvGradientLabel::PaintGradient(QPainter& painter) const {
  if (width() <= 0 || height() <= 0) return;
  // One row worked out, stretched over the height: every row is the same.
  QImage row(width(), 1, QImage::Format_RGB32);
  for (int x = 0; x < width(); ++x)
    row.setPixelColor(x, 0, ColorFromBGR(GradientColumnColor(color_, colorEnd_, x, width())));
  painter.drawImage(rect(), row);
}

void TNorvGradientLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!transparent_) PaintGradient(painter);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(TextArea(), TextFlags(), ToQString(caption_));
}

}  // namespace rv
