// TNorvProgressBar: the progress display of long operations.  A bar filled
// with a horizontal gradient, a thin sub-progress strip along its bottom, a
// text of title and caption, and a turning clock at its left end while it is
// active.  Workers report through UpdateProgress (see ProgressState.h), which
// also lets the window repaint itself while the work goes on.
#pragma once

#include <QColor>
#include <QEventLoop>
#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

#include "core/widgets/ProgressState.h"

namespace rv {

class TBusyAnimation;

class TNorvProgressBar : public QWidget {
  Q_OBJECT
public:
  explicit TNorvProgressBar(QWidget* parent = nullptr);

  // The report of a long operation; Title and Caption of "|" stay as shown.
  void UpdateProgress(const TProgressArgs& args);
  void UpdateProgress(int position, int maxPosition, std::uint8_t state, const std::string& title,
                      const std::string& caption, int position2 = -1, int maxPosition2 = 0);
  // This bar as the target of a TProgressProc.
  TProgressProc ProgressProc();

  const TProgressState& State() const { return state_; }
  bool Activated() const { return state_.Activated; }
  void SetActivated(bool activated);
  void SetTitle(const std::string& title);
  void SetCaption(const std::string& caption);
  void SetPosition(int position);
  void SetPosition2(int position);
  void SetMaxPosition(int maxPosition);
  void SetMaxPosition2(int maxPosition);

  QColor BGColor() const { return bgColor_; }
  void SetBGColor(const QColor& color);
  void SetBGOutlineHi(const QColor& color);
  void SetBGOutlineLo(const QColor& color);
  QColor GradientStart() const { return gradientStart_; }
  void SetGradientStart(const QColor& color);
  QColor GradientEnd() const { return gradientEnd_; }
  void SetGradientEnd(const QColor& color);
  QColor SubProgressColor() const { return subProgressColor_; }
  void SetSubProgressColor(const QColor& color);
  bool ShowBusyAnim() const { return showBusyAnim_; }
  void SetShowBusyAnim(bool show);

  TBusyAnimation* Animation() const { return animation_; }
  // The bar's area: the control less the animation's place.
  QRect BarArea() const;

  // How UpdateProgress lets pending events run; user input is always
  // excluded, so the user cannot start another action in the middle of the
  // operation.  Replaceable to observe the call.
  using TEventPump = std::function<void(QEventLoop::ProcessEventsFlags flags)>;
  void SetEventPump(TEventPump pump) { pump_ = std::move(pump); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void BuildGradient();
  void PlaceAnimation();
  void SyncAnimation();

  TProgressState state_;
  QColor bgColor_ = Qt::white;
  QColor bgOutlineHi_ = QColor(253, 254, 252);
  QColor bgOutlineLo_ = QColor(116, 116, 114);
  QColor gradientStart_ = QColor(133, 174, 255);
  QColor gradientEnd_ = QColor(239, 243, 255);
  QColor subProgressColor_ = Qt::blue;
  bool showBusyAnim_ = true;
  QImage gradient_;
  QColor builtStart_, builtEnd_;  // the colours gradient_ was built from
  TBusyAnimation* animation_;
  TEventPump pump_;
};

}  // namespace rv
