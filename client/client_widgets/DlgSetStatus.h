// TDlgSetStatus: asks a product status.  The caller sets Status (1 Locked,
// 2 Quoted, 3 Work In Progress) and HideQuoted, and reads Status after
// "Set Product Status".  A click on a panel, its button or its text
// chooses that status; the chosen panel is framed and lit.
#pragma once

#include <QDialog>
#include <array>

class QFrame;
class QPushButton;

namespace rv {

class TDlgSetStatus : public QDialog {
  Q_OBJECT
public:
  explicit TDlgSetStatus(QWidget* parent = nullptr);

  int Status = 3;
  bool HideQuoted = false;

  // Panels in the order Work In Progress, Locked, Quoted.
  QFrame* Panel(int status) const;
  QPushButton* OkButton() const { return ok_; }
  void Choose(int status);

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Redraw();

  std::array<QFrame*, 3> panels_{};  // by status - 1
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace rv
