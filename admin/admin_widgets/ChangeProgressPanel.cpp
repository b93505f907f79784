/*
 * Draws a progress bar of fixed width by filling the left part of a plain widget. SetPercent
 * limits the value to 0 to 100 and paints immediately, without waiting for the event loop.
 */
#include "admin/admin_widgets/ChangeProgressPanel.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace rv {

namespace {

constexpr int kPanelWidth = 250;
// $FFC0A0 in the platform's $00BBGGRR form.
const QColor kProgressColor(0xA0, 0xC0, 0xFF);

}  // namespace

TChangeProgressPanel::TChangeProgressPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("sbChangesProgress");
  setFixedWidth(kPanelWidth);
  setMinimumHeight(18);
}

void TChangeProgressPanel::SetPercent(int percent) {
  percent_ = std::clamp(percent, 0, 100);
  repaint();
}

int TChangeProgressPanel::FilledWidth() const {
  // At 250 pixels, 33 percent is 82.5, which rounds to 83.
  return static_cast<int>(std::lround(width() * static_cast<double>(percent_) / 100.0));
}

void TChangeProgressPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.fillRect(QRect(0, 0, FilledWidth(), height()), kProgressColor);
}

}  // namespace rv
