// TDlgApproveUser: a registered user approves a new account.  The caller
// sets NewUserName and fills the user list; it reads the chosen name and
// the password after OK and has them checked by the engine.
#pragma once

#include <QDialog>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rv {

class TDlgApproveUser : public QDialog {
  Q_OBJECT
public:
  explicit TDlgApproveUser(QWidget* parent = nullptr);

  std::string NewUserName;

  QLabel* LblInstructions = nullptr;
  QComboBox* ComboUserName = nullptr;
  QLineEdit* EditPassword = nullptr;
  QPushButton* BtnApproveNewUser = nullptr;
  QPushButton* BtnCancel = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace rv
