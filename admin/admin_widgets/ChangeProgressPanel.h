// The change viewer's progress bar: a status-bar panel that paints its
// left part, its width times the percentage / 100 rounded, in $FFC0A0 on
// the status bar's colour.
#pragma once

#include <QWidget>

namespace rv {

class TChangeProgressPanel : public QWidget {
  Q_OBJECT
public:
  explicit TChangeProgressPanel(QWidget* parent = nullptr);
  // Stores the percentage and repaints at once.
  void SetPercent(int percent);
  int Percent() const { return percent_; }
  // The filled width for the panel's width.
  int FilledWidth() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int percent_ = 0;
};

}  // namespace rv
