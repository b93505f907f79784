// What a node of the administration tree is: its kind (GetNodeKind), the
// page a selection routes it to, and the owner of a database node.  A node
// is described by the texts on its way from its root and its image, so the
// same rules serve the window's tree and the tests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "admin/admin_core/AdminCommands.h"

namespace rv {

// The image numbers of the tree's nodes (positions in its image list).
namespace admin_image {
inline constexpr int kUsers = 0;
inline constexpr int kUser = 0;  // enabled, without administrator rights
inline constexpr int kUserDisabled = 1;
inline constexpr int kAdministrator = 2;  // enabled
inline constexpr int kDatabase = 3;
inline constexpr int kEvents = 4;  // also each task
inline constexpr int kDatabaseDisabled = 6;
inline constexpr int kLogs = 11;  // also each log
inline constexpr int kDatabases = 12;  // a group's "Databases"
inline constexpr int kServerInfo = 13;
inline constexpr int kGroup = 14;
inline constexpr int kChangesViewer = 15;
inline constexpr int kCount = 16;
}  // namespace admin_image

inline constexpr const char* kServerInfoNode = "Server Info";
inline constexpr const char* kUsersNode = "Users";
inline constexpr const char* kEventsNode = "Events";
inline constexpr const char* kLogsNode = "Logs";
inline constexpr const char* kServerLogNode = "Server Log";
inline constexpr const char* kChangesViewerNode = "Changes Viewer";
inline constexpr const char* kDatabasesNode = "Databases";
inline constexpr const char* kChangesPrefsNode = "Prefs";
inline constexpr const char* kChangesReportTask = "Changes Report";

struct TAdminNodePath {
  std::vector<std::string> Texts;  // the root's text first, the node's last
  int Image = 0;
  int Index = 0;  // position among its siblings
  bool IsRoot() const { return Texts.size() == 1; }
  const std::string& Text() const { return Texts.back(); }
  const std::string& Parent() const;  // empty for a root
  // The node's ancestor at level (0 the root), or the node itself when it
  // is at that level or above.
  const std::string& AncestorAtLevel(std::size_t level) const;
};

struct TAdminRoute {
  TAdminPage Page = TAdminPage::Server;
  std::string Name;      // the user, group, task, log or database shown
  std::string Owner;     // the user or group of a database's rights
  bool Current = false;  // the node becomes the current node (step 3)
};

// The page a selected node shows (nothing for a node that only expands or
// does nothing); clearing: the tree is being emptied, and the change
// viewer stays unloaded.
std::optional<TAdminRoute> RouteAdminNode(const TAdminNodePath& node, bool clearing);
// Whether a selection makes the node the current one: every node but a
// root other than "Server Info" and "Changes Viewer".
bool BecomesCurrentNode(const TAdminNodePath& node);

// The node kinds GetNodeKind answers.
enum TAdminNodeKind : int {
  nkOtherRoot = 0,
  nkUser = 1,
  nkGroup = 2,
  nkContainer = 3,  // "Users", "Events", "Logs" and a group's "Databases"
  nkTask = 4,
  nkLog = 5,
  nkGroupDatabase = 6,
  nkServer = 7,
};
// isGroup tells whether a name below "Users" is a group on the server.
int GetNodeKind(const TAdminNodePath& node, const std::function<bool(const std::string&)>& isGroup);

}  // namespace rv
