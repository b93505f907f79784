/*
 * Checks the tree of retailer sheets: grouping by company, the filter, and the pair of the chosen
 * node and the last quote. The fixture records selection, last quote and filter events in one
 * list, so the tests also fix their order, and it counts rebuilds separately. Setting a new filter
 * rebuilds by itself; otherwise a test calls Rebuild before it reads nodes.
 */
#include "core/treemodel/RetailerTreeModel.h"

#include <gtest/gtest.h>

#include "core/base/DebugMode.h"
#include "core/treemodel/tests/TreeFixtures.h"

namespace rv {
namespace {

using test::AddSheet;
using test::Outline;

class RetailerTree : public ::testing::Test {
protected:
  // The last argument false makes a sheet invisible. Acme keeps two visible sheets, spelt
  // differently, and Bolt only one.
  void SetUp() override {
    AddSheet(tree.QuoteInfoList, "Zeta", "spring line", "zeta1");
    AddSheet(tree.QuoteInfoList, "acme", "garden", "acme2");
    AddSheet(tree.QuoteInfoList, "Acme", "toys", "acme1");
    AddSheet(tree.QuoteInfoList, "Acme", "hidden", "acme3", false);
    AddSheet(tree.QuoteInfoList, "Master", "", "master");
    AddSheet(tree.QuoteInfoList, "Bolt", "only", "bolt1");
    AddSheet(tree.QuoteInfoList, "Bolt", "gone", "bolt2", false);
    tree.DisplayCount = 15;
    tree.OnSelectRetailer = [this](TRVQuoteInfo* s) { events.push_back("select " + s->FileName); };
    tree.OnSetLastQuote = [this](TRVQuoteInfo* s) { events.push_back("last " + (s ? s->FileName : "nil")); };
    tree.OnFilterChanged = [this] { events.push_back("filter"); };
    tree.OnUpdateTree = [this] { ++rebuilds; };
  }
  TRVRetailerTreeModel tree;
  std::vector<std::string> events;
  int rebuilds = 0;
};

// Acme forms a group because two of its sheets are visible and the company compares ignoring case.
// Bolt has one left and stays a single top-level node.
TEST_F(RetailerTree, CompaniesWithSeveralVisibleSheetsGroupAndTheMasterComesFirst) {
  tree.Rebuild();
  EXPECT_EQ(Outline(tree), (std::vector<std::string>{"MASTER", "acme", "  ACME :  Garden", "  ACME :  Toys",
                                                      "BOLT :  Only", "ZETA :  Spring Line"}));
  // round(min(15, 4 top-level + 2 in the largest group + 2) * 16.3)
  EXPECT_EQ(tree.Height(), 130);
  // The first node is chosen; the master sheet is not a last quote.
  EXPECT_EQ(events, (std::vector<std::string>{"last nil", "select master"}));
  EXPECT_EQ(tree.LastQuoteNode(), nullptr);
}

TEST_F(RetailerTree, TheEditionOptionTurnsGroupingOff) {
  test::EditionOptions edition(1, 1);
  tree.Rebuild();
  EXPECT_EQ(Outline(tree).size(), 5u);  // master, two acme, bolt, zeta: all top level
}

// Four filters are set but three count as changes. The stored text is trimmed but keeps its case,
// so "spring" differs from "SPRING" and rebuilds, while "spring " does not.
TEST_F(RetailerTree, FilterKeepsTheMasterAndRebuildsOnlyOnChange) {
  tree.SetFilterText("  SPRING ");
  EXPECT_EQ(tree.FilterText(), "SPRING");
  EXPECT_EQ(Outline(tree), (std::vector<std::string>{"MASTER", "ZETA :  Spring Line"}));
  tree.SetFilterText("spring");  // another text: rebuilds
  tree.SetFilterText("spring ");  // the same once trimmed
  EXPECT_EQ(rebuilds, 2);
  tree.SetFilterText("nothing matches");
  EXPECT_EQ(Outline(tree), (std::vector<std::string>{"MASTER"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "filter"), 3);
}

// Choosing a sheet fires the selection first and the last quote second. The master can be chosen
// too, but it leaves the last quote at acme1, and that is what SelectLastQuote returns to.
TEST_F(RetailerTree, ChoosingARetailerSetsTheLastQuote) {
  tree.Rebuild();
  events.clear();
  ASSERT_TRUE(tree.SelectSheet("ACME1"));
  EXPECT_EQ(events, (std::vector<std::string>{"select acme1", "last acme1"}));
  EXPECT_FALSE(tree.SelectSheet("acme3"));  // not visible, so not shown
  tree.SelectSheet("master");
  EXPECT_EQ(tree.LastQuoteNode()->Sheet->FileName, "acme1");
  events.clear();
  tree.SelectLastQuote();
  EXPECT_EQ(tree.SelectedSheet()->FileName, "acme1");
  EXPECT_EQ(events, (std::vector<std::string>{"select acme1", "last acme1"}));
}

// The rebuild replaces the nodes, yet a sheet that is still shown stays chosen without selection
// events. When the filter hides it, the last quote is cleared before the master is chosen.
TEST_F(RetailerTree, AFilterKeepsTheChoiceItStillShows) {
  tree.Rebuild();
  tree.SelectSheet("zeta1");
  events.clear();
  tree.SetFilterText("spring");  // zeta still shown: chosen and last quote as they were
  EXPECT_EQ(events, (std::vector<std::string>{"filter"}));
  EXPECT_EQ(tree.SelectedSheet()->FileName, "zeta1");
  EXPECT_EQ(tree.LastQuoteNode()->Sheet->FileName, "zeta1");
  events.clear();
  tree.SetFilterText("garden");  // zeta hidden: the first node is chosen
  EXPECT_EQ(events, (std::vector<std::string>{"filter", "last nil", "select master"}));
}

TEST_F(RetailerTree, TextsAndPiecesShowObsoleteAndDebugMarks) {
  tree.IsObsolete = [](const TRVQuoteInfo& s) { return s.FileName == "bolt1"; };
  tree.Rebuild();
  const TRVTreeNode* bolt = nullptr;
  for (const TRVTreeNode* n = tree.Nodes().First(); n; n = tree.Nodes().Next(n))
    if (n->Sheet && n->Sheet->FileName == "bolt1") bolt = n;
  ASSERT_NE(bolt, nullptr);
  EXPECT_EQ(tree.GetNodeText(bolt), "BOLT :  Only [Obsolete]");
  EXPECT_EQ(tree.GetNodeLook(bolt).Pieces,
            (std::vector<TRVTextPiece>{{"BOLT: ", clNavy}, {"Only", clNavy}, {" [Obsolete]", clRed}}));
  // The mode applies to the whole program and is read when a text is asked for, so the existing
  // node shows the file name without a rebuild.
  SetRVDebugMode(true);
  EXPECT_EQ(tree.GetNodeText(bolt), "BOLT :  Only [Obsolete]  <bolt1>");
  EXPECT_EQ(tree.GetNodeLook(bolt).Pieces.back(), (TRVTextPiece{"  <bolt1>", clNavy}));
  // In debug mode the master's text still matches once cut before "<".
  tree.Rebuild();
  // The rebuild has replaced the nodes, so bolt must not be used from here on.
  EXPECT_EQ(tree.GetNodeText(tree.Nodes().First()), "MASTER  <master>");
  // Switched off again, or later tests would get file names in their texts.
  SetRVDebugMode(false);
  // A child shows only its name; a top-level master sheet only its company.
  const TRVTreeNode* acme = tree.Nodes().Roots()[1].get();
  EXPECT_EQ(tree.GetNodeLook(acme).Text(), "ACME");
  EXPECT_EQ(tree.GetNodeLook(acme->Children[0].get()).Text(), "Garden");
  EXPECT_EQ(tree.GetNodeLook(tree.Nodes().First()).Text(), "MASTER");
  // The first node is drawn as selected because the rebuild chose it.
  EXPECT_EQ(tree.GetNodeLook(tree.Nodes().First()).Background, kTreeSelectedRowColor);
}

TEST_F(RetailerTree, ABlankNameInAGroupShowsQuotesheet) {
  tree.QuoteInfoList.Clear();
  AddSheet(tree.QuoteInfoList, "Acme", "", "a1");
  AddSheet(tree.QuoteInfoList, "Acme", "b", "a2");
  tree.ShowCompany = false;
  tree.Rebuild();
  const TRVTreeNode* group = tree.Nodes().First();
  EXPECT_EQ(tree.GetNodeLook(group->Children[0].get()).Text(), "Quotesheet");
}

TEST_F(RetailerTree, ClearForgetsEverything) {
  tree.Rebuild();
  // Sets both the chosen node and the last quote, so Clear has the two to forget.
  tree.SelectSheet("zeta1");
  tree.Clear();
  EXPECT_EQ(tree.SelectedNode(), nullptr);
  EXPECT_EQ(tree.LastQuoteNode(), nullptr);
  EXPECT_EQ(tree.QuoteInfoList.Count(), 0);
}

}  // namespace
}  // namespace rv
