/*
 * Lays out a user's account and contact fields and lets the form be confirmed only when the needed
 * ones are filled. showEvent sets the wording and clears fields according to EditMode, so EditMode
 * must be set before showing. Each text change runs UpdateButton; a click, or Enter through
 * keyPressEvent, runs Confirm, which closes the dialog only if both passwords match. The caller
 * then reads the public edits.
 */
#include "client/client_widgets/DlgCreateUser.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/client_widgets/LogonEdits.h"
#include "core/widgets/BGRColor.h"
#include "core/widgets/DialogPrompts.h"

namespace rv {
namespace {

constexpr std::uint32_t kDialogColor = 14150124;

// Adds a caption and an edit to the group; top counts from the group's upper edge. The callers
// step it by 26, so edits 22 pixels high at 20, 46, 72 and 98 leave 4 pixels between them.
template <class TEdit>
TEdit* AddField(QWidget* group, const char* caption, int top) {
  auto* label = new QLabel(caption, group);
  label->setGeometry(10, top + 3, 110, 18);
  auto* edit = new TEdit(group);
  edit->setGeometry(122, top, 160, 22);
  return edit;
}

}  // namespace

TDlgCreateUser::TDlgCreateUser(TDialogPrompts& prompts, QWidget* parent) : QDialog(parent), prompts_(prompts) {
  setObjectName("DlgCreateUser");
  setFixedSize(309, 311);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ColorFromBGR(kDialogColor));
  setPalette(palette);
  setAutoFillBackground(true);
  auto* account = new QGroupBox("User Account  ", this);
  account->setGeometry(8, 6, 293, 104);
  EditUserName = AddField<TUserNameEdit>(account, "User Name", 20);
  EditUserName->setReadOnly(true);
  EditPassword = AddField<QLineEdit>(account, "Password", 46);
  EditConfirmPassword = AddField<QLineEdit>(account, "Confirm password", 72);
  auto* contact = new QGroupBox("User Contact Information  (required)  ", this);
  contact->setGeometry(8, 116, 293, 130);
  EditFullName = AddField<QLineEdit>(contact, "Full (real) Name", 20);
  EditCompany = AddField<QLineEdit>(contact, "Company", 46);
  EditPhone = AddField<QLineEdit>(contact, "Phone Number", 72);
  EditEmail = AddField<QLineEdit>(contact, "E-Mail", 98);
  MakePasswordEdit(EditPassword);
  MakePasswordEdit(EditConfirmPassword);
  // The signal also fires when the program sets a text, so the read-only user name takes part in
  // the check too.
  for (QLineEdit* edit : {static_cast<QLineEdit*>(EditUserName), EditPassword, EditConfirmPassword, EditFullName,
                          EditCompany, EditPhone, EditEmail})
    connect(edit, &QLineEdit::textChanged, this, &TDlgCreateUser::UpdateButton);
  BtnCreateNewUser = new QPushButton(this);
  BtnCreateNewUser->setGeometry(60, 266, 130, 28);
  // Push buttons in a dialog are auto-default unless told otherwise and would take Enter
  // themselves; keyPressEvent handles it instead.
  BtnCreateNewUser->setAutoDefault(false);
  BtnCancel = new QPushButton("Cancel", this);
  BtnCancel->setGeometry(200, 266, 90, 28);
  BtnCancel->setAutoDefault(false);
  connect(BtnCreateNewUser, &QPushButton::clicked, this, &TDlgCreateUser::Confirm);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDlgCreateUser::showEvent(QShowEvent* event) {
  const QString caption = EditMode ? "Change User Info" : "Create New User";
  setWindowTitle(caption);
  BtnCreateNewUser->setText(caption);
  // A new user starts with these five fields empty. The user name and the password stay as the
  // caller set them, so the password has to be typed again as confirmation.
  if (!EditMode)
    for (QLineEdit* edit : {EditConfirmPassword, EditFullName, EditCompany, EditPhone, EditEmail}) edit->clear();
  UpdateButton();
  if (!EditMode) BtnCreateNewUser->setEnabled(false);
  QDialog::showEvent(event);
}

// In edit mode the password fields start empty (the record comes without
// its password) and stay empty to keep the stored one.
void TDlgCreateUser::UpdateButton() {
  bool filled = true;
  for (const QLineEdit* edit : {static_cast<QLineEdit*>(EditUserName), EditPassword, EditConfirmPassword,
                                EditFullName, EditCompany, EditPhone, EditEmail}) {
    // In edit mode a password typed in only one of the two fields still enables the button;
    // Confirm then finds the mismatch.
    const bool optional = EditMode && (edit == EditPassword || edit == EditConfirmPassword);
    filled = filled && (optional || !edit->text().isEmpty());
  }
  BtnCreateNewUser->setEnabled(filled);
}

void TDlgCreateUser::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (BtnCreateNewUser->isEnabled()) BtnCreateNewUser->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The confirmation must be the password exactly: one that differs in case
// would leave the account with a password the user did not mean.
void TDlgCreateUser::Confirm() {
  // Two empty fields are equal as well, so in edit mode leaving the password alone is accepted.
  if (EditPassword->text() == EditConfirmPassword->text()) {
    accept();
    return;
  }
  TMessageDlgOptions options;
  options.Caption = "Passwords Mismatched";
  options.Kind = mkWarning;
  options.Captions = {"OK"};
  options.Results = {mrOk};
  options.Msg =
      "<Bfs9>Passwords do not match!<><fs8>You must type the same password in the<fs8>\"Password\" and \"Confirm "
      "password\" fields";
  prompts_.Message(options);
}

}  // namespace rv
