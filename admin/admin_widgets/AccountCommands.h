// The account commands of the administration window: the Users menu's New
// User, New Group, Delete User, Delete Group and Remove User From Group,
// the tree's Ctrl-drag between accounts and its database pop-up (Enable or
// Disable a database for an account).  Each command runs the sequence of
// admin_core/UserAccounts.h with the program's dialogs and rebuilds the
// tree when it changed users or groups.  New groups get the placeholder
// password of the program's settings (TAdminSettings::GroupPlaceholder).
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "admin/admin_core/AdminRoute.h"
#include "admin/admin_core/UserAccounts.h"

class QMenu;
class QTreeWidgetItem;

namespace rv {

class IUserAccountsPort;
class TAccountDialogs;
class TAccountTreeDrag;
class TAdminWindowServices;

class TAccountCommands : public QObject {
  Q_OBJECT
public:
  using TNodePathOf = std::function<TAdminNodePath(const QTreeWidgetItem* node)>;
  using TSetNodeImage = std::function<void(QTreeWidgetItem& node, int image)>;

  TAccountCommands(TAdminWindowServices& window, TNodePathOf pathOf, TSetNodeImage setImage);
  ~TAccountCommands() override;

  // The licence agreement for an administrator not yet in the settings'
  // list; true when accepted.  Unset, the log-on's acceptance stands.
  std::function<bool()> ShowLicence;
  void NewUser();
  void NewGroup();
  void DeleteUser();
  void DeleteGroup();
  void RemoveUserFromGroup();
  void Drop(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
  // The database pop-up for node (image 3 or 6 below "Users").
  QMenu* DatabaseMenu() const { return databaseMenu_; }
  void ToggleDatabase(QTreeWidgetItem* node);

  TAccountTreeDrag& TreeDrag() const { return *drag_; }
  TAccountDialogs& Dialogs() const { return *dialogs_; }

private:
  void Bind();
  TUserAccounts& Commands();
  void SelectAccount(const std::string& name);
  // The current node when it is of kind (GetNodeKind) and below "Users".
  QTreeWidgetItem* CurrentOfKind(int kind) const;
  bool LicenceAccepted();
  void RecordLicence();
  void OpenDatabaseMenu(const QPoint& point);

  TAdminWindowServices& window_;
  TNodePathOf pathOf_;
  TSetNodeImage setImage_;
  std::unique_ptr<IUserAccountsPort> port_;
  std::unique_ptr<TAccountDialogs> dialogs_;
  std::unique_ptr<TUserAccounts> commands_;
  TAccountTreeDrag* drag_;
  QMenu* databaseMenu_;
  QTreeWidgetItem* menuNode_ = nullptr;
};

}  // namespace rv
