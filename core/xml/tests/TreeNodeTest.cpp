/*
 * Checks the plain tree node: when its child list appears and goes, when owned data is released,
 * and how sorting, path lookup and the destruction of very deep trees behave. Trees are built by
 * hand from a root that owns them; AddChild returns the new child, so the pointers kept beside a
 * tree serve to compare results or to build further down.
 */
#include "core/xml/TreeNode.h"

#include <gtest/gtest.h>

#include "core/xml/XmlDom.h"

namespace rv {
namespace {

class CountingNode : public TvknNode {
public:
  using TvknNode::TvknNode;
  // Clears here because a virtual call made from the base destructor would no longer reach this
  // class's FreeData.
  ~CountingNode() override { Clear(); }
  void FreeData() override { ++freed; }
  int freed = 0;
};

TEST(TreeNode, ChildListIsMadeByTheFirstChildAndRemovedByClear) {
  TvknNode root("root", 0, false);
  EXPECT_EQ(root.ChildCount(), 0);
  EXPECT_FALSE(root.HasChildList());
  TvknNode* a = root.AddChild("a", 7);
  EXPECT_TRUE(root.HasChildList());
  EXPECT_EQ(a->GetParent(), &root);
  EXPECT_EQ(a->Data, 7);
  root.AddChildNode(std::make_unique<TvknNode>("b"));
  EXPECT_EQ(root.GetChild(1)->Name, "b");
  EXPECT_THROW(root.GetChild(2), std::out_of_range);
  EXPECT_THROW(root.GetChild(-1), std::out_of_range);
  root.Clear();
  EXPECT_EQ(root.ChildCount(), 0);
  EXPECT_FALSE(root.HasChildList());
  EXPECT_EQ(root.Name, "");
}

// Data of 0 counts as unset even when owned, and data that is not owned is left alone. The counts
// are read before the destructors call Clear again.
TEST(TreeNode, ClearFreesOwnedDataOnlyWhenSet) {
  CountingNode zero("n", 0, true);
  zero.Clear();
  EXPECT_EQ(zero.freed, 0);
  CountingNode set("n", 42, true);
  set.Clear();
  EXPECT_EQ(set.freed, 1);
  EXPECT_EQ(set.Data, 42);  // left as it was
  CountingNode notOwned("n", 42, false);
  notOwned.Clear();
  EXPECT_EQ(notOwned.freed, 0);
}

TEST(TreeNode, AddChildOnAnXmlNodeMakesAPlainNode) {
  TNorvXMLNode xml("x");
  TvknNode* child = xml.AddChild("c", 0);
  EXPECT_EQ(dynamic_cast<TNorvXMLNode*>(child), nullptr);
  // The child exists at index 0, yet the typed accessor gives null because it is not an XML node.
  EXPECT_EQ(xml.GetChildNode(0), nullptr);
}

TEST(TreeNode, AVeryDeepTreeIsDestroyedWithoutRecursion) {
  auto root = std::make_unique<TvknNode>("r");
  TvknNode* at = root.get();
  // Each step descends into the child just made, giving one chain 200000 levels deep.
  for (int i = 0; i < 200000; ++i) at = at->AddChild("c", 0);
  root.reset();  // would overflow the stack if destruction recursed
  SUCCEED();
}

TEST(TreeNode, SortChildren) {
  TvknNode root("r");
  root.SortChildren([](const TvknNode&, const TvknNode&) { return 0; });  // no children: nothing
  for (const char* n : {"c", "a", "b"}) root.AddChild(n, 0);
  root.SortChildren([](const TvknNode& a, const TvknNode& b) { return a.Name.compare(b.Name); });
  EXPECT_EQ(root.GetChild(0)->Name + root.GetChild(1)->Name + root.GetChild(2)->Name, "abc");
}

TEST(TreeNode, FindNodeByPath) {
  TvknNode section("Freight");
  TvknNode* sea = section.AddChild("Sea", 0);
  TvknNode* seaSea = sea->AddChild("SEA", 0);
  TvknNode* rate = sea->AddChild("Rate", 0);
  TvknNode* deep = seaSea->AddChild("Rate", 0);
  struct Case {
    const char* path;
    TvknNode* expected;
  } cases[] = {
      {"", nullptr},
      {"/", nullptr},
      {"  ", nullptr},
      {"Sea", sea},                   // one name: a direct child
      {"freight/sea", sea},           // may begin with the start's own name
      {"Freight//Sea/", sea},         // doubled "/" acts as one
      {"Freight", &section},
      {"Sea/Rate", rate},
      {"Sea/Nothing", nullptr},       // earlier segments matched, this one not
      {"Sea/Sea", seaSea},            // a child named like its parent
      {"Freight/Sea/Sea/Rate", deep}, // never jumps back to the start
  };
  // Results are compared as pointers, since two nodes are called Rate and two match Sea when case
  // is ignored.
  for (const auto& c : cases) EXPECT_EQ(FindNodeByPath(&section, c.path), c.expected) << c.path;
}

}  // namespace
}  // namespace rv
