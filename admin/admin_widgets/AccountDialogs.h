// The questions of the account commands, asked with the administration
// program's dialogs: the new-name dialog, the delete-group dialog, the
// message dialog for warnings and questions, and the initial-password
// display.  The licence check is the window's (it keeps the accepted
// list); without one the licence counts as accepted.
#pragma once

#include <QWidget>
#include <functional>

#include "admin/admin_core/UserAccounts.h"

namespace rv {

class TDialogPrompts;

class TAccountDialogs : public IUserAccountsPrompts {
public:
  explicit TAccountDialogs(QWidget* parent) : parent_(parent) {}

  std::function<bool()> LicenceCheck;
  std::function<void()> LicenceRecord;

  bool AskNewName(const std::string& kind, std::string& name) override;
  bool Confirm(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  TDeleteGroupChoice AskDeleteGroup(const std::string& group) override;
  bool AcceptLicence() override { return !LicenceCheck || LicenceCheck(); }
  void RecordLicence() override {
    if (LicenceRecord) LicenceRecord();
  }
  void ShowInitialPassword(const std::string& user, const std::string& password) override;
  void Busy(bool busy) override;

private:
  QWidget* parent_;
};

}  // namespace rv
