/*
 * Derives what a tree node stands for from its texts, image and position, without needing the
 * widget. RouteAdminNode first drops roots that cannot become current, then matches the fixed
 * roots, then the parent's text, and only then the image. GetNodeKind goes by the root's text and
 * asks its callback only about names below "Users" that the image has not settled.
 */
#include "admin/admin_core/AdminRoute.h"

#include "platform/check/Invariant.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Parent returns a reference, so its empty answer needs a string that outlives the call.
const std::string kNoText;

bool IsDatabaseImage(int image) {
  return image == admin_image::kDatabase || image == admin_image::kDatabaseDisabled;
}

}  // namespace

const std::string& TAdminNodePath::Parent() const {
  return Texts.size() < 2 ? kNoText : Texts[Texts.size() - 2];
}

const std::string& TAdminNodePath::AncestorAtLevel(std::size_t level) const {
  RV_ASSERT(!Texts.empty());
  return level < Texts.size() ? Texts[level] : Texts.back();
}

bool BecomesCurrentNode(const TAdminNodePath& node) {
  if (!node.IsRoot()) return true;
  return node.Text() == kServerInfoNode || SameText(node.Text(), kChangesViewerNode);
}

std::optional<TAdminRoute> RouteAdminNode(const TAdminNodePath& node, bool clearing) {
  if (node.Texts.empty() || !BecomesCurrentNode(node)) return std::nullopt;
  const std::string& text = node.Text();
  auto route = [&](TAdminPage page, std::string name, std::string owner = {}) {
    return std::optional<TAdminRoute>(TAdminRoute{page, std::move(name), std::move(owner), true});
  };
  if (text == kServerInfoNode) return route(TAdminPage::Server, text);
  if (SameText(text, kChangesViewerNode)) {
    if (clearing) return std::nullopt;
    return route(TAdminPage::Changes, text);
  }
  const std::string& parent = node.Parent();
  if (SameText(parent, kChangesViewerNode) && node.Texts.size() == 2) {
    // BuildAdminTree adds the preferences node first, so position 0 means that node even if a
    // database has the same name.
    if (node.Index == 0) return route(TAdminPage::ChangesPrefs, text);
    return route(TAdminPage::ChangeDatabasePrefs, text);
  }
  if (parent == kUsersNode) return route(TAdminPage::User, text);
  if (parent == kEventsNode) return route(TAdminPage::Task, text);
  if (parent == kLogsNode) return route(TAdminPage::Log, text);
  if (node.Image == admin_image::kDatabases) return std::nullopt;
  if (node.Texts.front() != kUsersNode) return std::nullopt;
  // Level 1 is the account in both shapes: "Users", "Ann", "Orders" gives Ann, and "Users",
  // "Staff", "Databases", "Orders" gives Staff.
  if (IsDatabaseImage(node.Image)) return route(TAdminPage::UserDatabase, text, node.AncestorAtLevel(1));
  return route(TAdminPage::User, text);
}

int GetNodeKind(const TAdminNodePath& node, const std::function<bool(const std::string&)>& isGroup) {
  RV_ASSERT(!node.Texts.empty());
  const std::string& root = node.Texts.front();
  if (root == kServerInfoNode) return nkServer;
  if (root == kEventsNode) return node.IsRoot() ? nkContainer : nkTask;
  if (root == kLogsNode) return node.IsRoot() ? nkContainer : nkLog;
  if (root != kUsersNode) return nkOtherRoot;
  if (node.IsRoot() || node.Image == admin_image::kDatabases) return nkContainer;
  if (IsDatabaseImage(node.Image) && node.Parent() == kDatabasesNode) return nkGroupDatabase;
  // Without a callback each name that gets this far counts as a user.
  return isGroup && isGroup(node.Text()) ? nkGroup : nkUser;
}

}  // namespace rv
