/*
 * Drives the combos, their trees and the tool button with simulated mouse and keys, and reads the
 * results from the models, the combo's look and the recorded callbacks. A click on a product combo
 * asks for the items, then drops the tree down if there are any; a leaf chosen there closes it and
 * changes the box. The retailer combo is tested for its events and for letting go of a tree that
 * outlives it. The button's images and colours are checked as plain functions first, then its hot
 * area in a window.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "core/datawidgets/ToolButton.h"
#include "core/datawidgets/TreeCombo.h"
#include "core/datawidgets/tests/TestImages.h"
#include "core/treemodel/tests/TreeFixtures.h"

namespace rv {
namespace {

using test::Fill;

// A window with a combo at the top and its tree, a sibling, dropping below.
class ProductComboWindow : public test::AppFixture {
protected:
  void SetUp() override {
    window.resize(320, 300);
    combo = new TRVProductCombo(&window);
    combo->move(10, 10);
    combo->SetImageList({test::Swatch(Qt::gray, 19), test::Swatch(Qt::blue, 19)});
    // The tree's parent is the window and not the combo, so both have their geometry in the same
    // coordinates and can be compared directly.
    tree = new TRVProductTree(&window);
    tree->hide();
    combo->SetRVProductTree(tree);
    // Runs when a click is about to drop the tree down and fills the list from products, so a test
    // sets products before it clicks. asked counts the requests.
    combo->OnGetItems = [this] {
      ++asked;
      Fill(tree->Model().MasterList, products);
      tree->Model().UpdateTree("", "");
    };
    combo->OnSelectProduct = [this](std::shared_ptr<TRVProduct> p, bool) { chosen.push_back(p ? p->ModelNumber : "nil"); };
    tree->Model().IsMasterTree = true;
    tree->Model().SetShowInactiveProducts(true);
    tree->Model().Arrangement = TRVProductSortOptions::Of({psSortModel});
    window.show();
    // The checks for focus and visibility need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QWidget window;
  TRVProductCombo* combo = nullptr;
  TRVProductTree* tree = nullptr;
  std::vector<test::P> products;
  std::vector<std::string> chosen;
  int asked = 0;
};

TEST_F(ProductComboWindow, NoProductsNothingDropsDown) {
  QTest::mouseClick(combo, Qt::LeftButton);
  // The items were asked for, yet an empty result leaves the tree hidden and DroppedDown unset.
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(tree->isVisible());
  EXPECT_FALSE(tree->Model().DroppedDown);
}

TEST_F(ProductComboWindow, DropsBelowAndShowsTheChoice) {
  products = {{"M1", "", "Lamp & shade", ""}, {"M2", "X", "Chair", "", 2}};
  QTest::mouseClick(combo, Qt::LeftButton);
  ASSERT_TRUE(tree->isVisible());
  EXPECT_TRUE(tree->Model().DroppedDown);
  // The combo sits at (10, 10), so the tree starts at the same left edge, one combo height lower.
  EXPECT_EQ(tree->geometry().topLeft(), QPoint(10, 10 + combo->height()));
  EXPECT_EQ(tree->width(), combo->width());
  EXPECT_EQ(tree->height(), 65);  // round((2 + 2) * 16.3)
  EXPECT_TRUE(tree->hasFocus());
  test::SaveScreenshot(window, "product-combo-dropped");

  // Nothing chosen yet: the focus starts on the first row.
  QTest::keyClick(tree, Qt::Key_Down);
  // Down has moved from M1 to M2. The tree acts when the key comes up, and keyClick sends both the
  // press and the release.
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_FALSE(tree->isVisible());  // a leaf chosen closes the drop-down
  EXPECT_FALSE(tree->Model().DroppedDown);
  EXPECT_EQ(chosen, (std::vector<std::string>{"M2"}));
  EXPECT_EQ(combo->Look().Caption, "  M2 (X) : Chair");
  EXPECT_TRUE(combo->Look().StrikeOut);  // inactive
  test::SaveScreenshot(*combo, "product-combo-inactive");

  // Down again and a click on the box closes it without choosing.
  QTest::mouseClick(combo, Qt::LeftButton);
  ASSERT_TRUE(tree->isVisible());
  EXPECT_EQ(tree->TreeModel().GetNodeText(tree->NodeAt(tree->currentIndex())), "M2 (X) : Chair");
  QTest::mouseClick(combo, Qt::LeftButton);
  EXPECT_FALSE(tree->isVisible());
  // A choice made in code while the tree is closed reaches the box as well.
  tree->Model().SelectProduct("M1", "", false);
  tree->Model().DoSelectProduct(false);
  // The single ampersand of the name is doubled in the caption, the form in which Qt's mnemonic
  // text shows one.
  EXPECT_EQ(combo->Look().Caption, "  M1 : Lamp && shade");
  EXPECT_FALSE(combo->Look().StrikeOut);
  test::SaveScreenshot(*combo, "product-combo");
}

TEST(RetailerCombo, BindsItsTreeAndLetsGoOfIt) {
  test::App();
  QWidget window;
  auto* tree = new TRVRetailerTree(&window);
  std::vector<std::string> events;
  {
    // The combo dies at the end of this block, while the window keeps the tree alive.
    TRVRetailerCombo combo(&window);
    combo.SetRVRetailerTree(tree);
    EXPECT_TRUE(tree->Model().IsDropDown);
    EXPECT_EQ(tree->Model().DisplayCount, 15);
    combo.OnSelectRetailer = [&](TRVQuoteInfo* s) { events.push_back("select " + s->FileName); };
    // The last quote can be null, as the first Rebuild shows, so this callback tests its argument.
    combo.OnSetLastQuote = [&](TRVQuoteInfo* s) { events.push_back("last " + (s ? s->FileName : "nil")); };
    test::AddSheet(tree->Model().QuoteInfoList, "Master", "", "master");
    test::AddSheet(tree->Model().QuoteInfoList, "Smith & Sons", "garden", "smith");
    tree->Model().Rebuild();
    // Rebuild chooses the first sheet by itself. For the master a null last quote is reported
    // before the selection; for smith below the selection comes first and the sheet itself follows
    // as last quote.
    EXPECT_EQ(events, (std::vector<std::string>{"last nil", "select master"}));
    events.clear();
    tree->Model().SetFilterText("smith");  // the master stays chosen: no events
    EXPECT_TRUE(events.empty());
    tree->Model().SelectSheet("smith");  // the choice clears the filter again and stays
    // The box shows the retailer in capitals with its ampersand doubled, and the sheet's name with
    // a capital first letter.
    EXPECT_EQ(combo.Look().Caption, "  SMITH && SONS :  Garden");
    EXPECT_EQ(tree->Model().FilterText(), "");
    EXPECT_EQ(tree->Model().SelectedSheet()->FileName, "smith");
    EXPECT_EQ(events, (std::vector<std::string>{"select smith", "last smith"}));
    combo.resize(270, 21);
    test::SaveScreenshot(combo, "retailer-combo");
  }
  // The combo is gone; the tree works on without it.
  EXPECT_FALSE(tree->Model().OnSelectRetailer);
  // A callback left on the tree would run on the destroyed combo here, so the combo must clear its
  // own when it goes.
  tree->Model().Rebuild();
}

// ---- Tool button ------------------------------------------------------------

TEST(ToolButtonLogic, ImagesAndTextColours) {
  // The five flags of a state stand for hot tracking, executing, enabled, hot and pressed, in that
  // order. With 4 as the first image, 4 is normal, 5 hot, 6 pressed or executing and 7 disabled.
  // The colours are in blue-green-red order, so 0xFF0000 is blue.
  struct Case {
    TRVToolButtonState state;
    int image;
    std::uint32_t color;  // with a blue font
  };
  const Case cases[] = {
      {{true, false, true, false, false}, 4, 0x000000},  // normal: black text under hot tracking
      {{true, false, true, true, false}, 5, 0xFF0000},   // hot: the font colour
      {{true, false, true, true, true}, 6, 0x800000},    // pressed over it: navy
      {{true, false, true, false, true}, 4, 0x000000},   // pressed, mouse away
      {{true, true, true, false, false}, 6, 0x800000},   // executing
      {{true, false, false, true, true}, 7, 0xC0C0C0},   // disabled
      {{false, false, true, false, false}, 4, 0xFF0000}, // no hot tracking: the font colour
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToolButtonImageIndex(4, c.state), c.image);
    EXPECT_EQ(ToolButtonTextColor(0xFF0000, c.state), c.color);
  }
  // Each channel darkens on its own: FF gives 80, 80 gives 40, and 12, 34 and 56 all give 0.
  EXPECT_EQ(DarkerShade(0x0000FF), 0x000080u);
  EXPECT_EQ(DarkerShade(0x008000), 0x004000u);
  EXPECT_EQ(DarkerShade(0x123456), 0x000000u);
}

TEST(ToolButton, LitOnlyOverImageAndText) {
  test::App();
  QWidget window;
  window.resize(200, 60);
  TRVToolButton button(&window);
  button.resize(160, 36);
  // Four images make one set from index 0 on: normal, hot, pressed and disabled.
  button.SetImageList({test::Swatch(Qt::gray, 24), test::Swatch(Qt::yellow, 24), test::Swatch(Qt::darkYellow, 24),
                       test::Swatch(Qt::lightGray, 24)});
  button.SetImageIndex(0);
  QAction action("Go");
  int triggered = 0;
  QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
  button.SetAction(&action);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Without a text the whole button is active.
  QTest::mouseMove(&button, QPoint(150, 18));
  EXPECT_TRUE(button.Hot());
  button.SetText("Print");
  // With a text, the active part ends at the text width plus the 24 pixel image plus 10. A point 5
  // pixels further right is no longer hot, though x = 150 was while the button had no text.
  const int right = ToolButtonActiveRight(button.Metrics());
  EXPECT_EQ(right, button.Metrics().TextWidth + 24 + 10);
  QTest::mouseMove(&button, QPoint(right + 5, 18));
  EXPECT_FALSE(button.Hot());
  QTest::mouseMove(&button, QPoint(5, 18));
  EXPECT_TRUE(button.Hot());
  test::SaveScreenshot(button, "tool-button-hot");
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 18));
  EXPECT_EQ(triggered, 1);
  EXPECT_FALSE(button.Pressed());
  action.setEnabled(false);
  // The button follows its action's enabled state, so the next click leaves the count at 1.
  EXPECT_FALSE(button.isEnabled());
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 18));
  EXPECT_EQ(triggered, 1);
  test::SaveScreenshot(button, "tool-button-disabled");
}

}  // namespace
}  // namespace rv
