#include "admin/admin_widgets/AccountDialogs.h"

#include <QApplication>

#include "admin/admin_widgets/DeleteGroupDialog.h"
#include "admin/admin_widgets/InitialPasswordDialog.h"
#include "admin/admin_widgets/NewUserDialog.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageDialog.h"

namespace rv {

bool TAccountDialogs::AskNewName(const std::string& kind, std::string& name) {
  TdlgNewUser dialog(parent_);
  dialog.SetKind(kind);
  if (dialog.exec() != mrOk) return false;
  name = dialog.Name();
  return true;
}

bool TAccountDialogs::Confirm(const std::string& text) {
  TMessageDlgOptions options;
  options.Msg = text;
  options.Captions = {"OK", "Cancel"};
  options.Results = {mrOk, mrCancel};
  options.Kind = mkWarning;
  return UserPrompts().Message(options) == mrOk;
}

bool TAccountDialogs::AskYesNo(const std::string& text) {
  TMessageDlgOptions options;
  options.Msg = text;
  options.Captions = {"Yes", "No"};
  options.Results = {mrYes, mrNo};
  options.Kind = mkConfirmation;
  return UserPrompts().Message(options) == mrYes;
}

TDeleteGroupChoice TAccountDialogs::AskDeleteGroup(const std::string& group) {
  TdlgDeleteGroupConfirmation dialog(parent_);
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

void TAccountDialogs::Busy(bool busy) {
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

}  // namespace rv
