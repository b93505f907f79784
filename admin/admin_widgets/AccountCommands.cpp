/*
 * Connects the window's account actions, the tree's Ctrl-drag and the database pop-up with the
 * sequences of TUserAccounts. A command takes its account from the tree's current node, runs the
 * sequence and, if that reports a change, has the window rebuild the tree. Creating an account or
 * removing one from its group then selects it again by name. Enabling or disabling a database
 * changes only the node's image. The licence callbacks given to the dialogs end here too, where
 * the settings hold the list of administrators who have accepted.
 */
#include "admin/admin_widgets/AccountCommands.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include "admin/admin_core/AccountDrop.h"
#include "admin/admin_core/AdminSettings.h"
#include "admin/admin_core/UserAccountsPort.h"
#include "admin/admin_widgets/AccountDialogs.h"
#include "admin/admin_widgets/AccountTreeDrag.h"
#include "admin/admin_widgets/AdminPageHost.h"
#include "core/widgets/QtText.h"
#include "engine/clientport/ClientPort.h"
#include "platform/text/AsciiCase.h"

namespace rv {

// The drag helper and the menu are children of the tree, which deletes them; the members are plain
// pointers. pathOf_ is declared before drag_, so it is already filled when the helper gets its
// copy.
TAccountCommands::TAccountCommands(TAdminWindowServices& window, TNodePathOf pathOf, TSetNodeImage setImage)
    : QObject(window.Window()), window_(window), pathOf_(std::move(pathOf)), setImage_(std::move(setImage)),
      dialogs_(std::make_unique<TAccountDialogs>(window.Window())),
      drag_(new TAccountTreeDrag(*window.Tree(), pathOf_)), databaseMenu_(new QMenu(window.Tree())) {
  dialogs_->LicenceCheck = [this] { return LicenceAccepted(); };
  dialogs_->LicenceRecord = [this] { RecordLicence(); };
  Bind();
}

// Defined here because the header only declares the port and dialog classes, and unique_ptr needs
// the complete types to delete them.
TAccountCommands::~TAccountCommands() = default;

void TAccountCommands::Bind() {
  const auto bind = [this](TAdminAction action, void (TAccountCommands::*command)()) {
    connect(window_.Action(action), &QAction::triggered, this, [this, command] { (this->*command)(); });
  };
  bind(TAdminAction::NewUser, &TAccountCommands::NewUser);
  bind(TAdminAction::NewGroup, &TAccountCommands::NewGroup);
  bind(TAdminAction::DeleteUser, &TAccountCommands::DeleteUser);
  bind(TAdminAction::DeleteGroup, &TAccountCommands::DeleteGroup);
  bind(TAdminAction::RemoveUserFromGroup, &TAccountCommands::RemoveUserFromGroup);
  drag_->OnDrop = [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) { Drop(dragged, target); };
  QTreeWidget* tree = window_.Tree();
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) { OpenDatabaseMenu(p); });
  // The menu has this one entry for all databases. OpenDatabaseMenu sets its text and menuNode_
  // before each showing, and the entry acts on that node.
  connect(databaseMenu_->addAction(QString()), &QAction::triggered, this, [this] { ToggleDatabase(menuNode_); });
}

// The port and the dialogs are declared before commands_ in the class, so they are destroyed after
// the object that was given them.
TUserAccounts& TAccountCommands::Commands() {
  // Made on first use: the window's port exists only once its client is
  // attached, after the window.
  if (!commands_) {
    port_ = std::make_unique<TClientUserAccountsPort>(window_.Port());
    commands_ = std::make_unique<TUserAccounts>(*port_, *dialogs_);
  }
  return *commands_;
}

// An administrator already in the list is not asked again; names are compared without regard to
// case. This only answers: the name is added by RecordLicence.
bool TAccountCommands::LicenceAccepted() {
  const std::string& admin = window_.Port().UserName();
  for (const std::string& user : window_.Settings().EulaUsers)
    if (SameText(user, admin)) return true;
  return !ShowLicence || ShowLicence();
}

void TAccountCommands::RecordLicence() {
  TAdminSettings& settings = window_.Settings();
  const std::string& admin = window_.Port().UserName();
  // Looks again before adding, so that a name is not listed twice; a new one is saved at once.
  for (const std::string& user : settings.EulaUsers)
    if (SameText(user, admin)) return;
  settings.EulaUsers.push_back(admin);
  settings.SaveAdminSettings();
}

// Looks only at the direct children of the "Users" node and compares names exactly. Call it after
// RebuildTree, when the new node exists; if no name matches, the selection stays as it is.
void TAccountCommands::SelectAccount(const std::string& name) {
  QTreeWidget* tree = window_.Tree();
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* users = tree->topLevelItem(i);
    if (FromQString(users->text(0)) != kUsersNode) continue;
    for (int c = 0; c < users->childCount(); ++c)
      if (FromQString(users->child(c)->text(0)) == name) return tree->setCurrentItem(users->child(c));
  }
}

void TAccountCommands::NewUser() {
  // No name comes back when no user was created, and the tree is then left alone.
  if (const auto name = Commands().NewUser(window_.Settings().NewUserIsAdmin)) {
    window_.RebuildTree();
    SelectAccount(*name);
  }
}

void TAccountCommands::NewGroup() {
  if (const auto name = Commands().NewGroup(window_.Settings().GroupPlaceholder())) {
    window_.RebuildTree();
    SelectAccount(*name);
  }
}

// For nkGroup the depth decides: Users / Staff has two texts and passes, Users / Staff / Ann has
// three and does not. Any other kind is taken as a user, which may lie deeper, so there the images
// of groups and databases are ruled out instead.
QTreeWidgetItem* TAccountCommands::CurrentOfKind(int kind) const {
  QTreeWidgetItem* node = window_.Tree()->currentItem();
  if (!node) return nullptr;
  const TAdminNodePath path = pathOf_(node);
  if (path.Texts.size() < 2 || path.Texts[0] != kUsersNode) return nullptr;
  if (kind == nkGroup) return path.Texts.size() == 2 ? node : nullptr;  // directly under "Users"
  return path.Image == admin_image::kGroup || path.Image == admin_image::kDatabase ||
                 path.Image == admin_image::kDatabaseDisabled || path.Image == admin_image::kDatabases
             ? nullptr
             : node;
}

void TAccountCommands::DeleteUser() {
  QTreeWidgetItem* node = CurrentOfKind(nkUser);
  if (node && Commands().DeleteUser(FromQString(node->text(0)))) window_.RebuildTree();
}

void TAccountCommands::DeleteGroup() {
  QTreeWidgetItem* node = CurrentOfKind(nkGroup);
  if (node && Commands().DeleteGroup(FromQString(node->text(0)))) window_.RebuildTree();
}

void TAccountCommands::RemoveUserFromGroup() {
  QTreeWidgetItem* node = CurrentOfKind(nkUser);
  if (!node) return;
  // Copied before the rebuild, which may delete the node; from there on only the name is used.
  const std::string name = FromQString(node->text(0));
  if (!Commands().RemoveFromGroup(name)) return;
  window_.RebuildTree();
  SelectAccount(name);
}

// Both paths are taken before the sequence runs. Only Joined rebuilds the tree, and neither node
// may be used after that.
void TAccountCommands::Drop(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
  if (PerformAccountDrop(Commands(), pathOf_(dragged), pathOf_(target)) == TAccountDrop::Joined) window_.RebuildTree();
}

void TAccountCommands::OpenDatabaseMenu(const QPoint& point) {
  QTreeWidgetItem* node = window_.Tree()->itemAt(point);
  if (!node) return;
  const TAdminNodePath path = pathOf_(node);
  const bool database = path.Image == admin_image::kDatabase || path.Image == admin_image::kDatabaseDisabled;
  // The image is tested first, so Texts[0] is read only for a database node, which has a path.
  // Databases outside "Users" get no menu.
  if (!database || path.Texts[0] != kUsersNode) return;
  // popup returns at once, so the node has to be kept until the entry is chosen.
  menuNode_ = node;
  databaseMenu_->actions().at(0)->setText(
      ToQString(DatabaseToggleCaption(path.Image == admin_image::kDatabase, path.Text())));
  databaseMenu_->popup(window_.Tree()->viewport()->mapToGlobal(point));
}

// For Users / Ann / Demo and for Users / Staff / Databases / Demo, level 1 gives the owner, Ann or
// Staff. The image follows the state that the sequence returns, not the opposite of the old image.
void TAccountCommands::ToggleDatabase(QTreeWidgetItem* node) {
  if (!node) return;
  const TAdminNodePath path = pathOf_(node);
  // The owner: the grandparent under a group's "Databases", else the parent.
  const std::string owner = path.AncestorAtLevel(1);
  const bool enabled = Commands().ToggleDatabase(owner, path.Text());
  if (setImage_) setImage_(*node, enabled ? admin_image::kDatabase : admin_image::kDatabaseDisabled);
}

}  // namespace rv
