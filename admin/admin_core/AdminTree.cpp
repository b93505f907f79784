/*
 * Builds the administration tree as plain data, in one pass over the user list and one over the
 * tasks, and searches node texts. Members find their groups through a map that fills during the
 * same pass, so the order of the list decides where a member lands. The texts, images and child
 * order made here are what the rules in AdminRoute read back, so a change on one side needs the
 * other.
 */
#include "admin/admin_core/AdminTree.h"

#include <unordered_map>

#include "admin/admin_core/AdminRoute.h"
#include "core/base/TextTrim.h"
#include "core/data/ServerAccount.h"
#include "engine/users/UserDefs.h"
#include "platform/check/Invariant.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

TAdminTreeNode Node(std::string text, int image) {
  TAdminTreeNode node;
  node.Text = std::move(text);
  node.Image = image;
  return node;
}

// Access 1 gives the enabled image; with another value the database is still shown, but as
// disabled.
void AddDatabaseNodes(const TRVUserDef& user, TAdminTreeNode& parent) {
  for (int i = 0; i < user.Rights.Count(); ++i) {
    const TRVUserDatabaseRights& rights = user.Rights.GetItem(i);
    parent.Children.push_back(
        Node(rights.DatabaseName, rights.Access == 1 ? admin_image::kDatabase : admin_image::kDatabaseDisabled));
  }
}

// The group nodes so far by name (ignoring case): their positions among
// the children of "Users", in the order they were added.
using TGroupNodes = std::unordered_map<std::string, std::vector<std::size_t>, TextHash, TextEqual>;

// Places one user definition under "Users" (groups and their members).
void AddUserNode(const TRVUserDef& user, TAdminTreeNode& users, TGroupNodes& groupNodes) {
  if (user.IsGroup) {
    TAdminTreeNode group = Node(user.Name, UserNodeImage(user, true));
    TAdminTreeNode databases = Node(kDatabasesNode, admin_image::kDatabases);
    AddDatabaseNodes(user, databases);
    group.Children.push_back(std::move(databases));
    // Taken before the push, the size is the index the group is about to get. An index stays right
    // when the vector grows, where a pointer to the node would not.
    groupNodes[user.Name].push_back(users.Children.size());
    users.Children.push_back(std::move(group));
    return;
  }
  // A member shown inside a group gets no database nodes. If the group is unknown or has not come
  // up yet, the user ends up directly below "Users" with database nodes of its own.
  if (!user.Group.empty()) {
    if (const auto found = groupNodes.find(user.Group); found != groupNodes.end()) {
      // Groups whose names differ only in case share one entry, and the member appears under each
      // of them.
      for (std::size_t index : found->second)
        users.Children[index].Children.push_back(Node(user.Name, UserNodeImage(user, false)));
      return;
    }
  }
  TAdminTreeNode node = Node(user.Name, UserNodeImage(user, false));
  AddDatabaseNodes(user, node);
  users.Children.push_back(std::move(node));
}

}  // namespace

int UserNodeImage(const TRVUserDef& user, bool groupNode) {
  // The group image wins over the account's state, and disabled wins over administrator, so a
  // disabled administrator looks like any other disabled user.
  if (groupNode) return admin_image::kGroup;
  if (!user.Enabled) return admin_image::kUserDisabled;
  return user.Administrator ? admin_image::kAdministrator : admin_image::kUser;
}

TAdminTree BuildAdminTree(const TRVUserDefList& users, const std::vector<std::string>& tasks) {
  TAdminTree tree;
  tree.Roots.push_back(Node(kServerInfoNode, admin_image::kServerInfo));
  TAdminTreeNode usersNode = Node(kUsersNode, admin_image::kUsers);
  usersNode.Expanded = true;
  TGroupNodes groupNodes;
  const int count = users.Count();
  for (int i = 0; i < count; ++i) {
    const TRVUserDefPtr user = users.Get(i);
    if (RV_NEVER(!user) || SameText(user->Name, kServerAccountName)) continue;
    AddUserNode(*user, usersNode, groupNodes);
  }
  tree.Roots.push_back(std::move(usersNode));

  TAdminTreeNode events = Node(kEventsNode, admin_image::kEvents);
  TAdminTreeNode logs = Node(kLogsNode, admin_image::kLogs);
  logs.Expanded = true;
  logs.Children.push_back(Node(kServerLogNode, admin_image::kLogs));
  for (const std::string& task : tasks) {
    events.Children.push_back(Node(task, admin_image::kEvents));
    logs.Children.push_back(Node(task, admin_image::kLogs));
    if (SameText(task, kChangesReportTask)) tree.HasChangesViewer = true;
  }
  tree.Roots.push_back(std::move(events));
  tree.Roots.push_back(std::move(logs));

  if (tree.HasChangesViewer) {
    TAdminTreeNode changes = Node(kChangesViewerNode, admin_image::kChangesViewer);
    // Must stay the first child, because RouteAdminNode takes index 0 for the preferences;
    // ChangeDatabases[i] is therefore child i + 1.
    changes.Children.push_back(Node(kChangesPrefsNode, admin_image::kDatabase));
    if (count > 0) {
      // The first definition in the list supplies the database names, even if the loop above
      // skipped it as the server's account.
      if (const TRVUserDefPtr first = users.Get(0)) {
        for (int i = 0; i < first->Rights.Count(); ++i) {
          const std::string& name = first->Rights.GetItem(i).DatabaseName;
          tree.ChangeDatabases.push_back(name);
          changes.Children.push_back(Node(name, admin_image::kDatabase));
        }
      }
    }
    tree.Roots.push_back(std::move(changes));
  }
  return tree;
}

std::optional<std::size_t> FindNodeText(const std::vector<std::string>& texts, std::size_t start,
                                        const std::string& text) {
  const std::string wanted = Trim(text);
  if (wanted.empty() || texts.empty()) return std::nullopt;
  if (start >= texts.size()) start = 0;
  // The search begins after start, wraps, and comes to start itself last: with four texts and
  // start 2 the order is 3, 0, 1, 2. Repeating it from each hit walks through the matches.
  for (std::size_t step = 1; step <= texts.size(); ++step) {
    const std::size_t index = (start + step) % texts.size();
    const std::string& candidate = texts[index];
    // Only the beginning has to match, so "ord" finds "Orders".
    if (candidate.size() >= wanted.size() && SameText(std::string_view(candidate).substr(0, wanted.size()), wanted))
      return index;
  }
  return std::nullopt;
}

std::string CannotFindText(const std::string& text) { return "Cannot find \"" + Trim(text) + "\"."; }

}  // namespace rv
