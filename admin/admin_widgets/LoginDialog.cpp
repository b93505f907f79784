/*
 * Collects the user name, password, host and port for logging on. The caller fills the edits with
 * SetFields, shows the dialog and reads the text back with Fields. Nothing is checked here beyond
 * the digits rule on typed port input, so empty fields reach the caller as empty strings.
 */
#include "admin/admin_widgets/LoginDialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/admin_widgets/KeyRuleFilter.h"
#include "core/widgets/QtText.h"

namespace rv {

TdlgLogin::TdlgLogin(QWidget* parent)
    : TAdminDialog(parent), user_(new QLineEdit(this)), password_(new QLineEdit(this)), host_(new QLineEdit(this)),
      port_(new QLineEdit(this)) {
  setWindowTitle("Login");
  setObjectName("dlgLogin");
  user_->setObjectName("edtUserName");
  password_->setObjectName("edtPassword");
  host_->setObjectName("edtHostName");
  port_->setObjectName("edtHostPort");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow("User Name:", user_);
  form->addRow("Password:", password_);
  form->addRow("Host Name:", host_);
  form->addRow("Host Port:", port_);
  layout->addLayout(form);
  AddOkCancel(*layout, ok_, cancel_);
  for (QLineEdit* edit : {user_, password_, host_, port_}) edit->setMinimumWidth(200);
  // Masked with "*", as the users know it.
  password_->setEchoMode(QLineEdit::Password);
  password_->setStyleSheet("lineedit-password-character: 42");
  // The edit owns the filter. Only user input is filtered; a port that SetFields puts in is shown
  // as given.
  new TKeyRuleFilter(*port_, TKeyRule::Digits);
}

void TdlgLogin::SetFields(const TAdminLoginFields& fields) {
  user_->setText(ToQString(fields.UserName));
  password_->setText(ToQString(fields.Password));
  host_->setText(ToQString(fields.HostName));
  port_->setText(ToQString(fields.HostPort));
}

TAdminLoginFields TdlgLogin::Fields() const {
  // The values are matched by position, so their order must stay that of the members of
  // TAdminLoginFields. The port remains text, and converting it is left to the caller.
  return {FromQString(user_->text()), FromQString(password_->text()), FromQString(host_->text()),
          FromQString(port_->text())};
}

void TdlgLogin::showEvent(QShowEvent* event) {
  TAdminDialog::showEvent(event);
  // Done at each show rather than once in the constructor, so a dialog that is opened again also
  // starts in the password.
  password_->setFocus();
}

}  // namespace rv
