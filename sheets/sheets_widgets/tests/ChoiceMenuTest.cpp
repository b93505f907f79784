/*
 * Tests of edits that offer their choices in a popup menu, driven by real clicks and keys. A test
 * takes a model from the fixture, puts a view on it and opens the menu by a click or a key. It
 * then clicks along a path of captions and compares the stored value, the shown text and whether a
 * menu is still open. Unit edits are also tried with keys that pick a value without the menu, and
 * a product edit with a list that grows at each opening.
 */
#include "sheets/sheets_widgets/ChoiceMenuView.h"

#include <QAction>
#include <QMenu>
#include <functional>
#include <string>
#include <vector>

#include "sheets/controls/RVPopupListEdits.h"
#include "sheets/sheets_widgets/PopupMenuView.h"
#include "sheets/sheets_widgets/tests/PopupFixture.h"

namespace rv {
namespace {

// A line is a caption and its value, split at the equals sign; without one, as in "A&B", the
// caption is also the value. The lines between the two SUBMENU marks go into a submenu under the
// line before them, here "Colours".
const std::vector<std::string> kSizes = {"Small=S",  "Large & Tall=LT", "A&B",       "Colours",
                                         "SUBMENU_START", "Red=R", "Blue=B", "SUBMENU_END",
                                         "<Clear>", "<Type Custom Value>"};

// Searches one level only, so an item of a submenu has to be looked up in that submenu. The
// caption goes through MenuCaption first, because the action's text has its "&" doubled: "A&B" is
// found as "A&&B".
QAction* ActionCaptioned(QMenu& menu, const std::string& caption) {
  for (QAction* action : menu.actions())
    if (action->text() == MenuCaption(caption)) return action;
  return nullptr;
}

// Clicks through the menu: each caption but the last opens a submenu.
void ChooseIn(QMenu* menu, const std::vector<std::string>& path) {
  // For {"Colours", "Blue"} the first pass opens the submenu and the second clicks in it. After an
  // item without a submenu the menu is null, so a further caption fails the check below. A failed
  // ASSERT leaves this function only, and the calling test goes on.
  for (std::size_t i = 0; i < path.size(); ++i) {
    ASSERT_NE(menu, nullptr);
    QAction* action = ActionCaptioned(*menu, path[i]);
    ASSERT_NE(action, nullptr) << path[i];
    // A chosen action's menu closes and goes.
    QMenu* sub = action->menu();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QApplication::processEvents();
    if (sub) {
      // A submenu may open with a delay, so the next click has to wait until it is on screen.
      EXPECT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, 2000));
    }
    menu = sub;
  }
}

class ChoiceMenuTest : public test::TPopupTest {
protected:
  TRvcPopupListEdit& SizeEdit(bool fullText, const std::string& value) {
    auto& model = Model<TRvcPopupListEdit>();
    model.ShowFullText = fullText;
    model.SetOptionList(kSizes);
    test::SetValues(model.RVLink(), value, "", "");
    return model;
  }

  // Returns null when the click opened no menu, which the callers have to check.
  static QMenu* OpenedMenu(TRvcEditView& view) {
    ClickIn(view);
    return view.Popups().OpenMenu();
  }
};

struct TChoiceCase {
  const char* Name;
  bool FullText;
  std::vector<std::string> Path;
  std::string Stored, Shown;
};

TEST_F(ChoiceMenuTest, AChosenActionStoresItsValueAndShowsItsText) {
  const TChoiceCase cases[] = {
      {"a value", false, {"Small"}, "S", "S"},
      {"the caption for the value", true, {"Small"}, "S", "Small"},
      {"a caption holding &", true, {"Large & Tall"}, "LT", "Large & Tall"},
      {"a line without a value", false, {"A&B"}, "A&B", "A&B"},
      {"an item of a submenu", false, {"Colours", "Blue"}, "B", "B"},
      {"the clearing entry", true, {"<Clear>"}, "", ""},
      {"the custom-value entry", false, {"<Type Custom Value>"}, "", ""},
  };
  for (const TChoiceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starts at "R", which none of the cases stores, so an edit that ignored the choice would fail
    // every one of them.
    TRvcPopupListEdit& model = SizeEdit(c.FullText, "R");
    TRvcEditView& view = View(model);
    QMenu* menu = OpenedMenu(view);
    ASSERT_NE(menu, nullptr);
    ChooseIn(menu, c.Path);
    // The choice must have closed the whole menu, the parent of a submenu included.
    EXPECT_EQ(view.Popups().OpenMenu(), nullptr);
    EXPECT_EQ(model.RVLink().GetDataString(), c.Stored);
    EXPECT_EQ(view.toPlainText().toStdString(), c.Shown);
    view.hide();
  }
}

TEST_F(ChoiceMenuTest, MenuShowsTheModelsCaptionsVerbatimAndNested) {
  TRvcPopupListEdit& model = SizeEdit(false, "S");
  TRvcEditView& view = View(model);
  QMenu* menu = OpenedMenu(view);
  ASSERT_NE(menu, nullptr);
  QStringList shown;
  for (QAction* action : menu->actions()) shown << action->text();
  // "&" is doubled so that it shows and marks no key.
  EXPECT_EQ(shown, QStringList({"Small", "Large && Tall", "A&&B", "Colours", "<Clear>", "<Type Custom Value>"}));
  QAction* colours = ActionCaptioned(*menu, "Colours");
  ASSERT_NE(colours, nullptr);
  ASSERT_NE(colours->menu(), nullptr);
  EXPECT_EQ(colours->menu()->actions().size(), 2);
}

TEST_F(ChoiceMenuTest, ASubmenuCaptionChoosesNothing) {
  TRvcPopupListEdit& model = SizeEdit(false, "S");
  TRvcEditView& view = View(model);
  ChooseIn(OpenedMenu(view), {"Colours"});
  EXPECT_EQ(model.RVLink().GetDataString(), "S");
  EXPECT_TRUE(fx_.Committed.empty());
  // Clicking the caption opens its submenu and leaves the first menu up, with nothing committed.
  EXPECT_NE(view.Popups().OpenMenu(), nullptr);
}

// A value no longer among the options shows pink until the user chooses.
TEST_F(ChoiceMenuTest, AFlaggedValueShowsPinkUntilAChoice) {
  TRvcPopupListEdit& model = SizeEdit(false, "Gone");
  TRvcEditView& view = View(model);
  EXPECT_EQ(view.palette().color(QPalette::Base), test::Bgr(kStatePink));
  ChooseIn(OpenedMenu(view), {"Small"});
  EXPECT_EQ(model.RVLink().GetDataString(), "S");
  EXPECT_NE(view.palette().color(QPalette::Base), test::Bgr(kStatePink));
}

struct TQuickKeyCase {
  const char* Name;
  // Called inside the loop, so that a case gets its edit from the fixture only when its turn
  // comes.
  std::function<TRvcPopupListEdit&()> Make;
  char Key;
  std::string Stored;  // '' when the key opens the menu
};

TEST_F(ChoiceMenuTest, UnitEditsTakeQuickKeysAndOpenTheMenuForOthers) {
  // The return type has to be spelled out. A deduced one would drop the reference and yield a copy
  // of the edit instead of the fixture's own.
  auto length = [this]() -> TRvcPopupListEdit& { return Model<TRvcUOMEdit>(); };
  auto weight = [this]() -> TRvcPopupListEdit& { return Model<TRvcWeightUOMEdit>(); };
  auto cube = [this]() -> TRvcPopupListEdit& { return Model<TRvcCubeUOMEdit>(); };
  const TQuickKeyCase cases[] = {
      {"length, feet", length, 'F', "ft"},     {"length, metres", length, 'm', "m"},
      {"length, no unit", length, 'x', ""},    {"weight, kilograms", weight, 'k', "kg"},
      {"weight, no unit", weight, 'i', ""},    // the first letter of the value counts
      {"cube, by the second letter", cube, 'c', "ccm"}, {"cube, yards", cube, 'y', "cyd"},
      {"cube, no unit", cube, 'q', ""},
  };
  for (const TQuickKeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRvcPopupListEdit& model = c.Make();
    // These edits are given no value here, so whatever they start with is noted and must survive a
    // key that only opens the menu.
    const std::string before = model.RVLink().GetDataString();
    TRvcEditView& view = View(model);
    Focus(view);
    QTest::keyClick(&view, c.Key);
    QApplication::processEvents();
    QMenu* menu = view.Popups().OpenMenu();
    if (c.Stored.empty()) {
      EXPECT_NE(menu, nullptr);
      EXPECT_EQ(model.RVLink().GetDataString(), before);
      // A menu left open would still be up when the next case looks for its own.
      if (menu) menu->close();
    } else {
      EXPECT_EQ(menu, nullptr);
      EXPECT_EQ(model.RVLink().GetDataString(), c.Stored);
      EXPECT_EQ(view.toPlainText().toStdString(), c.Stored);
    }
    view.hide();
  }
}

// The product list is asked for before every opening, and the menu shows
// what it gave.
TEST_F(ChoiceMenuTest, AProductEditRefreshesItsListBeforeEachOpening) {
  auto& model = Model<TrvcProductPopupListEdit>();
  int asked = 0;
  model.OnNeedProductList = [&asked](TrvcProductPopupListEdit* edit) {
    ++asked;
    std::vector<std::string> products;
    // The list is as long as the count of requests: one product at the first opening, two at the
    // second. A menu built from the earlier list would therefore be one entry short.
    for (int i = 1; i <= asked; ++i) products.push_back("Product " + std::to_string(i));
    edit->SetOptionList(products);
  };
  TRvcEditView& view = View(model);
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    QMenu* menu = OpenedMenu(view);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(asked, opening);
    EXPECT_EQ(menu->actions().size(), opening);
    EXPECT_NE(ActionCaptioned(*menu, "Product " + std::to_string(opening)), nullptr);
    // Closed before the next pass, so that the menu found there comes from a new opening.
    menu->close();
    QApplication::processEvents();
  }
}

}  // namespace
}  // namespace rv
