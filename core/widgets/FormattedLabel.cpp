/*
 * Parses a mark-up caption into styled lines, measures them and paints each at its stored top.
 * Caption, font and auto-size changes run through AdjustBounds, which refreshes lines_ and layout_
 * together; painting and sizeHint only read them. A new alignment needs no more than a repaint,
 * since the left edge is worked out while painting.
 */
#include "core/widgets/FormattedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "core/widgets/FontSubstitution.h"
#include "core/widgets/QtText.h"

namespace rv {

TFormattedLabel::TFormattedLabel(QWidget* parent) : QWidget(parent) {
  QFont f = font();
  f.setPointSize(9);
  setFont(f);
  AdjustBounds();
}

void TFormattedLabel::SetCaption(const std::string& caption) {
  caption_ = caption;
  AdjustBounds();
}

void TFormattedLabel::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  update();
}

void TFormattedLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustBounds();
}

QFont TFormattedLabel::LineFont(const TMarkupLine& line) const {
  QFont f = font();
  // A font set in pixels reports a point size of -1, which arrives here as the line's size; the
  // label's own size then stays.
  if (line.PointSize > 0) f.setPointSize(line.PointSize);
  f.setBold(line.Bold);
  f.setItalic(line.Italic);
  f.setUnderline(line.Underline);
  return f;
}

void TFormattedLabel::AdjustBounds() {
  lines_ = ParseMarkup(caption_, font().pointSize());
  layout_ = LayoutMarkupLines(lines_, [this](const TMarkupLine& line) {
    const QFontMetrics metrics(LineFont(line));
    return TLineExtent{metrics.horizontalAdvance(ToQString(MarkupDisplayText(line.Text))), metrics.height()};
  });
  if (autoSize_) resize(layout_.Width, layout_.Height);
  updateGeometry();
  update();
}

QSize TFormattedLabel::sizeHint() const { return QSize(layout_.Width, layout_.Height); }

void TFormattedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Tops and Extents hold one entry per element of lines_ in the same order, so i is valid in
    // all three.
    const TLineExtent& extent = layout_.Extents[i];
    painter.setFont(LineFont(lines_[i]));
    const QRect rect(AlignedLeft(alignment_, extent.Width, width()), layout_.Tops[i], extent.Width, extent.Height);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs,
                     ToQString(MarkupDisplayText(lines_[i].Text)));
  }
}

void TFormattedLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) AdjustBounds();
  QWidget::changeEvent(event);
}

}  // namespace rv
