/*
 * Turns Qt events into button state and paints from it. Mouse handlers and setters change the
 * state and request a repaint; painting then takes fresh metrics and state and leaves the choice
 * of image, colour and position to the ToolButtonLogic functions. A click needs a left press and a
 * release that both happen while the button is hot.
 */
#include "core/datawidgets/ToolButton.h"

#include <QAction>
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>

#include "core/widgets/BGRColor.h"

namespace rv {

TRVToolButton::TRVToolButton(QWidget* parent) : QWidget(parent) {
  resize(36, 36);
  // Without tracking, Qt reports moves only while a mouse button is held, and Hot could not follow
  // the edge of the active area.
  setMouseTracking(true);
}

void TRVToolButton::SetHotTrack(bool value) {
  state_.HotTrack = value;
  update();
}
void TRVToolButton::SetExecuting(bool value) {
  state_.Executing = value;
  update();
}
void TRVToolButton::SetHot(bool value) {
  state_.Hot = value;
  update();
}
void TRVToolButton::SetPressed(bool value) {
  state_.Pressed = value;
  update();
}
void TRVToolButton::SetImageList(QList<QPixmap> images) {
  images_ = std::move(images);
  update();
}
void TRVToolButton::SetImageIndex(int index) {
  // Any index is accepted; a negative one means no image, and the painting checks the upper bound.
  imageIndex_ = index;
  update();
}
void TRVToolButton::SetText(const QString& text) {
  text_ = text;
  update();
}

void TRVToolButton::SetAction(QAction* action) {
  // Drops the old action's connection first, or its changes would go on switching this button.
  // With a null action the button keeps its last enabled state.
  if (action_) disconnect(action_, nullptr, this, nullptr);
  action_ = action;
  if (!action) return;
  setEnabled(action->isEnabled());
  connect(action, &QAction::changed, this, [this] {
    if (action_) setEnabled(action_->isEnabled());
  });
}

TRVToolButtonMetrics TRVToolButton::Metrics() const {
  TRVToolButtonMetrics m;
  m.Width = width();
  m.Height = height();
  m.HasImage = HasImage();
  // HasImage does not check the index against the list's end; past it the image sizes stay 0.
  if (m.HasImage && imageIndex_ < images_.size()) {
    m.ImageWidth = images_[imageIndex_].width();
    m.ImageHeight = images_[imageIndex_].height();
  }
  m.HasText = !text_.isEmpty();
  const QFontMetrics fm(font());
  m.TextWidth = fm.horizontalAdvance(text_);
  m.TextHeight = fm.height();
  return m;
}

TRVToolButtonState TRVToolButton::State() const {
  TRVToolButtonState s = state_;
  // The widget holds the real enabled state; state_.Enabled is not updated, so painting must use
  // this copy.
  s.Enabled = isEnabled();
  return s;
}

void TRVToolButton::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  state_.Hot = ToolButtonHotAt(Metrics(), state_, event->position().toPoint().x());
  update();
}

void TRVToolButton::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  SetHot(false);
}

void TRVToolButton::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  // Without a text the whole button is active, and Hot changes only on enter and leave.
  if (text_.isEmpty()) return;
  const bool hot = event->position().toPoint().x() <= ToolButtonActiveRight(Metrics());
  if (hot != state_.Hot) SetHot(hot);
}

void TRVToolButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && state_.Hot) {
    SetPressed(true);
  } else if (event->button() == Qt::RightButton && state_.Hot) {
    if (popup_ && !state_.Pressed) popup_->popup(event->globalPosition().toPoint());
  } else if (state_.Pressed) {
    // Another press during a held one, such as the middle button, cancels the click.
    SetPressed(false);
  }
}

void TRVToolButton::mouseReleaseEvent(QMouseEvent* event) {
  // Decided before Pressed is cleared below, which would lose the click.
  const bool click = event->button() == Qt::LeftButton && state_.Pressed && state_.Hot;
  if (state_.Pressed) SetPressed(false);
  if (!click || !isEnabled()) return;
  emit clicked();
  // Tested after the signal, as a slot may have removed or deleted the action; the QPointer is
  // then null.
  if (action_) action_->trigger();
}

void TRVToolButton::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) update();
}

void TRVToolButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const TRVToolButtonMetrics m = Metrics();
  const TRVToolButtonState s = State();
  if (m.HasImage) {
    const int index = ToolButtonImageIndex(imageIndex_, s);
    // A list with fewer than four images for this button simply draws nothing for the missing
    // state.
    if (index >= 0 && index < images_.size())
      painter.drawPixmap(ToolButtonImageX(m), ToolButtonImageY(m), images_[index]);
  }
  if (m.HasText) {
    const std::uint32_t color = ToolButtonTextColor(ColorToBGR(palette().color(QPalette::WindowText)), s);
    painter.setPen(ColorFromBGR(color));
    painter.setFont(font());
    const QFontMetrics fm(font());
    // ToolButtonTextY gives the top of the text but drawText wants the baseline: top 10 with
    // ascent 12 draws at 22.
    painter.drawText(ToolButtonTextX(m, s), ToolButtonTextY(m) + fm.ascent(), text_);
  }
}

}  // namespace rv
