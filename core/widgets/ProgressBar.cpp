/*
 * Draws the progress bar and keeps the window alive while an operation holds the GUI thread. A
 * report updates state_, starts or stops the animation, lets pending events run and then repaints
 * if the picture has changed. The setters only queue a paint with update(), which appears once
 * events are processed. The gradient is kept as an image of the full bar area, and paintEvent
 * copies as much of its left part as the progress needs.
 */
#include "core/widgets/ProgressBar.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>

#include "core/widgets/BGRColor.h"
#include "core/widgets/BusyAnimation.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

TRGB ToRGB(const QColor& c) {
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue())};
}

// The mask drops the alpha byte, so a transparent black counts as black too.
bool IsBlack(const QColor& c) { return (c.rgb() & 0xFFFFFF) == 0; }

}  // namespace

TNorvProgressBar::TNorvProgressBar(QWidget* parent)
    : QWidget(parent),
      animation_(new TBusyAnimation(this)),
      pump_([](QEventLoop::ProcessEventsFlags flags) { QCoreApplication::processEvents(flags); }) {
  resize(100, 20);
  PlaceAnimation();
  BuildGradient();
}

namespace {

// What a report can change in the bar's picture.
struct TShownProgress {
  bool Activated;
  int MainWidth, SubWidth;
  bool SubStrip;
  std::string Text;
  friend bool operator==(const TShownProgress&, const TShownProgress&) = default;
};

// Compares pixel widths rather than positions: in an area 200 wide, positions 1 and 2 of 10000
// both round to width 0 and count as the same picture.
TShownProgress Shown(const TProgressState& state, int width) {
  return {state.Activated, state.MainBarWidth(width), state.SubBarWidth(width), state.MaxPosition2 > 0,
          state.DisplayText()};
}

}  // namespace

void TNorvProgressBar::UpdateProgress(const TProgressArgs& args) {
  // Taken once, before events run, so that both snapshots are measured against the same width even
  // if a resize is handled in between.
  const int width = BarArea().width();
  const TShownProgress before = Shown(state_, width);
  state_.Update(args);
  SyncAnimation();
  // Handlers run inside this call and may change state_ themselves, so the second snapshot is
  // taken only afterwards.
  pump_(QEventLoop::AllEvents | QEventLoop::ExcludeUserInputEvents);
  // Painted at once only when the picture changes: a long loop reports far
  // more often than the bar moves by a pixel.
  if (Shown(state_, width) != before) repaint();
}

void TNorvProgressBar::UpdateProgress(int position, int maxPosition, std::uint8_t state, const std::string& title,
                                      const std::string& caption, int position2, int maxPosition2) {
  UpdateProgress(TProgressArgs{position, maxPosition, state, title, caption, position2, maxPosition2});
}

TProgressProc TNorvProgressBar::ProgressProc() {
  // The function holds a plain pointer to this bar, which must outlive every copy of it.
  return [this](const TProgressArgs& args) { UpdateProgress(args); };
}

void TNorvProgressBar::SetActivated(bool activated) {
  state_.Activated = activated;
  SyncAnimation();
  update();
}

void TNorvProgressBar::SyncAnimation() {
  // Acts only on a change, so a stream of reports does not restart a running animation.
  if (state_.Activated && showBusyAnim_ && !animation_->Active()) {
    PlaceAnimation();
    animation_->Start();
  } else if (!state_.Activated && animation_->Active()) {
    animation_->Stop();
  }
}

void TNorvProgressBar::SetTitle(const std::string& title) {
  state_.Title = title;
  update();
}
void TNorvProgressBar::SetCaption(const std::string& caption) {
  state_.Caption = caption;
  update();
}
void TNorvProgressBar::SetPosition(int position) {
  state_.Position = position;
  update();
}
void TNorvProgressBar::SetPosition2(int position) {
  state_.Position2 = position;
  update();
}
void TNorvProgressBar::SetMaxPosition(int maxPosition) {
  state_.MaxPosition = maxPosition;
  update();
}
void TNorvProgressBar::SetMaxPosition2(int maxPosition) {
  state_.MaxPosition2 = maxPosition;
  update();
}
void TNorvProgressBar::SetBGColor(const QColor& color) {
  bgColor_ = color;
  update();
}
void TNorvProgressBar::SetBGOutlineHi(const QColor& color) {
  bgOutlineHi_ = color;
  update();
}
void TNorvProgressBar::SetBGOutlineLo(const QColor& color) {
  bgOutlineLo_ = color;
  update();
}
void TNorvProgressBar::SetGradientStart(const QColor& color) {
  gradientStart_ = color;
  BuildGradient();
  update();
}
void TNorvProgressBar::SetGradientEnd(const QColor& color) {
  gradientEnd_ = color;
  BuildGradient();
  update();
}
void TNorvProgressBar::SetSubProgressColor(const QColor& color) {
  subProgressColor_ = color;
  update();
}
void TNorvProgressBar::SetShowBusyAnim(bool show) {
  showBusyAnim_ = show;
  // SyncAnimation stops the animation only when the bar is inactive, so hiding it on an active bar
  // has to be done here.
  if (!show && animation_->Active()) animation_->Stop();
  SyncAnimation();
  // Showing or hiding the animation changes the width of BarArea, and the gradient must match it.
  BuildGradient();
  update();
}

QRect TNorvProgressBar::BarArea() const {
  // Depends on the setting, not on whether the animation is running, so the bar does not shift
  // sideways when it is activated. An animation 16 wide in a control 100 wide leaves 83 pixels
  // starting at 17.
  const int left = showBusyAnim_ ? animation_->width() + 1 : 0;
  return QRect(left, 0, std::max(0, width() - left), height());
}

void TNorvProgressBar::BuildGradient() {
  const QRect area = BarArea();
  if (area.width() <= 0 || area.height() <= 0) {
    // A null image makes paintEvent fall back to a plain navy fill.
    gradient_ = QImage();
    return;
  }
  // Kept while its size and colours still fit.
  if (gradient_.size() == area.size() && builtStart_ == gradientStart_ && builtEnd_ == gradientEnd_) return;
  gradient_ = QImage(area.width(), area.height(), QImage::Format_RGB888);
  const TRGB start = ToRGB(gradientStart_);
  const TRGB end = ToRGB(gradientEnd_);
  for (int x = 0; x < area.width(); ++x) {
    const TRGB c = GradientColumn(start, end, x, area.width());
    const QRgb rgb = qRgb(c.R, c.G, c.B);
    for (int y = 0; y < area.height(); ++y) gradient_.setPixel(x, y, rgb);
  }
  // Together with the image size these form the key of the early return above, so they are
  // recorded whenever a new image is built.
  builtStart_ = gradientStart_;
  builtEnd_ = gradientEnd_;
}

void TNorvProgressBar::PlaceAnimation() {
  int top = 1;
  // A control 40 high with an animation 16 high gives (40 - 16 - 2) / 2 = 11; one without room to
  // spare stays at 1.
  if (animation_->height() < height() - 2) top = std::max(1, (height() - animation_->height() - 2) / 2);
  animation_->move(1, top);
}

void TNorvProgressBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceAnimation();
  if (!IsBlack(gradientStart_) && !IsBlack(gradientEnd_)) BuildGradient();
}

void TNorvProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect area = BarArea();
  const int h = height();
  // While the animation is visible its place is left out of the fill; otherwise the background
  // covers the whole control.
  if (showBusyAnim_ && animation_->isVisible())
    p.fillRect(QRect(animation_->width() + 1, 0, width() - animation_->width() - 1, h), bgColor_);
  else
    p.fillRect(rect(), bgColor_);

  if (const int w = state_.MainBarWidth(area.width()); w > 0) {
    if (gradient_.isNull()) p.fillRect(QRect(area.left(), 0, w, h), ColorFromBGR(clNavy));
    else p.drawImage(QPoint(area.left(), 0), gradient_, QRect(0, 0, std::min(w, gradient_.width()), h));
  }

  if (const std::string text = state_.DisplayText(); state_.Activated && !text.empty()) {
    const QString shown = ToQString(text);
    // Raised by one pixel when there is a sub-progress, to give the strip below some room.
    QRect textRect = area.translated(0, state_.MaxPosition2 > 0 ? -1 : 0);
    int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::AlignHCenter;
    // Centred text that is too wide would lose both ends. Aligned left with a margin of 3 it keeps
    // its start, and the clip cuts the rest at the area's edge.
    if (p.fontMetrics().horizontalAdvance(shown) > area.width()) {
      textRect.setLeft(area.left() + 3);
      flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::AlignLeft;
    }
    p.save();
    p.setClipRect(area);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(textRect, flags, shown);
    p.restore();
  }

  // Drawn after the text so the strip stays on top; the outline drawn next covers the lowest of
  // its three pixel rows.
  if (const int w = state_.SubBarWidth(area.width()); w > 0)
    p.fillRect(QRect(area.left(), h - 3, w, 3), subProgressColor_);

  const int r = width() - 1, b = h - 1;
  p.setPen(bgOutlineLo_);
  p.drawLine(0, b, 0, 0);
  p.drawLine(0, 0, r, 0);
  // Drawn second, so the top right and bottom left corners, shared by both pairs of lines, take
  // this colour.
  p.setPen(bgOutlineHi_);
  p.drawLine(r, 0, r, b);
  p.drawLine(r, b, 0, b);
}

}  // namespace rv
