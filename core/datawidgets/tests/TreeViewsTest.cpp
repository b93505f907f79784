/*
 * Paints the product, retailer and find trees into pictures and looks for their row colours, then
 * drives a shown product tree with keys and clicks, and last checks the question asked before
 * products leave a sheet. The picture test and the key tests share one set of five products, three
 * of them on the sheet, with A200 chosen by the rebuild. The key tests compare the focused row
 * with the recorded choices, because moving the focus must not count as choosing.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTest>

#include "core/base/DebugMode.h"
#include "core/datawidgets/ProductTree.h"
#include "core/datawidgets/TreeItemModel.h"
#include "core/datawidgets/tests/TestImages.h"
#include "core/treemodel/tests/TreeFixtures.h"
#include "core/widgets/DialogPrompts.h"

namespace rv {
namespace {

using test::Fill;
using test::P;

// The place in the list is the status number: 0 grey, 1 red, 2 green.
QList<QPixmap> StatusImages() { return {test::Swatch(Qt::lightGray), test::Swatch(Qt::red), test::Swatch(Qt::green)}; }

void FillProductTree(TRVProductTree& tree) {
  TRVProductTreeModel& model = tree.Model();
  // The arrangement, both lists and the switch for inactive products are set before UpdateTree,
  // which builds the nodes from them.
  model.Arrangement = TRVProductSortOptions::Of({psSortModel, psGroupCategory});
  Fill(model.MasterList, {{"A100", "", "Garden chair", "Garden"},
                          {"A200", "BL", "Garden table", "Garden"},
                          {"B300", "", "Toy train", "Toys", 1},
                          {"B400", "", "Toy boat", "Toys", 2},
                          {"C500", "", "Lamp & shade", ""}});
  Fill(model.SheetList, {{"A100", "", "Garden chair", "Garden", 0, 1},
                         {"A200", "BL", "Garden table", "Garden", 0, 2},
                         {"C500", "", "Lamp & shade", "", 0, 3}});
  model.SetShowInactiveProducts(true);
  model.UpdateTree("A200", "BL");
}

// True when the picture holds a pixel of the colour.
bool HasColor(const QImage& image, QColor color) {
  // The match is exact, which suits flat row backgrounds but not the smoothed edges of text.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == color) return true;
  return false;
}

TEST(TreeViews, ScreenshotsOfEachTreeKind) {
  test::App();
  TRVProductTree products;
  products.SetImages(StatusImages());
  products.resize(260, 200);
  FillProductTree(products);
  // The closeout and inactive products are both in Toys; in a closed group they would not be
  // painted and the colour checks below would fail.
  products.expandAll();
  const QImage productImage(test::SaveScreenshot(products, "product-tree"));
  ASSERT_FALSE(productImage.isNull());
  // The $ values are in blue-green-red order while QColor takes red first, so $00E0E0FF becomes
  // FF, E0, E0.
  EXPECT_TRUE(HasColor(productImage, QColor(0xFF, 0xE0, 0xE0)));      // closeout row ($00E0E0FF)
  EXPECT_TRUE(HasColor(productImage, QColor(0xE0, 0xE0, 0xFF)));      // inactive row ($00FFE0E0)
  // This is the delegate's focus colour 0x00FDF9F4 with its bytes turned round. The tree has no
  // focus here, so the colour comes from the chosen node's own look.
  EXPECT_TRUE(HasColor(productImage, QColor(0xF4, 0xF9, 0xFD)));      // the selected row

  TRVRetailerTree retailers;
  retailers.resize(260, 160);
  TRVRetailerTreeModel& sheets = retailers.Model();
  test::AddSheet(sheets.QuoteInfoList, "Master", "", "master");
  test::AddSheet(sheets.QuoteInfoList, "Acme", "garden line", "acme1");
  test::AddSheet(sheets.QuoteInfoList, "Acme", "toys", "acme2");
  test::AddSheet(sheets.QuoteInfoList, "Bolt & Nut", "spring", "bolt1");
  sheets.IsObsolete = [](const TRVQuoteInfo& s) { return s.FileName == "bolt1"; };
  // The debug mode is a global switch, so it is turned off again after the picture to keep it from
  // later tests.
  SetRVDebugMode(true);
  sheets.Rebuild();
  retailers.expandAll();
  const QImage retailerImage(test::SaveScreenshot(retailers, "retailer-tree"));
  SetRVDebugMode(false);
  EXPECT_TRUE(HasColor(retailerImage, QColor(0xF4, 0xF9, 0xFD)));  // the first sheet is chosen

  TRVFindTree found;
  found.resize(260, 100);
  found.SetImages(StatusImages());
  TRVFindTreeModel& find = found.Model();
  Fill(find.DatabaseList, {{"A100", "", "Garden chair", "", 0, 0, "", 500}, {"B300", "", "Toy train", "", 0, 2, "", 500}});
  Fill(find.FoundList, {{"A100", "", "", ""}, {"B300", "", "", ""}});
  find.UpdateTree("", "");
  test::SaveScreenshot(found, "find-tree");
  find.Review = true;
  // The marks are set during the second UpdateTree, one on each of the two found products, so that
  // one row turns red and the other yellow.
  find.OnReviewProducts = [](TRVProductList& list) {
    list.GetItem(0)->ReviewState = kReviewMissingInfo;
    list.GetItem(1)->ReviewState = 1 << 1;
  };
  find.UpdateTree("", "");
  const QImage reviewImage(test::SaveScreenshot(found, "find-tree-review"));
  EXPECT_TRUE(HasColor(reviewImage, QColor(255, 0, 0)));    // missing information
  EXPECT_TRUE(HasColor(reviewImage, QColor(255, 255, 0)));  // other review marks
}

class ProductTreeKeys : public test::AppFixture {
protected:
  void SetUp() override {
    test::App();
    tree.resize(260, 200);
    FillProductTree(tree);
    // Set after the tree is filled, so the rebuild's own selection of A200 does not land in
    // chosen.
    tree.Model().OnSelectProduct = [this](std::shared_ptr<TRVProduct> p, bool) {
      chosen.push_back(p ? p->ModelNumber : "nil");
    };
    tree.show();
    tree.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  }
  std::string Current() const {
    // Reads the focused row, which can differ from the chosen product.
    const TRVTreeNode* node = tree.NodeAt(tree.currentIndex());
    return node ? tree.TreeModel().GetNodeText(node) : "none";
  }
  TRVProductTree tree;
  std::vector<std::string> chosen;
};

TEST_F(ProductTreeKeys, EnterTogglesGroupsAndChoosesProducts) {
  const QModelIndex garden = tree.Items().index(0, 0);
  tree.setCurrentIndex(garden);
  ASSERT_EQ(Current(), "Garden");
  // Open already: the rebuild's selection (A200) lies in it.
  ASSERT_TRUE(tree.isExpanded(garden));
  QTest::keyClick(&tree, Qt::Key_Return);
  EXPECT_FALSE(tree.isExpanded(garden));
  // The node's flag is checked beside the view's state, as OnExpanded must carry one over to the
  // other.
  EXPECT_FALSE(tree.TreeModel().Nodes().First()->Expanded);
  QTest::keyClick(&tree, Qt::Key_Enter);
  EXPECT_TRUE(tree.isExpanded(garden));
  EXPECT_TRUE(tree.TreeModel().Nodes().First()->Expanded);
  // Toggling a group twice has reported no product.
  EXPECT_TRUE(chosen.empty());
  QTest::keyClick(&tree, Qt::Key_Down);
  ASSERT_EQ(Current(), "A100 : Garden chair");
  QTest::keyClick(&tree, Qt::Key_Return);
  EXPECT_EQ(chosen, (std::vector<std::string>{"A100"}));
  EXPECT_EQ(tree.Model().GetSelectedProduct()->ModelNumber, "A100");
  // Escaping the group by the keys collapses it.
  QTest::keyClick(&tree, Qt::Key_Down);
  // The first Down went to A200, still inside Garden; this one leaves the group, and
  // currentChanged collapses it.
  QTest::keyClick(&tree, Qt::Key_Down);
  EXPECT_EQ(Current(), "Toys");
  EXPECT_FALSE(tree.isExpanded(tree.Items().index(0, 0)));
}

TEST_F(ProductTreeKeys, CollapsingTheFocusedNodesGroupFocusesTheGroup) {
  const QModelIndex toys = tree.Items().index(1, 0);
  tree.expand(toys);
  tree.setCurrentIndex(tree.Items().index(0, 0, toys));
  // A collapse called from code sends the same signal as one by the user, and syncing_ is not set,
  // so OnExpanded moves the focus from the hidden product to Toys.
  tree.collapse(toys);
  EXPECT_EQ(Current(), "Toys");
}

TEST_F(ProductTreeKeys, TypingFindsCollapsedProducts) {
  tree.setCurrentIndex(tree.Items().index(0, 0));
  // The two keys come quickly enough to form the prefix b4, which fits B400 but not B300; case
  // does not matter. Toys is closed at first and must be opened to show the match.
  QTest::keyClicks(&tree, "b4");
  EXPECT_EQ(Current(), "B400 : Toy boat");
  EXPECT_TRUE(tree.isExpanded(tree.Items().index(1, 0)));
}

TEST_F(ProductTreeKeys, ClickingAProductChoosesIt) {
  const QModelIndex garden = tree.Items().index(0, 0);
  tree.expand(garden);
  QApplication::processEvents();  // the view lays out the opened group
  const QRect row = tree.visualRect(tree.Items().index(0, 0, garden));
  // The click goes to the viewport, as visualRect gives its coordinates.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(chosen, (std::vector<std::string>{"A100"}));
  // A200 is the rebuild's selection already: clicking it chooses nothing new.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(tree.Items().index(1, 0, garden)).center());
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(tree.Items().index(1, 0, garden)).center());
  // Once A100 is chosen, the first click on A200 is a new choice. The second repeats it and is not
  // reported, so A200 appears once.
  EXPECT_EQ(chosen, (std::vector<std::string>{"A100", "A200"}));
}

// Answers each question with a fixed value instead of opening a dialog, and keeps the text of what
// was asked.
class AnswerPrompts : public TDialogPrompts {
public:
  explicit AnswerPrompts(int answer) : answer_(answer) {}
  int Message(const TMessageDlgOptions& options) override {
    asked.push_back(options.Msg);
    return answer_;
  }
  std::vector<std::string> asked;

private:
  int answer_;
};

TEST(ProductTreeView, AsksBeforeDeletingSeveralSheetProducts) {
  test::App();
  test::EditionOptions edition(1, 0);
  // Each answer gets a new tree, so the first run cannot change the lists of the second.
  for (const int answer : {static_cast<int>(mrYes), static_cast<int>(mrNo)}) {
    TRVProductTree tree;
    AnswerPrompts prompts(answer);
    tree.SetPrompts(&prompts);
    TRVProductTreeModel& model = tree.Model();
    Fill(model.MasterList, {{"A", "", "a", ""}});
    // A is on both lists, while X<1> and Y are on the sheet only. These two are up for deletion,
    // hence "2 products" in the question.
    Fill(model.SheetList, {{"A", "", "a", ""}, {"X<1>", "", "x", ""}, {"Y", "", "y", ""}});
    int deleted = 0;
    model.OnDeleteProduct = [&](bool, const std::string&, const std::string&) { ++deleted; };
    model.UpdateTree("", "");
    // One question covers both products. The check is fatal because the next lines read the first
    // entry.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_NE(prompts.asked[0].find("2 products"), std::string::npos);
    EXPECT_EQ(prompts.asked[0].find("X<1>"), std::string::npos);  // outside text is escaped
    // Yes calls OnDeleteProduct once for each of the two products; No never calls it.
    EXPECT_EQ(deleted, answer == mrYes ? 2 : 0);
  }
}

}  // namespace
}  // namespace rv
