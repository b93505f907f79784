// TDlgCreateUser: a new user's account and contact details (create mode),
// or the user's own details to change (EditMode).  The caller fills the
// fields before showing and reads them after OK.  The confirming button is
// enabled only while all seven fields hold text; a confirmation that is not
// exactly the password keeps the dialog open with "Passwords Mismatched".
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace rv {

class TDialogPrompts;
class TUserNameEdit;

class TDlgCreateUser : public QDialog {
  Q_OBJECT
public:
  explicit TDlgCreateUser(TDialogPrompts& prompts, QWidget* parent = nullptr);

  bool EditMode = false;

  TUserNameEdit* EditUserName = nullptr;
  QLineEdit* EditPassword = nullptr;
  QLineEdit* EditConfirmPassword = nullptr;
  QLineEdit* EditFullName = nullptr;
  QLineEdit* EditCompany = nullptr;
  QLineEdit* EditPhone = nullptr;
  QLineEdit* EditEmail = nullptr;
  QPushButton* BtnCreateNewUser = nullptr;
  QPushButton* BtnCancel = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void UpdateButton();
  void Confirm();

  TDialogPrompts& prompts_;
};

}  // namespace rv
