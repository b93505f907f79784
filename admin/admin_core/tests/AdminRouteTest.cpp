// Where a selected tree node leads, and what kind of node it is, for the
// nodes of each root.
#include <gtest/gtest.h>

#include "admin/admin_core/AdminRoute.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

namespace img = admin_image;

// One row: a node, the clearing flag, and the page expected. An empty Page means that the node
// leads nowhere, and Name and Owner are then not compared.
struct TRouteCase {
  TAdminNodePath Node;
  bool Clearing;
  std::optional<TAdminPage> Page;
  std::string Name, Owner;
};

// The root is matched without regard to case, and the route keeps the node's own spelling, as
// \"changes viewer\" shows. Below that root, Prefs has its own page and other names count as
// databases. The owner of a user database is the account above it, whether or not a Databases
// folder lies between: G for Users, G, Databases, Alpha and ann for Users, ann, Beta.
TEST(AdminRouteTest, NodesRouteByTheFirstRuleThatApplies) {
  const std::vector<TRouteCase> cases = {
      {{{"Server Info"}, img::kServerInfo, 0}, false, TAdminPage::Server, "Server Info", ""},
      {{{"Users"}, img::kUsers, 1}, false, std::nullopt, "", ""},
      {{{"Events"}, img::kEvents, 2}, false, std::nullopt, "", ""},
      {{{"changes viewer"}, img::kChangesViewer, 4}, false, TAdminPage::Changes, "changes viewer", ""},
      {{{"Changes Viewer"}, img::kChangesViewer, 4}, true, std::nullopt, "", ""},
      {{{"Changes Viewer", "Prefs"}, img::kDatabase, 0}, false, TAdminPage::ChangesPrefs, "Prefs", ""},
      {{{"Changes Viewer", "Alpha"}, img::kDatabase, 1}, false, TAdminPage::ChangeDatabasePrefs, "Alpha", ""},
      {{{"Users", "ann"}, img::kAdministrator, 0}, false, TAdminPage::User, "ann", ""},
      {{{"Users", "G"}, img::kGroup, 1}, false, TAdminPage::User, "G", ""},
      {{{"Users", "G", "M"}, img::kUser, 0}, false, TAdminPage::User, "M", ""},
      {{{"Users", "G", "Databases"}, img::kDatabases, 1}, false, std::nullopt, "", ""},
      {{{"Users", "G", "Databases", "Alpha"}, img::kDatabaseDisabled, 0}, false, TAdminPage::UserDatabase, "Alpha",
       "G"},
      {{{"Users", "ann", "Beta"}, img::kDatabase, 0}, false, TAdminPage::UserDatabase, "Beta", "ann"},
      {{{"Events", "Backup"}, img::kEvents, 0}, false, TAdminPage::Task, "Backup", ""},
      {{{"Logs", "Server Log"}, img::kLogs, 0}, false, TAdminPage::Log, "Server Log", ""},
      // Parent texts compare exactly.
      {{{"Logs", "Backup"}, img::kLogs, 1}, false, TAdminPage::Log, "Backup", ""},
  };
  for (const TRouteCase& c : cases) {
    const auto route = RouteAdminNode(c.Node, c.Clearing);
    // Names the row in a failure message, as the checks below do not say which node they were made
    // for.
    SCOPED_TRACE(c.Node.Texts.back());
    // An ASSERT, since the lines below read both optionals and need them to agree.
    ASSERT_EQ(route.has_value(), c.Page.has_value());
    if (!route) continue;
    EXPECT_EQ(route->Page, *c.Page);
    EXPECT_EQ(route->Name, c.Name);
    EXPECT_EQ(route->Owner, c.Owner);
  }
}

// The node's path alone does not tell a group from a user, so the caller supplies the test for it.
TEST(AdminRouteTest, KindsFollowTheRootAndTheServersGroups) {
  // Stands in for the server's group list and ignores case, which is why the node \"g\" counts as
  // a group.
  const auto isGroup = [](const std::string& name) { return SameText(name, "G"); };
  const std::vector<std::pair<TAdminNodePath, int>> cases = {
      {{{"Server Info"}, img::kServerInfo, 0}, nkServer},
      {{{"Events"}, img::kEvents, 0}, nkContainer},
      {{{"Events", "Backup"}, img::kEvents, 0}, nkTask},
      {{{"Logs"}, img::kLogs, 0}, nkContainer},
      {{{"Logs", "Server Log"}, img::kLogs, 0}, nkLog},
      {{{"Changes Viewer"}, img::kChangesViewer, 0}, nkOtherRoot},
      {{{"Users"}, img::kUsers, 0}, nkContainer},
      {{{"Users", "g"}, img::kGroup, 0}, nkGroup},
      {{{"Users", "ann"}, img::kUser, 0}, nkUser},
      {{{"Users", "G", "Databases"}, img::kDatabases, 0}, nkContainer},
      {{{"Users", "G", "Databases", "Alpha"}, img::kDatabase, 0}, nkGroupDatabase},
  };
  // The node's last text is printed on failure to identify the row.
  for (const auto& [node, kind] : cases) EXPECT_EQ(GetNodeKind(node, isGroup), kind) << node.Texts.back();
}

}  // namespace
}  // namespace rv
