// TDlgUpdateReminder: when to be reminded of updates next.  The log-on form
// sets the fourth text to the interval and reads the chosen item.
#pragma once

#include <QDialog>
#include <array>

class QRadioButton;

namespace rv {

class TDlgUpdateReminder : public QDialog {
  Q_OBJECT
public:
  explicit TDlgUpdateReminder(QWidget* parent = nullptr);

  // 0 next start, 1 tomorrow, 2 in a week, 3 in the interval.
  int ItemIndex() const;
  QRadioButton* Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }

protected:
  void showEvent(QShowEvent* event) override;

private:
  std::array<QRadioButton*, 4> items_{};
};

// The day of the next reminder for the chosen item (now for item 0).
double NextUpdateReminder(int itemIndex, double now, int intervalDays);

}  // namespace rv
