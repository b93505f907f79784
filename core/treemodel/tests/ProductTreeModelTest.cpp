/*
 * Checks the product tree from the merge up to the selection. The first tests call
 * MergeSheetProducts directly on sorted entries; the later ones fill MasterList and SheetList, set
 * Arrangement and the flags, and call UpdateTree, which has to come last because it builds the
 * nodes from those settings. Results are compared as short texts: Describe for merged entries,
 * Outline for the nodes, and recorded events for the selection.
 */
#include "core/treemodel/ProductTreeModel.h"

#include <gtest/gtest.h>

#include "core/treemodel/ProductMerge.h"
#include "core/treemodel/tests/TreeFixtures.h"

namespace rv {
namespace {

using test::Fill;
using test::MakeProduct;
using test::Outline;
using test::P;

// Puts the entries in the order of CompareModelDash, which the merge cases take as given for both
// inputs, so a case may list its products in any order. Entries with equal keys keep the order
// they were written in.
TRVProductEntries Sorted(const std::vector<P>& products) {
  TRVProductEntries entries;
  for (const auto& p : products) entries.push_back(std::make_shared<TRVProduct>(MakeProduct(p)));
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return CompareModelDash(*a, *b) < 0; });
  return entries;
}

// "Model-Dash" and the flags: m in the master, l on the sheet, w work in progress.
std::string Describe(const TRVProduct& p) {
  std::string text = p.ModelNumber + (p.DashCode.empty() ? "" : "-" + p.DashCode) + " ";
  text += p.InMaster ? "m" : "-";
  text += p.InList ? "l" : "-";
  if (p.GetQuoteStatus() == kQuoteStatusWorkInProgress) text += "w";
  return text;
}

std::vector<std::string> Describe(const TRVProductEntries& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(Describe(*e));
  return out;
}

// One merge of a master list with a sheet list. shown uses the texts of Describe, while missing
// holds the key followed by a fixed " -l".
struct MergeCase {
  const char* name;
  std::vector<P> master, sheet;
  bool showInactive;
  std::vector<std::string> shown, missing;
};

// In the rows a fifth value of 2 makes a product inactive and 3 deleted, and the sixth is the
// quote status. The dash code case shows the walk: A-1 is only in the master and comes out as work
// in progress, A-2 is in both, and A-3 lies beyond the last master key and is missing. A deleted
// master product gives up its sheet copy as missing, but a hidden inactive one drops the copy
// without a word.
TEST(ProductMerge, MasterAndSheetProducts) {
  const MergeCase cases[] = {
      {"a master product the sheet lacks is grey, work in progress",
       {{"A", "", "a", ""}, {"B", "", "b", ""}}, {{"A", "", "a", "", 0, 2}}, false,
       {"A ml", "B m-w"}, {}},
      {"a sheet product between master products is missing",
       {{"A", "", "a", ""}, {"C", "", "c", ""}}, {{"A", "", "a", ""}, {"B", "", "b", ""}, {"C", "", "c", ""}}, false,
       {"A ml", "C ml"}, {"B -l"}},
      {"a sheet product after the last master product is missing too",
       {{"A", "", "a", ""}, {"B", "", "b", ""}}, {{"A", "", "a", ""}, {"Z", "", "z", ""}, {"ZZ", "", "z", ""}}, false,
       {"A ml", "B m-w"}, {"Z -l", "ZZ -l"}},
      {"keys compare ignoring case", {{"ab", "x", "a", ""}}, {{"AB", "X", "a", ""}}, false, {"AB-X ml"}, {}},
      {"dash codes order within a model number",
       {{"A", "1", "a", ""}, {"A", "2", "a", ""}}, {{"A", "3", "a", ""}, {"A", "2", "a", ""}}, false,
       {"A-1 m-w", "A-2 ml"}, {"A-3 -l"}},
      {"the sheet copy of a deleted master product is missing",
       {{"A", "", "a", "", 3}, {"B", "", "b", ""}}, {{"A", "", "a", ""}}, false, {"B m-w"}, {"A -l"}},
      {"a hidden inactive master product hides its sheet copy without reporting it",
       {{"A", "", "a", "", 2}, {"B", "", "b", ""}}, {{"A", "", "a", ""}}, false, {"B m-w"}, {}},
      {"inactive products shown when asked", {{"A", "", "a", "", 2}}, {{"A", "", "a", ""}}, true, {"A ml"}, {}},
      {"an empty master leaves every sheet product missing", {}, {{"A", "", "a", ""}, {"B", "", "b", ""}}, false,
       {}, {"A -l", "B -l"}},
  };
  // A marker without a batch, so batches play no part in these cases.
  const TRVBatchMarker noBatch(nullptr);
  for (const auto& c : cases) {
    const auto merge = MergeSheetProducts(Sorted(c.master), Sorted(c.sheet), c.showInactive, noBatch);
    EXPECT_EQ(Describe(merge.Shown), c.shown) << c.name;
    std::vector<std::string> missing;
    // The " -l" is written here and not read from the entry, so this compares which products are
    // missing and their order, not their flags.
    for (const auto& m : merge.Missing) missing.push_back(m->ModelNumber + (m->DashCode.empty() ? "" : "-" + m->DashCode) + " -l");
    EXPECT_EQ(missing, c.missing) << c.name;
  }
}

// The two sources differ in each field checked, which shows where a value comes from: name,
// category, colour and brand from the master, key spelling, author and quote status from the
// sheet. Of the dates 200 and 300 the later one stays.
TEST(ProductMerge, SheetEntryTakesMasterTextsAndTheLaterDate) {
  TRVProduct master = MakeProduct({"A", "", "Master name", "Toys", 0, 0, "", 200});
  master.HighlightColor = 0x123456;
  master.BrandName = "Brand";
  TRVProduct sheet = MakeProduct({"a", "", "Old name", "Old", 0, 2, "sam", 300});
  // The merge gets copies, so master and sheet keep their values whatever it writes into the
  // entries.
  const auto merge = MergeSheetProducts({std::make_shared<TRVProduct>(master)},
                                        {std::make_shared<TRVProduct>(sheet)}, false, TRVBatchMarker(nullptr));
  ASSERT_EQ(merge.Shown.size(), 1u);
  const TRVProduct& e = *merge.Shown[0];
  EXPECT_EQ(e.ModelNumber, "a");  // the sheet's entry
  EXPECT_EQ(e.ProductName, "Master name");
  EXPECT_EQ(e.Category, "Toys");
  EXPECT_EQ(e.HighlightColor, 0x123456u);
  EXPECT_EQ(e.BrandName, "Brand");
  EXPECT_EQ(e.LastAuthor, "sam");
  EXPECT_EQ(e.GetQuoteStatus(), kQuoteStatusQuoted);
  EXPECT_DOUBLE_EQ(e.LastRevised, 300);
}

// ---- Sheet products the master lacks -------------------------------------

struct DeletionCase {
  const char* name;
  std::uint8_t productTreeOption;
  std::vector<P> master;
  bool masterValid;
  bool showDeleted;
  int promptAnswer;  // -1: no prompt handler
  std::vector<std::string> reported;
  std::vector<std::string> shown;
  int prompts;
};

// The sheet holds A, X and Y. With masterAX only Y is missing, and it is reported without a
// question. With masterA both X and Y are missing, so one question covers the two, and its answer
// decides whether they are reported or stay in the tree as "X -l" and "Y -l". An empty or invalid
// master list must not lead to deletions, since then the whole sheet could look missing.
TEST(ProductTreeModel, SheetProductsMissingFromTheMaster) {
  const std::vector<P> sheet = {{"A", "", "a", "Toys"}, {"X", "", "x", "Toys"}, {"Y", "", "y", "Toys"}};
  const std::vector<P> masterA = {{"A", "", "a", "Toys"}};
  const std::vector<P> masterAX = {{"A", "", "a", "Toys"}, {"X", "", "x", "Toys"}};
  const DeletionCase cases[] = {
      {"one missing product is reported without asking", 1, masterAX, true, false, 0, {"Y"}, {"A ml", "X ml"}, 0},
      {"several are reported once the user agrees", 1, masterA, true, false, 1, {"X", "Y"}, {"A ml"}, 1},
      {"several the user keeps are shown, not reported", 1, masterA, true, false, 0, {}, {"A ml", "X -l", "Y -l"},
       1},
      {"without a prompt nothing goes", 1, masterA, true, false, -1, {}, {"A ml", "X -l", "Y -l"}, 0},
      {"an empty master reports nothing", 1, {}, true, false, 1, {}, {"A -l", "X -l", "Y -l"}, 0},
      {"a failed master list reports nothing", 1, masterA, false, false, 1, {}, {"A ml", "X -l", "Y -l"}, 0},
      {"without the edition option they are hidden", 0, masterA, true, false, 1, {}, {"A ml"}, 0},
      {"without the option but asked to show them", 0, masterA, true, true, 1, {}, {"A ml", "X -l", "Y -l"}, 0},
  };
  for (const auto& c : cases) {
    // Set before the tree is built and updated, as the option decides between reporting missing
    // products and hiding them.
    test::EditionOptions edition(c.productTreeOption, 0);
    TRVProductTreeModel tree;
    tree.Arrangement = TRVProductSortOptions::Of({psSortModel});
    Fill(tree.MasterList, c.master);
    Fill(tree.SheetList, sheet);
    tree.MasterListValid = c.masterValid;
    tree.ShowDeletedProducts = c.showDeleted;
    // Declared inside the loop, so a case starts with no reports and no prompts left from the one
    // before.
    std::vector<std::string> reported;
    int prompts = 0;
    // The handler deletes the product from the sheet, as the client does.
    tree.OnDeleteProduct = [&](bool fromMaster, const std::string& model, const std::string& dash) {
      EXPECT_FALSE(fromMaster);
      reported.push_back(model);
      // This shrinks SheetList while UpdateTree is still running, so the rebuild must not depend
      // on positions in that list across the call.
      tree.SheetList.Delete(tree.SheetList.IndexOf(model, dash));
    };
    // With -1 the handler stays empty, and the tree has to take that as a refusal: nothing is
    // reported and X and Y stay.
    if (c.promptAnswer >= 0)
      tree.OnConfirmDeleteProducts = [&](const std::vector<TRVModelDash>& products) {
        ++prompts;
        // The handler gets both products in a single call, not one call for each.
        EXPECT_EQ(products.size(), 2u);
        return c.promptAnswer == 1;
      };
    tree.UpdateTree("", "");
    EXPECT_EQ(reported, c.reported) << c.name;
    EXPECT_EQ(Describe(tree.ShownList.Snapshot()), c.shown) << c.name;
    EXPECT_EQ(prompts, c.prompts) << c.name;
    for (const auto& e : tree.ShownList.Snapshot())
      if (!e->InMaster) {
        // The sheet gave X and Y the category "Toys"; a product outside the master loses it.
        EXPECT_EQ(e->Category, "") << c.name;
      }
    // Products kept are not asked about again, and those deleted are gone.
    tree.UpdateTree("", "");
    EXPECT_EQ(prompts, c.prompts) << c.name;
  }
}

// ---- Grouping and order -----------------------------------------------------

struct GroupCase {
  const char* name;
  std::vector<TRVProductSortOption> arrangement;
  bool masterTree;
  std::vector<P> master, sheet;
  std::vector<std::string> outline;
};

// The products are listed out of order, so the outline shows the sorting as well as the grouping.
// Groups follow their names, with the one for a blank value at the end: Garden, Toys, No Category.
// In the status case B exists only in the master and joins Work In Progress, ahead of Locked and
// Quoted. With psArrangeCreated C comes first because the sheet has it, although its model number
// sorts last.
TEST(ProductTreeModel, GroupsAndOrder) {
  const std::vector<P> three = {
      {"B", "", "bravo", "Toys", 0, 0, "zed"}, {"A", "1", "alpha", "", 0, 0, ""}, {"C", "", "charlie", "Garden", 0, 0, "amy"}};
  const GroupCase cases[] = {
      {"by category, no category last", {psSortModel, psGroupCategory}, true, three, {},
       {"Garden", "  C : charlie", "Toys", "  B : bravo", "No Category", "  A (1) : alpha"}},
      {"by user, no user last", {psSortModel, psGroupUser}, true, three, {},
       {"amy", "  C : charlie", "zed", "  B : bravo", "No User", "  A (1) : alpha"}},
      {"no groups, by name", {psSortName}, true, {{"B", "", "alpha", ""}, {"A", "", "bravo", ""}}, {},
       {"B : alpha", "A : bravo"}},
      {"uncreated master products under work in progress",
       {psSortModel, psGroupStatus}, false, {{"A", "", "a", ""}, {"B", "", "b", ""}, {"C", "", "c", ""}},
       {{"A", "", "a", "", 0, 2}, {"C", "", "c", "", 0, 1}},
       {"Work In Progress", "  B : b", "Locked", "  C : c", "Quoted", "  A : a"}},
      {"created first in a sheet tree", {psSortModel, psArrangeCreated}, false,
       {{"A", "", "a", ""}, {"B", "", "b", ""}, {"C", "", "c", ""}}, {{"C", "", "c", ""}},
       {"C : c", "A : a", "B : b"}},
      {"a master tree ignores the arrangement by creation", {psSortModel, psArrangeUncreated}, true,
       {{"B", "", "b", ""}, {"A", "", "a", ""}}, {}, {"A : a", "B : b"}},
  };
  for (const auto& c : cases) {
    TRVProductTreeModel tree;
    // Emptied first, so that nothing but the options of the case is in force.
    tree.Arrangement = {};
    for (auto option : c.arrangement) tree.Arrangement.Include(option);
    tree.IsMasterTree = c.masterTree;
    Fill(tree.MasterList, c.master);
    Fill(tree.SheetList, c.sheet);
    tree.UpdateTree("", "");
    EXPECT_EQ(Outline(tree), c.outline) << c.name;
  }
}

TEST(ProductTreeModel, GroupByBatchSeparatesTheCurrentBatch) {
  // Declared before the tree, which keeps a pointer to it, so the batch is destroyed after the
  // tree.
  TRVBatch batch;
  batch.BatchID = "Spring";
  // Lower case and ahead of A on purpose: the key must match "C" ignoring case, and the group must
  // keep this order instead of sorting by model.
  batch.Products.Add("c", "");
  batch.Products.Add("A", "");
  TRVProductTreeModel tree;
  tree.CurrentBatch = &batch;
  tree.IsMasterTree = true;
  tree.Arrangement = TRVProductSortOptions::Of({psSortModel, psGroupBatch});
  Fill(tree.MasterList, {{"A", "", "a", ""}, {"B", "", "b", ""}, {"C", "", "c", ""}});
  tree.UpdateTree("", "");
  // Within the batch the batch's own order.
  EXPECT_EQ(Outline(tree), (std::vector<std::string>{"Spring", "  C : c", "  A : a", "No Batch", "  B : b"}));
}

// The three statuses behave differently: 1 is shown in the closeout colour, 2 appears only when
// inactive products are asked for, and 3 stays hidden even then.
TEST(ProductTreeModel, InactiveAndDeletedMasterProducts) {
  TRVProductTreeModel tree;
  tree.IsMasterTree = true;
  tree.Arrangement = TRVProductSortOptions::Of({psSortModel});
  Fill(tree.MasterList, {{"A", "", "a", "", 2}, {"B", "", "b", "", 3}, {"C", "", "c", "", 1}});
  tree.UpdateTree("", "");
  EXPECT_EQ(Outline(tree), (std::vector<std::string>{"C : c"}));
  EXPECT_EQ(tree.GetNodeLook(tree.Nodes().First()).Background, kTreeCloseoutRowColor);
  tree.SetShowInactiveProducts(true);  // rebuilds
  ASSERT_EQ(Outline(tree), (std::vector<std::string>{"A : a", "C : c"}));
  const TRVNodeLook look = tree.GetNodeLook(tree.Nodes().First());
  EXPECT_TRUE(look.StrikeOut);
  EXPECT_EQ(look.Background, kTreeInactiveRowColor);
}

// A is on the sheet and B is not, so one group holds both a navy and a grey product. The look is
// worked out on request, so choosing A changes it without a rebuild.
TEST(ProductTreeModel, LooksOfNodes) {
  TRVProductTreeModel tree;
  tree.Arrangement = TRVProductSortOptions::Of({psSortModel, psGroupCategory});
  Fill(tree.MasterList, {{"A", "", "a", "Toys"}, {"B", "", "b", "Toys"}});
  Fill(tree.SheetList, {{"A", "", "a", "Toys", 0, 1}});
  tree.UpdateTree("", "");
  const TRVTreeNode* group = tree.Nodes().First();
  const TRVTreeNode* created = tree.Nodes().Next(group);
  const TRVTreeNode* uncreated = tree.Nodes().Next(created);
  EXPECT_EQ(tree.GetNodeLook(group).Pieces, (std::vector<TRVTextPiece>{{"Toys", clNavy}}));
  EXPECT_EQ(tree.GetNodeLook(created).Pieces[0].Color, clNavy);
  EXPECT_EQ(tree.GetNodeLook(created).ImageIndex, 1);  // locked
  EXPECT_EQ(tree.GetNodeLook(uncreated).Pieces[0].Color, clGray);
  EXPECT_FALSE(tree.GetNodeLook(created).Bold);
  // The node pointers stay in use after this call, which works because selecting, unlike
  // UpdateTree, does not replace the nodes.
  tree.SelectProduct("a", "", false);
  const TRVNodeLook selected = tree.GetNodeLook(created);
  EXPECT_TRUE(selected.Bold);
  EXPECT_TRUE(selected.Frame);
  EXPECT_EQ(selected.Background, kTreeSelectedRowColor);
}

// ---- Selection -------------------------------------------------------------

class ProductSelection : public ::testing::Test {
protected:
  // Builds two groups of two products, in tree order One, A, B, Two, C, D. An event is recorded as
  // the model number, with "!" added when the force flag is set.
  void SetUp() override {
    tree.IsMasterTree = true;
    tree.DisplayCount = 15;
    tree.Arrangement = TRVProductSortOptions::Of({psSortModel, psGroupCategory});
    Fill(tree.MasterList, {{"A", "", "a", "One"}, {"B", "", "b", "One"}, {"C", "", "c", "Two"}, {"D", "", "d", "Two"}});
    tree.OnSelectProduct = [this](std::shared_ptr<TRVProduct> p, bool force) {
      events.push_back((p ? p->ModelNumber : "nil") + (force ? "!" : ""));
    };
    // No target is given, so the tests start with nothing selected.
    tree.UpdateTree("", "");
  }
  std::string Selected() const {
    auto p = tree.GetSelectedProduct();
    return p ? p->ModelNumber : "nil";
  }
  TRVProductTreeModel tree;
  std::vector<std::string> events;
};

// Starting from no selection, the steps go A, B, C, back to B, then C, D and D again. Group nodes
// are passed over, and the last product is kept at the end of the tree.
TEST_F(ProductSelection, NextAndPreviousCrossGroupsWithoutEvents) {
  tree.SelectNext();
  EXPECT_EQ(Selected(), "A");  // the first product, not the group
  tree.SelectNext();
  tree.SelectNext();
  EXPECT_EQ(Selected(), "C");  // past the group node of "Two"
  tree.SelectPrevious();
  EXPECT_EQ(Selected(), "B");
  tree.SelectNext();
  tree.SelectNext();
  tree.SelectNext();
  EXPECT_EQ(Selected(), "D");  // stays on the last
  EXPECT_TRUE(events.empty());
  // Stepping fires nothing, so a caller can move several times and then report the final product
  // once.
  tree.DoSelectProduct(true);
  EXPECT_EQ(events, (std::vector<std::string>{"D!"}));
}

// A group leaves the drop-down open and the selection alone. The first choice of B closes the
// drop-down and fires; the second finds B already selected and adds no event.
TEST_F(ProductSelection, ChoosingFiresOncePerNewLeaf) {
  tree.IsDropDown = true;
  tree.DroppedDown = true;
  TRVTreeNode* group = tree.Nodes().First();
  tree.ChooseNode(group);  // groups are not chosen
  EXPECT_TRUE(tree.DroppedDown);
  tree.ChooseNode(group->Children[1].get());
  tree.ChooseNode(group->Children[1].get());
  EXPECT_FALSE(tree.DroppedDown);
  EXPECT_EQ(events, (std::vector<std::string>{"B"}));
  EXPECT_EQ(tree.GetSelectedText(), "B : b");
}

// UpdateTree replaces the nodes, so the selection has to be found again by its key. A target given
// to UpdateTree wins over the earlier choice, and a key that is not found clears the selection.
// None of this fires an event, in contrast to the find tree, which reports its target.
TEST_F(ProductSelection, RebuildKeepsOrFindsTheSelection) {
  tree.SelectProduct("c", "", false);
  tree.UpdateTree("", "");
  EXPECT_EQ(Selected(), "C");  // the product selected before
  tree.UpdateTree("d", "");
  EXPECT_EQ(Selected(), "D");
  tree.SelectProduct("nope", "", true);
  EXPECT_EQ(Selected(), "nil");
  EXPECT_TRUE(events.empty());
}

// Only A is on the sheet, so B is in the tree as a product not yet created. The third argument of
// SelectProduct decides whether such a product may be selected.
TEST_F(ProductSelection, TargetsOffTheListAreNotSelected) {
  tree.IsMasterTree = false;
  Fill(tree.SheetList, {{"A", "", "a", "One"}});
  tree.UpdateTree("B", "");  // B is not created in the sheet
  EXPECT_EQ(Selected(), "nil");
  tree.SelectProduct("B", "", false);
  EXPECT_EQ(Selected(), "nil");
  tree.SelectProduct("B", "", true);
  EXPECT_EQ(Selected(), "B");
}

TEST_F(ProductSelection, HeightFollowsTheRows) {
  // 15 * 16.3 = 244.5, rounded up; the six nodes present do not limit a grouped tree.
  EXPECT_EQ(tree.Height(), 245);  // grouped: all 15 rows
  tree.Arrangement = TRVProductSortOptions::Of({psSortModel});
  tree.UpdateTree("", "");
  // 6 * 16.3 = 97.8.
  EXPECT_EQ(tree.Height(), 98);  // 4 products + 2
}

// The search covers the nodes whether or not their group is expanded. From C it passes D, reaches
// the end and goes on at the top, where it finds One.
TEST_F(ProductSelection, IncrementalSearchReachesCollapsedChildren) {
  const TRVTreeNode* found = tree.FindByPrefix("c :", nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Product->ModelNumber, "C");
  EXPECT_EQ(tree.FindByPrefix("One", found), tree.Nodes().First());  // wraps round
  EXPECT_EQ(tree.FindByPrefix("zzz", nullptr), nullptr);
}

TEST(ProductTreeModel, ClearEmptiesEverything) {
  TRVProductTreeModel tree;
  tree.IsMasterTree = true;
  Fill(tree.MasterList, {{"A", "", "a", ""}});
  // A is the target so that there is a selection for Clear to drop.
  tree.UpdateTree("A", "");
  ASSERT_NE(tree.SelectedNode(), nullptr);
  tree.Clear();
  EXPECT_EQ(tree.SelectedNode(), nullptr);
  EXPECT_TRUE(tree.Nodes().Empty());
  EXPECT_EQ(tree.MasterList.Count() + tree.SheetList.Count() + tree.ShownList.Count(), 0);
}

}  // namespace
}  // namespace rv
