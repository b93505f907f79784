/*
 * Checks the tree of found products and the captions of the combo boxes. The fixture fills a
 * database list and a found list, UpdateTree joins the two by key, and the tests read the result
 * from the outline, the node looks, the found list and the recorded selection events.
 */
#include "core/treemodel/FindTreeModel.h"

#include <gtest/gtest.h>

#include "core/treemodel/ComboLook.h"
#include "core/treemodel/tests/TreeFixtures.h"

namespace rv {
namespace {

using test::Fill;
using test::Outline;
using test::P;

class FindTree : public ::testing::Test {
protected:
  // The found entries are in lower case, out of order and carry old names, so the expected
  // outlines hold only if keys match ignoring case and texts come from the database.
  void SetUp() override {
    Fill(tree.DatabaseList, {{"A", "", "alpha", "", 0, 0, "", 500},
                             {"B", "", "bravo", "", 2, 0, "", 500},
                             {"C", "", "charlie", "", 0, 2, "", 500}});
    Fill(tree.FoundList, {{"c", "", "old", ""}, {"GONE", "", "x", ""}, {"b", "", "old", ""}, {"a", "", "old", ""}});
    tree.OnSelectProduct = [this](std::shared_ptr<TRVProduct> p, bool) { events.push_back(p ? p->ModelNumber : "nil"); };
  }
  TRVFindTreeModel tree;
  std::vector<std::string> events;
};

TEST_F(FindTree, ShowsCurrentDatabaseEntriesOfWhatWasFound) {
  tree.UpdateTree("", "");
  EXPECT_EQ(Outline(tree), (std::vector<std::string>{"A : alpha", "C : charlie"}));  // B inactive
  // B is hidden as inactive but still counts here: a, b and c remain.
  EXPECT_EQ(tree.FoundList.Count(), 3);  // GONE left the found list
  tree.showInactiveProducts = true;
  tree.UpdateTree("B", "");
  EXPECT_EQ(Outline(tree).size(), 3u);
  // The first UpdateTree had an empty target and added no event.
  EXPECT_EQ(events, (std::vector<std::string>{"B"}));  // the target is chosen at once
  EXPECT_TRUE(tree.GetNodeLook(tree.SelectedNode()).StrikeOut);
  EXPECT_EQ(tree.GetNodeLook(tree.Nodes().Last()).ImageIndex, 2);  // C is quoted
}

// Choosing the same product twice fires twice, unlike ChooseNode, which stays silent for the node
// already selected.
TEST_F(FindTree, SelectProductAlwaysChooses) {
  tree.UpdateTree("", "");
  tree.SelectProduct("c", "", false);
  tree.SelectProduct("c", "", false);
  EXPECT_EQ(events, (std::vector<std::string>{"C", "C"}));
}

TEST_F(FindTree, ReviewShowsChangedProductsTheHandlerMarks) {
  tree.Review = true;
  int reviews = 0;
  // The handler returns nothing: the marks it writes on the entries decide what the tree shows and
  // in which colour.
  tree.OnReviewProducts = [&](TRVProductList& list) {
    ++reviews;
    for (const auto& p : list.Snapshot())
      if (p->Checked && p->ModelNumber == "A") p->ReviewState = kReviewMissingInfo;
      else if (p->Checked && p->ModelNumber == "C") p->ReviewState = 1 << 2;
  };
  tree.UpdateTree("", "");  // database dates 500 are later than the found 100
  EXPECT_EQ(reviews, 1);
  ASSERT_EQ(Outline(tree), (std::vector<std::string>{"A : alpha", "C : charlie"}));
  const TRVNodeLook missing = tree.GetNodeLook(tree.Nodes().First());
  EXPECT_EQ(missing.Background, clRed);
  EXPECT_EQ(missing.Pieces[0].Color, clWhite);
  EXPECT_EQ(tree.GetNodeLook(tree.Nodes().Last()).Background, clYellow);
  // The found entries took the database's fields and the later date.
  EXPECT_EQ(tree.FoundList.GetItem(0)->ProductName, "alpha");
  EXPECT_DOUBLE_EQ(tree.FoundList.GetItem(0)->LastRevised, 500);
  // The found entries now carry the date 500 themselves, so the database is no longer later and
  // the handler is not called until ResetReview.
  tree.UpdateTree("", "");  // nothing new
  EXPECT_EQ(reviews, 1);
  tree.ResetReview();
  tree.UpdateTree("", "");
  EXPECT_EQ(reviews, 2);
}

TEST(ComboLook, CaptionsAndColours) {
  TRVQuoteInfo sheet;
  sheet.Company = "Black & Decker";
  sheet.Name = "tools & more";
  EXPECT_EQ(RetailerComboLook(sheet, true).Caption, "  BLACK && DECKER :  Tools && More");
  EXPECT_EQ(RetailerComboLook(sheet, false).Caption, "  Tools && More");

  // A dash code of blanks counts as none, so the caption has no brackets.
  TRVProduct product = test::MakeProduct({"M1", "  ", "Lamp", ""});
  EXPECT_EQ(ProductComboLook(&product, true).Caption, "  M1 : Lamp");
  product.DashCode = "D";
  product.SetProductStatus(kProductStatusInactive);
  const TRVComboLook inactive = ProductComboLook(&product, true);
  EXPECT_EQ(inactive.Caption, "  M1 (D) : Lamp");
  EXPECT_TRUE(inactive.StrikeOut);
  EXPECT_EQ(inactive.Color, kTreeInactiveRowColor);
  // The status goes back to 0 first, because an inactive product showed the inactive row colour.
  product.SetProductStatus(0);
  product.HighlightColor = 0x00ABCDEF;
  EXPECT_EQ(ProductComboLook(&product, true).Color, 0x00ABCDEFu);
  const TRVComboLook none = ProductComboLook(nullptr, false);
  EXPECT_EQ(none.Caption, "No Products Created");
  EXPECT_EQ(none.FontColor, clRed);
  EXPECT_EQ(ProductComboLook(nullptr, true).Caption, "No Product Selected");
}

}  // namespace
}  // namespace rv
