// TDlgSelectConnection: briefcase (databases copied to this computer) or
// connected to the server.  The caller sets BriefcaseChosen before showing
// (true: the wording of log-on, false: the wording of exit) and reads it
// after OK.  A click on a panel, its button or its label chooses; the
// chosen panel is framed and lit.  Closing with the close box is Cancel.
#pragma once

#include <QDialog>
#include <string>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace rv {

class TDlgSelectConnection : public QDialog {
  Q_OBJECT
public:
  explicit TDlgSelectConnection(QWidget* parent = nullptr);

  bool BriefcaseChosen = true;
  // The host named in the connect wording.
  std::string HostName;

  QFrame* PanelBriefcase() const { return panels_[1]; }
  QFrame* PanelNetworked() const { return panels_[0]; }
  QLabel* LblBriefcase() const { return labels_[1]; }
  QLabel* LblNetworked() const { return labels_[0]; }
  QPushButton* OkButton() const { return ok_; }
  void Choose(bool briefcase);

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Highlight();

  // By choice: 0 connected, 1 briefcase.
  QFrame* panels_[2] = {};
  QLabel* labels_[2] = {};
  QToolButton* buttons_[2] = {};
  QPushButton* ok_ = nullptr;
};

}  // namespace rv
