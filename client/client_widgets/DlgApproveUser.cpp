/*
 * Asks an existing user to approve a new account by choosing their name and typing a password. The
 * dialog only collects the answer: approving accepts it and cancelling rejects it. NewUserName and
 * the user list must be filled before it is shown, because showEvent builds the text and selects
 * the first user from them.
 */
#include "client/client_widgets/DlgApproveUser.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/client_widgets/LogonEdits.h"
#include "core/widgets/BGRColor.h"

namespace rv {

TDlgApproveUser::TDlgApproveUser(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgApproveUser");
  setWindowTitle("Approve New User");
  setFixedSize(255, 156);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ColorFromBGR(14215660));
  setPalette(palette);
  setAutoFillBackground(true);
  LblInstructions = new QLabel(this);
  LblInstructions->setGeometry(6, 4, 243, 54);
  LblInstructions->setAlignment(Qt::AlignCenter);
  LblInstructions->setWordWrap(true);
  auto* nameLabel = new QLabel("User Name", this);
  nameLabel->setGeometry(8, 66, 70, 18);
  ComboUserName = new QComboBox(this);
  ComboUserName->setGeometry(82, 63, 164, 22);
  // Routes the combo box's events through eventFilter below, which holds back Backspace.
  ComboUserName->installEventFilter(this);
  auto* passwordLabel = new QLabel("Password", this);
  passwordLabel->setGeometry(8, 94, 70, 18);
  EditPassword = new QLineEdit(this);
  MakePasswordEdit(EditPassword);
  EditPassword->setGeometry(82, 91, 164, 22);
  BtnApproveNewUser = new QPushButton("Approve New User", this);
  BtnApproveNewUser->setGeometry(20, 122, 126, 26);
  // Neither button is an automatic default, so Enter in the password field is left to
  // keyPressEvent.
  BtnApproveNewUser->setAutoDefault(false);
  BtnCancel = new QPushButton("Cancel", this);
  BtnCancel->setGeometry(156, 122, 80, 26);
  BtnCancel->setAutoDefault(false);
  connect(EditPassword, &QLineEdit::textChanged, this,
          [this](const QString& text) { BtnApproveNewUser->setEnabled(!text.isEmpty()); });
  connect(BtnApproveNewUser, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDlgApproveUser::showEvent(QShowEvent* event) {
  LblInstructions->setText(QString::fromStdString(
      "A registered user must give approval in order to create a new user account for \"" + NewUserName +
      "\". Select an existing user, and ask them to type their password."));
  if (ComboUserName->count() > 0) ComboUserName->setCurrentIndex(0);
  EditPassword->clear();
  // Needed besides the textChanged connection: clearing a field that is already empty sends no
  // signal, and the button would start enabled.
  BtnApproveNewUser->setEnabled(false);
  EditPassword->setFocus();
  QDialog::showEvent(event);
}

void TDlgApproveUser::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (BtnApproveNewUser->isEnabled()) BtnApproveNewUser->click();
    // Enter ends here even while the button is disabled, so it does nothing until a password is
    // typed. Other keys go to QDialog, where Escape rejects.
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TDlgApproveUser::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ComboUserName && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace)
    return true;
  return QDialog::eventFilter(watched, event);
}

}  // namespace rv
