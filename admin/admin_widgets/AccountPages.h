// The user page and the rights page in the administration window's page
// area (AdminPageHost.h): each fetches what it shows afresh whenever a
// node routes to it, and tells the tree what a Save changed.
#pragma once

#include <functional>
#include <memory>

#include "admin/admin_widgets/AdminPageHost.h"

class QTreeWidgetItem;

namespace rv {

class IUserAccountsPort;
class TRVUserDef;
class TRightsPage;
class TUserPage;

// Sets a tree node's image; the window's own routine (the node's data
// role and icon are the window's).
using TSetNodeImage = std::function<void(QTreeWidgetItem& node, int image)>;

class TUserAdminPage : public TAdminPageBase {
  Q_OBJECT
public:
  TUserAdminPage(TAdminWindowServices& window, QWidget* parent = nullptr);
  ~TUserAdminPage() override;

  // Refreshes the node's image after a Save (from its new definition).
  std::function<void(QTreeWidgetItem& node, const TRVUserDef& def)> RefreshNodeImage;

  void Open(const TAdminRoute& route) override;
  TUserPage& Page() const { return *page_; }

private:
  void EnableCommands();
  void Renamed(const std::string& oldName, const std::string& newName);

  std::unique_ptr<IUserAccountsPort> port_;
  TUserPage* page_;
};

class TRightsAdminPage : public TAdminPageBase {
  Q_OBJECT
public:
  TRightsAdminPage(TAdminWindowServices& window, QWidget* parent = nullptr);
  ~TRightsAdminPage() override;

  // The database node's image after a Save: 3 enabled, 6 disabled.
  TSetNodeImage SetNodeImage;

  void Open(const TAdminRoute& route) override;
  TRightsPage& Page() const { return *page_; }

private:
  std::unique_ptr<IUserAccountsPort> port_;
  TRightsPage* page_;
};

}  // namespace rv
