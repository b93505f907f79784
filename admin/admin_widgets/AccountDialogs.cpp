/*
 * Answers the questions of the account sequences with modal dialogs and turns each dialog's result
 * into the plain answer the sequence expects. Whatever is not a clear consent counts as a refusal,
 * so closing a dialog changes nothing.
 */
#include "admin/admin_widgets/AccountDialogs.h"

#include <QApplication>

#include "admin/admin_widgets/DeleteGroupDialog.h"
#include "admin/admin_widgets/InitialPasswordDialog.h"
#include "admin/admin_widgets/NewUserDialog.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageDialog.h"

namespace rv {

// On a cancel the caller's name is left untouched.
bool TAccountDialogs::AskNewName(const std::string& kind, std::string& name) {
  TdlgNewUser dialog(parent_);
  dialog.SetKind(kind);
  if (dialog.exec() != mrOk) return false;
  name = dialog.Name();
  return true;
}

namespace {

// The message dialog with two buttons; whether the first was pressed.
bool AskTwo(const std::string& text, const char* first, int firstResult, const char* second, int secondResult,
            std::uint8_t kind) {
  TMessageDlgOptions options;
  options.Msg = text;
  options.Captions = {first, second};
  options.Results = {firstResult, secondResult};
  options.Kind = kind;
  // Compared with the first button only: the second button and a closed box both give false.
  return UserPrompts().Message(options) == firstResult;
}

}  // namespace

bool TAccountDialogs::Confirm(const std::string& text) {
  return AskTwo(text, "OK", mrOk, "Cancel", mrCancel, mkWarning);
}

bool TAccountDialogs::AskYesNo(const std::string& text) {
  return AskTwo(text, "Yes", mrYes, "No", mrNo, mkConfirmation);
}

TDeleteGroupChoice TAccountDialogs::AskDeleteGroup(const std::string& group) {
  TdlgDeleteGroupConfirmation dialog(parent_);
  // Yes deletes the group but keeps its users, No deletes the users too. Any other result falls to
  // Cancel, so closing the dialog deletes nothing.
  switch (dialog.Execute(group)) {
    case mrYes: return TDeleteGroupChoice::KeepUsers;
    case mrNo: return TDeleteGroupChoice::DeleteUsers;
    default: return TDeleteGroupChoice::Cancel;
  }
}

void TAccountDialogs::ShowInitialPassword(const std::string& user, const std::string& password) {
  TdlgInitialPassword dialog(parent_);
  dialog.Prepare(user, password);
  dialog.exec();
}

// Qt stacks override cursors, so each Busy(true) needs its own Busy(false); a missing one leaves
// the wait cursor on.
void TAccountDialogs::Busy(bool busy) {
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

}  // namespace rv
