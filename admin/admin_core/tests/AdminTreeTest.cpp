// The administration tree built from a user list and task names, and the
// Find command's walk over its nodes.
#include <gtest/gtest.h>

#include "admin/admin_core/AdminRoute.h"
#include "admin/admin_core/AdminTree.h"
#include "engine/users/UserDefs.h"

namespace rv {
namespace {

// "text image" per node in tree order, indented two blanks per level.
void Dump(const TAdminTreeNode& node, int level, std::vector<std::string>& lines) {
  lines.push_back(std::string(static_cast<std::size_t>(level) * 2, ' ') + node.Text + " " + std::to_string(node.Image));
  for (const TAdminTreeNode& child : node.Children) Dump(child, level + 1, lines);
}
std::vector<std::string> Dump(const TAdminTree& tree) {
  std::vector<std::string> lines;
  for (const TAdminTreeNode& root : tree.Roots) Dump(root, 0, lines);
  return lines;
}

// Appended as the server may send them (AddUser would refuse a second
// name that differs only in case).
TRVUserDef& Add(TRVUserDefList& list, const std::string& name) {
  auto user = std::make_shared<TRVUserDef>();
  user->Name = name;
  user->Enabled = true;
  list.Add(user);
  return *user;
}

TEST(AdminTreeTest, MembersGoUnderEveryEarlierGroupOfTheirName) {
  TRVUserDefList users;
  Add(users, "boss").Administrator = true;
  users.Get(0)->Rights.AddDatabase("Alpha");
  Add(users, "N").Group = "G";  // before its group: stays under Users
  TRVUserDef& group = Add(users, "G");
  group.IsGroup = true;
  group.Rights.AddDatabase("Alpha");
  group.Rights.AddDatabase("Beta");
  group.Rights.GetItem(1).Access = 0;
  Add(users, "g").IsGroup = true;  // the same name in another case
  TRVUserDef& member = Add(users, "M");
  member.Group = "g";
  member.Rights.AddDatabase("Alpha");  // a member shows no databases
  Add(users, "rvdevACCOUNT");
  Add(users, "off").Enabled = false;

  const TAdminTree tree = BuildAdminTree(users, {"Backup"});
  EXPECT_EQ(Dump(tree), (std::vector<std::string>{
                            "Server Info 13", "Users 0", "  boss 2", "    Alpha 3", "  N 0", "  G 14",
                            "    Databases 12", "      Alpha 3", "      Beta 6", "    M 0", "  g 14",
                            "    Databases 12", "    M 0", "  off 1", "Events 4", "  Backup 4", "Logs 11",
                            "  Server Log 11", "  Backup 11"}));
  EXPECT_FALSE(tree.HasChangesViewer);
  EXPECT_TRUE(tree.Roots[1].Expanded);
  EXPECT_TRUE(tree.Roots[3].Expanded);
}

TEST(AdminTreeTest, AChangesReportTaskAddsTheViewerWithTheFirstUsersDatabases) {
  TRVUserDefList users;
  Add(users, "RVDevAccount").Rights.AddDatabase("Alpha");
  users.Get(0)->Rights.AddDatabase("Beta");
  Add(users, "boss");
  const TAdminTree tree = BuildAdminTree(users, {"Changes Report"});
  ASSERT_EQ(tree.Roots.size(), 5u);
  EXPECT_TRUE(tree.HasChangesViewer);
  EXPECT_EQ(tree.ChangeDatabases, (std::vector<std::string>{"Alpha", "Beta"}));
  std::vector<std::string> lines;
  Dump(tree.Roots[4], 0, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"Changes Viewer 15", "  Prefs 3", "  Alpha 3", "  Beta 3"}));
}

TEST(AdminTreeTest, FindWalksOnFromTheSelectionAndWraps) {
  const std::vector<std::string> texts = {"Server Info", "Users", "ann", "bob", "Events", "Annual"};
  struct TCase {
    std::size_t Start;
    std::string Text;
    std::optional<std::size_t> Found;
  };
  const std::vector<TCase> cases = {
      {0, "ann", 2},           // the next match
      {2, "ANN", 5},           // past the selection, ignoring case
      {5, "ann", 2},           // wrapping to the top
      {3, "bo", 3},            // only the selected node matches: found last
      {0, "  users ", 1},      // trimmed
      {0, "x", std::nullopt},  // nothing
      {0, "", std::nullopt},   // Find Next before any Find
      {0, "   ", std::nullopt},
      {9, "server", 0},        // no selection: from the first node
  };
  for (const TCase& c : cases) EXPECT_EQ(FindNodeText(texts, c.Start, c.Text), c.Found) << c.Text;
  EXPECT_EQ(CannotFindText(" x "), "Cannot find \"x\".");
}

}  // namespace
}  // namespace rv
