/*
 * Asks for the name of a new user or group. SetKind chooses the wording, the key rule filters what
 * is typed, and accept keeps the dialog open until the name is more than blanks.
 */
#include "admin/admin_widgets/NewUserDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "admin/admin_core/DialogRules.h"
#include "admin/admin_widgets/KeyRuleFilter.h"
#include "core/base/TextTrim.h"
#include "core/widgets/QtText.h"

namespace rv {

TdlgNewUser::TdlgNewUser(QWidget* parent) : TAdminDialog(parent), label_(new QLabel(this)), edit_(new QLineEdit(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(edit_);
  edit_->setMinimumWidth(220);
  label_->setBuddy(edit_);
  new TKeyRuleFilter(*edit_, TKeyRule::Name);
  AddOkCancel(*layout, ok_, cancel_);
  // A starting kind, so caption and label are set even if the caller never calls SetKind.
  SetKind("User");
}

void TdlgNewUser::SetKind(const std::string& kind) {
  kind_ = kind;
  setWindowTitle(ToQString(NewKindCaption(kind)));
  label_->setText(ToQString(NewKindLabel(kind)));
}

std::string TdlgNewUser::Name() const { return FromQString(edit_->text()); }

void TdlgNewUser::showEvent(QShowEvent* event) {
  TAdminDialog::showEvent(event);
  edit_->setFocus();
}

void TdlgNewUser::accept() {
  // Trimming serves the check alone: a single blank counts as empty, while Name still returns the
  // text as typed, including a trailing blank.
  const std::string name = Trim(Name());
  if (name.empty()) {
    Prompts->ShowError(this, InvalidNameText(kind_, name));
    return;
  }
  CloseOk();
}

}  // namespace rv
