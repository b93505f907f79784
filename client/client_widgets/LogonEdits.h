// The edits of the log-on dialogs.
//
// TUserNameEdit: a line edit for a user name.  Only the characters a user
// name may hold (IsUserNameChar) and the editing keys get through; any
// other printable key is dropped, with a beep when Beeps is set.
#pragma once

#include <QLineEdit>

namespace rv {

class TUserNameEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TUserNameEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
  bool Beeps = false;

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// Makes edit a password edit that shows each character as "*".
void MakePasswordEdit(QLineEdit* edit);

}  // namespace rv
