/*
 * Shows one account's contact fields and flags and switches between viewing and editing. ShowUser
 * loads the account into model_ and copies it to the widgets; Edit unlocks them; Save reads the
 * widgets back and hands them to the model, while Cancel drops the model's pending changes and
 * loads the account again. shownName_ holds the name the account was last loaded or saved under,
 * which Save needs to find it after a rename.
 */
#include "admin/admin_widgets/UserPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/admin_widgets/PageParts.h"
#include "admin/admin_widgets/PasswordDialog.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/QtText.h"

namespace rv {
namespace {

// The order is shared with edits_ and with the texts arrays in ShowFields and TypedFields. Moving
// one entry alone would put, say, the company under the telephone caption.
const char* const kEditCaptions[] = {"User Name:", "Full Name:", "Company:", "Telephone:", "Email:"};

bool AskWithDialog(QWidget* parent, std::string& password) {
  TdlgNewPassword dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  password = dialog.Password();
  return true;
}

}  // namespace

TUserPage::TUserPage(IUserAccountsPort& port, TUserPageServer server, QWidget* parent)
    : QWidget(parent), model_(port, server) {
  AskPassword = [this](std::string& password) { return AskWithDialog(this, password); };
  QVBoxLayout* body = MakePageFrame(*this, title_);
  auto* form = new QFormLayout;
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    edits_[i] = new QLineEdit(this);
    form->addRow(kEditCaptions[i], edits_[i]);
  }
  body->addLayout(form);
  password_ = new QLabel(this);
  // The label emits linkActivated only for an anchor, and SetEditing gives it one only in edit
  // mode.
  connect(password_, &QLabel::linkActivated, this, [this] { ChangePassword(); });
  body->addWidget(password_);
  panel_ = new QGroupBox(this);
  auto* flags = new QVBoxLayout(panel_);
  for (int i = 0; i < kUserFlagCount; ++i) {
    flags_[i] = new QCheckBox(UserFlagCaption(static_cast<TUserFlag>(i)), panel_);
    flags->addWidget(flags_[i]);
  }
  body->addWidget(panel_);
  AddEditCancel(*body, this, edit_, cancel_);
  body->addStretch();
  connect(edit_, &QPushButton::clicked, this, [this] { EditClicked(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelClicked(); });
  // SetEditing touches every widget made above, so it has to be the last step.
  SetEditing(false);
}

void TUserPage::ShowUser(const std::string& name) {
  model_.Load(name);
  shownName_ = name;
  title_->SetCaption(name);
  ShowFields(model_.Fields());
  for (int i = 0; i < kUserFlagCount; ++i) flags_[i]->setVisible(model_.Visible(static_cast<TUserFlag>(i)));
  SetEditing(false);
}

void TUserPage::ShowFields(const TUserPageFields& f) {
  const std::string* texts[] = {&f.Name, &f.FullName, &f.Company, &f.Telephone, &f.Email};
  for (std::size_t i = 0; i < edits_.size(); ++i) edits_[i]->setText(ToQString(*texts[i]));
  for (int i = 0; i < kUserFlagCount; ++i) flags_[i]->setChecked(f.Flags[i]);
}

TUserPageFields TUserPage::TypedFields() const {
  TUserPageFields f;
  std::string* texts[] = {&f.Name, &f.FullName, &f.Company, &f.Telephone, &f.Email};
  // Writes through the pointers into f, the mirror of the loop in ShowFields.
  for (std::size_t i = 0; i < edits_.size(); ++i) *texts[i] = FromQString(edits_[i]->text());
  for (int i = 0; i < kUserFlagCount; ++i) f.Flags[i] = flags_[i]->isChecked();
  return f;
}

void TUserPage::SetEditing(bool editing) {
  editing_ = editing;
  for (QLineEdit* edit : edits_) edit->setReadOnly(!editing);
  // Both conditions must hold: an account whose flags the model locks keeps the box disabled even
  // while its texts can be edited.
  panel_->setEnabled(editing && model_.FlagsEditable());
  password_->setText(editing ? "<a href=\"#\">Change Password</a>" : "Change Password");
  password_->setEnabled(editing);
  edit_->setText(editing ? "Save" : "Edit");
  cancel_->setEnabled(editing);
}

void TUserPage::EditClicked() {
  if (!editing_) return SetEditing(true);
  SetEditing(false);
  // Copied before Save's result overwrites shownName_, as OnSaved needs both names. Renaming cy to
  // cyrus reports "cy" and "cyrus"; a save without a rename reports the same name twice.
  const std::string oldName = shownName_;
  shownName_ = model_.Save(oldName, TypedFields());
  title_->SetCaption(shownName_);
  if (OnSaved) OnSaved(oldName, shownName_);
}

void TUserPage::CancelClicked() {
  SetEditing(false);
  model_.Cancel();
  // ShowUser receives a reference to shownName_ itself and assigns it to shownName_, a
  // self-assignment that std::string permits.
  ShowUser(shownName_);
}

void TUserPage::ChangePassword() {
  if (!editing_) return;
  std::string password;
  // A refused question or an empty answer leaves the model untouched, so the password is not
  // changed by the next Save.
  if (AskPassword && AskPassword(password) && !password.empty()) model_.SetNewPassword(std::move(password));
}

}  // namespace rv
