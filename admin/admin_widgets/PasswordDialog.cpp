/*
 * Asks for a new password twice and closes only when the entries match. Each show starts with
 * empty edits and OK disabled; key releases in the first edit then switch OK on or off. accept
 * checks that state again before comparing, and the caller reads the result through Password.
 */
#include "admin/admin_widgets/PasswordDialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/admin_core/DialogRules.h"
#include "admin/admin_widgets/KeyRuleFilter.h"
#include "core/widgets/QtText.h"

namespace rv {

TdlgNewPassword::TdlgNewPassword(QWidget* parent)
    : TAdminDialog(parent), password_(new QLineEdit(this)), confirm_(new QLineEdit(this)),
      show_(new QCheckBox("Show Password", this)) {
  setWindowTitle("Change Password");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow("Enter password:", password_);
  form->addRow("Confirm password:", confirm_);
  layout->addLayout(form);
  layout->addWidget(show_);
  AddOkCancel(*layout, ok_, cancel_);
  for (QLineEdit* edit : {password_, confirm_}) {
    // Masked with "*", as the users know it.
    edit->setStyleSheet("lineedit-password-character: 42");
    edit->setMinimumWidth(180);
    new TKeyRuleFilter(*edit, TKeyRule::Password);
  }
  // This filter works beside the key rule's: that one handles key presses, this one key releases,
  // when the typed character is already in the edit.
  password_->installEventFilter(this);
  // Sets the initial echo mode to match the unticked box, as toggled fires only on a change.
  SetMasked(true);
  connect(show_, &QCheckBox::toggled, this, [this](bool shown) { SetMasked(!shown); });
}

std::string TdlgNewPassword::Password() const { return FromQString(password_->text()); }

void TdlgNewPassword::SetMasked(bool masked) {
  for (QLineEdit* edit : {password_, confirm_}) edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void TdlgNewPassword::showEvent(QShowEvent* event) {
  // A dialog that is reused must not show the previous entries. Clearing sends no key release, so
  // OK has to be disabled explicitly.
  password_->clear();
  confirm_->clear();
  ok_->setEnabled(false);
  password_->setFocus();
  TAdminDialog::showEvent(event);
}

bool TdlgNewPassword::eventFilter(QObject* watched, QEvent* event) {
  // Deleting the last character disables OK again. The second edit has no say here; a missing or
  // different confirmation is caught in accept.
  if (watched == password_ && event->type() == QEvent::KeyRelease) ok_->setEnabled(!password_->text().isEmpty());
  return TAdminDialog::eventFilter(watched, event);
}

void TdlgNewPassword::accept() {
  // Enter in an edit presses the default button even while it is disabled.
  if (!ok_->isEnabled()) return;
  // The comparison is exact, so "Abc" and "abc" differ. After the message both entries stay as
  // they are for correction.
  if (password_->text() != confirm_->text()) {
    Prompts->ShowError(this, kPasswordsDiffer);
    return;
  }
  CloseOk();
}

}  // namespace rv
