/*
 * Asks what to do with the users of a group about to be deleted and returns the answer as the
 * dialog's result. Execute sets the question for the group before the modal run, and each button
 * closes the dialog with its own code; the deletion itself is left to the caller.
 */
#include "admin/admin_widgets/DeleteGroupDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/admin_core/DialogRules.h"
#include "core/widgets/QtText.h"

namespace rv {

TdlgDeleteGroupConfirmation::TdlgDeleteGroupConfirmation(QWidget* parent)
    : TAdminDialog(parent), question_(new QLabel(this)), keep_(new QPushButton("Keep the users. ", this)),
      delete_(new QPushButton("Delete the users", this)),
      cancel_(new QPushButton("Cancel - Do not delete the group.", this)) {
  setWindowTitle("Delete Group");
  auto* layout = new QVBoxLayout(this);
  question_->setWordWrap(true);
  question_->setAlignment(Qt::AlignHCenter);
  question_->setMinimumWidth(280);
  layout->addWidget(question_);
  // Each lambda copies its result, so the buttons keep their own codes after the loop ends.
  for (auto [button, result] : {std::pair{keep_, int{mrYes}}, {delete_, int{mrNo}}, {cancel_, int{mrCancel}}}) {
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
  }
  keep_->setDefault(true);
}

void TdlgDeleteGroupConfirmation::Prepare(const std::string& group) {
  question_->setText(ToQString(DeleteGroupQuestion(group)));
}

int TdlgDeleteGroupConfirmation::Execute(const std::string& group) {
  Prepare(group);
  return exec();
}

void TdlgDeleteGroupConfirmation::showEvent(QShowEvent* event) {
  TAdminDialog::showEvent(event);
  // Focus returns to this button at each showing, so Enter keeps the users even if another button
  // was used last time.
  keep_->setFocus();
}

}  // namespace rv
