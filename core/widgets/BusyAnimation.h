// The small clock that turns at the left end of a progress bar while work is
// going on.  Its frames are drawn by the program itself.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace rv {

class TBusyAnimation : public QWidget {
  Q_OBJECT
public:
  static constexpr int kFrameCount = 12;
  static constexpr int kSize = 16;
  static constexpr int kFrameMs = 100;

  explicit TBusyAnimation(QWidget* parent = nullptr);

  // Shows the widget and turns the clock endlessly; Stop halts and hides it.
  void Start();
  void Stop();
  bool Active() const { return timer_.isActive(); }
  int Frame() const { return frame_; }

  // One frame of the clock: the hand at frame x 30 degrees.
  static QImage FrameImage(int frame);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QTimer timer_;
  int frame_ = 0;
};

}  // namespace rv
