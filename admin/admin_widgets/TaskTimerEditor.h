// TNorvTaskTimerEditor: the schedule editor of the tasks page.  It keeps
// its own copy of a schedule (admin_core/ScheduleEditing.h says which
// fields travel) and shows it in one row for the firing (at a time of day,
// or every N seconds, minutes or hours inside time windows) and one for
// the days (on chosen weekdays, or every N days).
#pragma once

#include <QFrame>
#include <functional>

#include "engine/tasklib/TaskTimer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QToolButton;

namespace rv {

class TNorvTimePanel;
class TdlgTimeWindows;

class TNorvTaskTimerEditor : public QFrame {
  Q_OBJECT
public:
  explicit TNorvTaskTimerEditor(QWidget* parent = nullptr);

  void LoadFromTimer(const TNorvTaskTimer& timer);
  void SaveToTimer(TNorvTaskTimer& timer);
  void UpdateControls();
  void ReadControls();
  const TNorvTaskTimer& Edited() const { return timer_; }

  // Shows the time-windows dialog; a test answers in the user's place
  // (the default runs the dialog modally).
  std::function<bool(TdlgTimeWindows& dialog)> RunWindowsDialog;
  // The "..." button's command.
  void EditTimeWindows();

  QComboBox* FireKind() const { return fireKind_; }
  QSpinBox* Interval() const { return interval_; }
  QComboBox* Unit() const { return unit_; }
  TNorvTimePanel* TimePanel() const { return timePanel_; }
  QToolButton* WindowsButton() const { return windows_; }
  QComboBox* DayKind() const { return dayKind_; }
  QSpinBox* DayInterval() const { return dayInterval_; }
  QLabel* DaysLabel() const { return daysLabel_; }
  QListWidget* WeekDays() const { return weekDays_; }

private:
  void ApplyVisibility();

  TNorvTaskTimer timer_;
  QComboBox* fireKind_;
  QSpinBox* interval_;
  QComboBox* unit_;
  TNorvTimePanel* timePanel_;
  QToolButton* windows_;
  QComboBox* dayKind_;
  QSpinBox* dayInterval_;
  QLabel* daysLabel_;
  QListWidget* weekDays_;
};

}  // namespace rv
