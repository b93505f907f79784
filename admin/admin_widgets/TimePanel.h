// TNorvTimePanel: a time of day typed as hour, minute and AM/PM, with an
// up-down that steps whichever part has the focus and wraps at its ends
// (12 up gives 1, 0 down gives 59), which QSpinBox's wrapping does not do.
// The arithmetic is admin_core/ScheduleEditing.h's.
#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace rv {

// The up-down: two arrows and a position kept inside its range.
class TWrapUpDown : public QWidget {
  Q_OBJECT
public:
  explicit TWrapUpDown(QWidget* parent = nullptr);
  void SetRange(int minimum, int maximum);
  void SetPosition(int position) { position_ = position; }
  int Position() const { return position_; }
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  // One step up (+1) or down (-1), wrapped; emits Stepped.
  void Step(int delta);
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

signals:
  void Stepped(int position);

private:
  QToolButton* up_;
  QToolButton* down_;
  int minimum_ = 1, maximum_ = 12, position_ = 1;
};

class TNorvTimePanel : public QFrame {
  Q_OBJECT
public:
  explicit TNorvTimePanel(QWidget* parent = nullptr);

  double GetTime() const;
  void SetTime(double timeOfDay);

  QLineEdit* HourEdit() const { return hour_; }
  QLineEdit* MinuteEdit() const { return minute_; }
  QListWidget* AmPmBox() const { return ampm_; }
  TWrapUpDown* UpDown() const { return upDown_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Entered(QObject* part);
  void TakeStep(int position);

  QLineEdit* hour_;
  QLineEdit* minute_;
  QListWidget* ampm_;
  TWrapUpDown* upDown_;
  QObject* stepTarget_ = nullptr;  // the part last entered
};

}  // namespace rv
