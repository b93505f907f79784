/*
 * Draws a caption in a widget of its own and can move the focus to another control by an
 * accelerator key. Setters that change the text's size end in AdjustBounds, which fits the widget
 * to MeasureText; painting uses the same TextFlags, so the measured and the drawn layout agree.
 * The accelerator is a Qt shortcut held by its id, and event() turns it into a focus change.
 */
#include "core/widgets/WindowedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

#include "core/widgets/QtText.h"

namespace rv {

TNorvWindowedLabel::TNorvWindowedLabel(QWidget* parent) : QWidget(parent) {
  resize(65, 17);
  setAutoFillBackground(true);
}

void TNorvWindowedLabel::SetCaption(const std::string& caption) {
  caption_ = caption;
  UpdateShortcut();
  AdjustBounds();
  update();
}

// Alignment moves the text sideways but does not change its size, so a repaint is enough.
void TNorvWindowedLabel::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  update();
}

void TNorvWindowedLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustBounds();
  update();
}

void TNorvWindowedLabel::SetLayout(TTextLayout layout) {
  layout_ = layout;
  update();
}

void TNorvWindowedLabel::SetShowAccelChar(bool show) {
  showAccelChar_ = show;
  UpdateShortcut();
  AdjustBounds();
  update();
}

void TNorvWindowedLabel::SetTransparent(bool transparent) {
  transparent_ = transparent;
  // A child widget that does not fill its background shows its parent.
  setAutoFillBackground(!transparent);
  update();
}

void TNorvWindowedLabel::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  AdjustBounds();
  update();
}

QColor TNorvWindowedLabel::Color() const { return palette().color(QPalette::Window); }

void TNorvWindowedLabel::SetColor(const QColor& color) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, color);
  setPalette(pal);
  update();
}

int TNorvWindowedLabel::TextFlags() const {
  int flags = Qt::TextExpandTabs;
  if (wordWrap_) flags |= Qt::TextWordWrap;
  flags |= alignment_ == taRightJustify ? Qt::AlignRight : alignment_ == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
  if (showAccelChar_) flags |= Qt::TextShowMnemonic;
  return flags;
}

QRect TNorvWindowedLabel::MeasureText(int width) const {
  const std::string caption = GetLabelText();
  // A lone "&" draws nothing while mnemonics show. Measuring one blank instead keeps the height of
  // a line.
  const bool blank = caption.empty() || (showAccelChar_ && caption == "&");
  const std::string text = blank ? std::string(1, ' ') : caption;
  const QFontMetrics metrics(font());
  return metrics.boundingRect(QRect(0, 0, width, 1 << 20), TextFlags() | Qt::AlignTop, ToQString(text));
}

void TNorvWindowedLabel::AdjustBounds() {
  if (!autoSize_ || parentWidget() == nullptr) return;
  // Wrapped text keeps the present width and only its height is fitted. Otherwise 1 << 20 acts as
  // a width without limit.
  const QRect measured = MeasureText(wordWrap_ ? width() : 1 << 20);
  const int right = x() + width();
  const int newWidth = wordWrap_ ? width() : measured.width();
  // Right-aligned at x 100 and 65 wide, the right edge is 165; a text 40 wide moves the left edge
  // to 125.
  const int left = alignment_ == taRightJustify ? right - newWidth : x();
  setGeometry(left, y(), newWidth, measured.height());
}

void TNorvWindowedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  QRect area = rect();
  if (layout_ != tlTop) {
    // With a height of 50 and a text of 16, 34 pixels are free: centred text moves down 17, bottom
    // text 34.
    const int free = height() - MeasureText(width()).height();
    area.translate(0, layout_ == tlCenter ? free / 2 : free);
  }
  const QString text = ToQString(GetLabelText());
  const int flags = TextFlags() | Qt::AlignTop;
  if (!isEnabled()) {
    // The light copy one pixel down and right goes first, so that the dark text lies over it and
    // looks engraved. The Active group is named because a disabled widget would otherwise use its
    // Disabled colours.
    painter.setPen(palette().color(QPalette::Active, QPalette::Light));
    painter.drawText(area.translated(1, 1), flags, text);
    painter.setPen(palette().color(QPalette::Active, QPalette::Dark));
  } else {
    painter.setPen(palette().color(QPalette::WindowText));
  }
  painter.drawText(area, flags, text);
}

void TNorvWindowedLabel::UpdateShortcut() {
  // The old key must be released first, or it would go on working beside the new one. An id of 0
  // means none is held.
  if (shortcutId_ != 0) releaseShortcut(shortcutId_);
  shortcutId_ = 0;
  if (!showAccelChar_) return;
  const QKeySequence mnemonic = QKeySequence::mnemonic(ToQString(caption_));
  if (!mnemonic.isEmpty()) shortcutId_ = grabShortcut(mnemonic);
}

bool TNorvWindowedLabel::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Shortcut:
      if (static_cast<QShortcutEvent*>(e)->shortcutId() == shortcutId_) {
        if (isEnabled() && showAccelChar_ && focusControl_ != nullptr && focusControl_->isEnabled() &&
            focusControl_->focusPolicy() != Qt::NoFocus)
          focusControl_->setFocus(Qt::ShortcutFocusReason);
        // The key counts as handled even when the focus could not move.
        return true;
      }
      break;
    case QEvent::Enter: emit MouseEnter(); break;
    case QEvent::Leave: emit MouseLeave(); break;
    default: break;
  }
  return QWidget::event(e);
}

void TNorvWindowedLabel::changeEvent(QEvent* event) {
  // Without a parent AdjustBounds does nothing, so the fitting is made up for once the label gets
  // one.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::ParentChange) AdjustBounds();
  QWidget::changeEvent(event);
}

void TNorvWindowedLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A press dragged off the label and let go outside is no click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
  QWidget::mouseReleaseEvent(event);
}

void TNorvWindowedLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends a release before and after this event, so a left double click emits Clicked both
  // before and after DoubleClicked.
  emit DoubleClicked();
  QWidget::mouseDoubleClickEvent(event);
}

}  // namespace rv
