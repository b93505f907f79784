/*
 * Fits the user page and the rights page into the window's page area. Each host makes its own
 * port, hands it to the page inside and loads that page when a route opens it. After a Save the
 * page calls back, and the host adjusts the tree's current node in place instead of rebuilding the
 * tree.
 */
#include "admin/admin_widgets/AccountPages.h"

#include <QAction>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "admin/admin_core/AdminRoute.h"
#include "admin/admin_core/UserAccountsPort.h"
#include "admin/admin_widgets/RightsPage.h"
#include "admin/admin_widgets/UserPage.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/QtText.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

// The page widget fills the host page's body; the host's title bar shows.
template <class TPage>
TPage* Embed(TAdminPageBase& host, TPage* page) {
  // Uses the host's body, so the base class must be constructed first; both constructors call this
  // from their member lists, after the base.
  auto* layout = new QVBoxLayout(host.Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page);
  page->Title()->hide();
  return page;
}

}  // namespace

// port_ is declared before page_ and must stay so, because the page receives *port_ while the
// members are being initialised.
TUserAdminPage::TUserAdminPage(TAdminWindowServices& window, QWidget* parent)
    : TAdminPageBase(window, TAdminPage::User, parent),
      port_(std::make_unique<TClientUserAccountsPort>(window.Port())),
      page_(Embed(*this, new TUserPage(*port_, {}, Body()))) {
  page_->OnSaved = [this](const std::string& oldName, const std::string& newName) { Renamed(oldName, newName); };
}

TUserAdminPage::~TUserAdminPage() = default;

void TUserAdminPage::Open(const TAdminRoute& route) {
  TAdminPageBase::Open(route);
  const TAdminServerTraits& traits = Window().ServerTraits();
  // Set before ShowUser, so that the page knows what the server allows when it shows the user.
  page_->SetServer({.ChangesReport = traits.EmailChangesToUser, .MasterEditing = traits.AllowMasterEdit});
  Window().Action(TAdminAction::DeleteUser)->setEnabled(true);
  page_->ShowUser(route.Name);
  // Has to follow ShowUser, since it reads the definition that the page has just loaded.
  EnableCommands();
}

// A group can be deleted as a group but takes no merged defaults; for a user it is the other way
// round. Removal from a group needs a group to be removed from.
void TUserAdminPage::EnableCommands() {
  const TRVUserDef& def = page_->Model().Definition();
  Window().Action(TAdminAction::RemoveUserFromGroup)->setEnabled(!def.Group.empty());
  Window().Action(TAdminAction::DeleteGroup)->setEnabled(def.IsGroup);
  Window().Action(TAdminAction::MergeDefaults)->setEnabled(!def.IsGroup);
}

void TUserAdminPage::Renamed(const std::string& oldName, const std::string& newName) {
  TitleBar()->SetCaption(newName);
  QTreeWidgetItem* node = Window().Tree()->currentItem();
  // The selection may have moved since the page was opened. Comparing with the old name keeps
  // another account's node from being renamed.
  if (!node || FromQString(node->text(0)) != oldName) return;
  // The node takes the new name in place; the tree is not rebuilt.
  if (!SameText(oldName, newName)) node->setText(0, ToQString(newName));
  // Done even when the name is unchanged, as a Save can change the definition the image is chosen
  // from.
  if (RefreshNodeImage) RefreshNodeImage(*node, page_->Model().Definition());
}

TRightsAdminPage::TRightsAdminPage(TAdminWindowServices& window, QWidget* parent)
    : TAdminPageBase(window, TAdminPage::UserDatabase, parent),
      port_(std::make_unique<TClientUserAccountsPort>(window.Port())),
      page_(Embed(*this, new TRightsPage(*port_, Body()))) {
  page_->OnSaved = [this](bool enabled) {
    QTreeWidgetItem* node = Window().Tree()->currentItem();
    if (node && SetNodeImage) SetNodeImage(*node, enabled ? admin_image::kDatabase : admin_image::kDatabaseDisabled);
  };
}

TRightsAdminPage::~TRightsAdminPage() = default;

// A database is known only together with its account, so both go to the page and into the caption,
// as in "Ann: Demo".
void TRightsAdminPage::Open(const TAdminRoute& route) {
  page_->ShowRights(route.Owner, route.Name);
  TitleBar()->SetCaption(route.Owner + ": " + route.Name);
}

}  // namespace rv
