// The main window's action map offscreen: separators decided over a real
// menu, the toolbar on wide and narrow screens, groups hiding their menu
// entries, the Debug menu, custom sheets in both places, and every
// shortcut reaching its command.
#include <gtest/gtest.h>

#include <QApplication>
#include "core/datawidgets/TreeCombo.h"
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>

#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "core/datawidgets/ToolButton.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/QtText.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/Screenshot.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using A = TClientAction;

// Builds a complete main window for each test, so a command hidden, checked or bound in one test
// does not carry over to the next.
class ClientActionMapTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(temp_ / "root/Admin");
    // The root folder lies in the test's temporary folder, so that what the session and window
    // write under it stays apart from a real install.
    prefs_.Dirs.SetRootDir(temp_ / "root");
    session_ = std::make_unique<TClientSession>(prefs_);
    // The window is given the session and the prompts, so both must exist first.
    window_ = std::make_unique<TClientMainWindow>(*session_, prompts_);
  }
  TClientActionMap& Map() { return window_->Actions(); }
  // Captions are compared with their & signs, as in "&Edit". The result is null when no top menu
  // has that caption.
  QMenu* TopMenu(const char* caption) {
    for (QAction* top : window_->menuBar()->actions())
      if (top->text() == caption) return top->menu();
    return nullptr;
  }
  // The caption is a copy, so removing the & signs leaves the menu as it was. It turns "&Edit"
  // into "Edit" for a file name.
  static std::string WithoutMnemonic(QString caption) { return FromQString(caption.remove('&')); }
  // The visible entries of a menu, separators as "-".
  static QStringList Shown(QMenu* menu) {
    QStringList shown;
    for (QAction* entry : menu->actions())
      if (entry->isVisible()) shown << (entry->isSeparator() ? QString("-") : entry->text());
    return shown;
  }

  // The order of these members matters. They are destroyed from the bottom up, so the window goes
  // before the session and prompts it was given, and the application object goes last.
  test::TAppFirst app_;
  test::TempFolder temp_{"rv_clientactions_"};
  TRVPrefs prefs_;
  TDialogPrompts prompts_;
  std::unique_ptr<TClientSession> session_;
  std::unique_ptr<TClientMainWindow> window_;
};

TEST_F(ClientActionMapTest, UpdateSeparatorsDecidesOverAMenu) {
  QMenu* menu = window_->menuBar()->addMenu("Probe");
  // By default Qt leaves out leading, trailing and doubled separators by itself when it lays out a
  // menu. With that off, UpdateSeparators alone decides what is seen.
  menu->setSeparatorsCollapsible(false);
  QAction* a = menu->addAction("A");
  menu->addSeparator();
  QAction* b = menu->addAction("B");
  menu->addSeparator();
  QAction* c = menu->addAction("C");
  // Hiding the middle entry brings two separators together and one must go; hiding the last or the
  // first leaves one at the edge, which must go too. A null Hidden hides nothing.
  struct TCase {
    QAction* Hidden;
    QStringList Shown;
  } cases[] = {
      {nullptr, {"A", "-", "B", "-", "C"}},
      {b, {"A", "-", "C"}},
      {c, {"A", "-", "B"}},
      {a, {"B", "-", "C"}},
  };
  for (const TCase& k : cases) {
    // All three entries are set anew for each case, so none inherits what the case before it had
    // hidden.
    for (QAction* entry : {a, b, c}) entry->setVisible(entry != k.Hidden);
    Map().UpdateSeparators();
    EXPECT_EQ(Shown(menu), k.Shown);
  }
}

TEST_F(ClientActionMapTest, TheToolbarFollowsTheScreenWidth) {
  window_->resize(800, 300);
  window_->show();
  // The switch lies at 800: 799 gets the narrow layout, while 800 and 1280 share the same
  // positions. The numbers are pixels from the left, apart from the two widths.
  struct TCase {
    int Width;
    int Calculator, Find, ProductLeft, ProductWidth;
  } cases[] = {{800, 647, 786, 380, 400}, {799, 487, 588, 308, 275}, {1280, 647, 786, 380, 400}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Width);
    // The screen's width is handed in, not read from the real screen, so one machine can test all
    // three layouts.
    Map().Groups().ArrangeToolbar(c.Width, 600);
    EXPECT_EQ(Map().ToolButton("RVToolBtnCalculator")->x(), c.Calculator);
    EXPECT_EQ(Map().ToolButton("RVToolBtnSetStatus")->x(), 1);
    EXPECT_EQ(Map().ToolButton("RVToolBtnFind")->x(), c.Find);
    EXPECT_EQ(Map().ProductCombo()->geometry().left(), c.ProductLeft);
    EXPECT_EQ(Map().ProductCombo()->width(), c.ProductWidth);
    // The 1280 case checks positions only. For the others the window takes the tested width and
    // handles its pending events before the picture is saved.
    if (c.Width <= 800) {
      window_->resize(c.Width, 300);
      QApplication::processEvents();
      test::SaveScreenshot(*window_, "client_main_window_toolbar_" + std::to_string(c.Width));
    }
  }
  EXPECT_EQ(Map().ToolButton("RVToolBtnCalculator")->toolTip(), "Profit Calculator");
  // Button and menu must share one action object, so that enabling, hiding or binding the command
  // acts on both.
  EXPECT_EQ(Map().ToolButton("RVToolBtnCalculator")->Action(), Map().Action(A::ProfitCalculator));
}

TEST_F(ClientActionMapTest, TheMenusShowTheirEntriesAndGroupsHideThem) {
  // Each top menu and a sub-menu, for a person to look at.
  for (QAction* top : window_->menuBar()->actions()) {
    QMenu* menu = top->menu();
    // popup() returns at once, where exec() would wait for a choice. The menu is then drawn by
    // processEvents and hidden before the next one opens.
    menu->popup({0, 0});
    QApplication::processEvents();
    test::SaveScreenshot(*menu, "client_menu_" + WithoutMnemonic(top->text()));
    menu->hide();
  }
  for (const char* name : {"PopupProductOptions", "PopupRetailerOptions", "PopupProductStatus"}) {
    QMenu* popup = Map().Popup(name);
    popup->popup({0, 0});
    QApplication::processEvents();
    test::SaveScreenshot(*popup, std::string("client_") + name);
    popup->hide();
  }
  QMenu* edit = TopMenu("&Edit");
  ASSERT_TRUE(edit);
  EXPECT_EQ(Shown(edit), (QStringList{"Create &New Product", "D&uplicate Product", "&Delete Products", "-",
                                      "&Find a Product", "Find &a Retailer", "F&ind Assortments", "&Product Batch"}));
  // The group's name reaches both commands in one call. With them hidden, Delete Products becomes
  // the first entry shown.
  Map().Groups().SetGroupVisible("master", false);
  EXPECT_FALSE(Map().Action(A::CreateNewProduct)->isVisible());
  EXPECT_FALSE(Map().Action(A::DuplicateProduct)->isVisible());
  EXPECT_EQ(Shown(edit).first(), "&Delete Products");

  // Hidden from the start; the radio groups check one each.
  EXPECT_FALSE(Map().Action(A::ViewLastSheet10)->isVisible());
  EXPECT_TRUE(Map().Action(A::ProductSortModel)->isChecked());
  // Choosing the date order must uncheck the model order, as the two belong to one radio group.
  // The grouping commands form another, so ProductGroupNone stays checked.
  Map().Action(A::ProductSortDate)->trigger();
  EXPECT_FALSE(Map().Action(A::ProductSortModel)->isChecked());
  EXPECT_TRUE(Map().Action(A::ProductGroupNone)->isChecked());
  EXPECT_TRUE(Map().Action(A::DebugLogProcesses)->isChecked());
  EXPECT_EQ(Shown(TopMenu("&View")).last(), "Zoom In") << "no separator before the hidden recent sheets";

}

TEST_F(ClientActionMapTest, TheDebugMenuShowsOnlyInDebugMode) {
  // This is the entry in the menu bar that opens the menu; its visibility decides whether the user
  // sees the menu at all.
  QAction* debug = TopMenu("&Debug")->menuAction();
  EXPECT_FALSE(debug->isVisible());
  EXPECT_FALSE(Map().Action(A::DebugLogProcesses)->isEnabled());
  EXPECT_TRUE(Map().Action(A::ViewDebugger)->isEnabled()) << "its handler checks the mode itself";
  Map().SetDebugMode(true);
  EXPECT_TRUE(debug->isVisible());
  EXPECT_TRUE(Map().Action(A::DebugLogProcesses)->isEnabled());
  EXPECT_TRUE(Map().Action(A::DebugRecalc)->isVisible());
  // Debug mode does not show everything: this command stays hidden even while the mode is on.
  EXPECT_FALSE(Map().Action(A::Test)->isVisible());
  Map().SetDebugMode(false);
  EXPECT_FALSE(debug->isVisible());
}

TEST_F(ClientActionMapTest, CustomSheetsLeaveBothPlacesTogether) {
  QMenu* retailer = Map().Popup("PopupRetailerOptions");
  ASSERT_TRUE(retailer);
  // One group name governs the entry in the retailer popup and the one under Tools. The group is
  // enabled and shown first, so that the test does not depend on its starting state.
  Map().Groups().SetGroupEnabled("CustomSheets", true);
  Map().Groups().SetGroupVisible("CustomSheets", true);
  EXPECT_EQ(Shown(retailer), (QStringList{"Set &Retailers Displayed", "-", "&Custom Quote Sheets"}));
  EXPECT_TRUE(Shown(TopMenu("&Tools")).contains("&Custom Quote Sheets"));
  Map().Groups().SetGroupVisible("CustomSheets", false);
  // The separator goes with the entry, since nothing would follow it.
  EXPECT_EQ(Shown(retailer), QStringList{"Set &Retailers Displayed"});
  EXPECT_FALSE(Shown(TopMenu("&Tools")).contains("&Custom Quote Sheets"));
}

TEST_F(ClientActionMapTest, EveryShortcutReachesItsCommand) {
  struct TCase {
    A Action;
    QKeyCombination Keys;
  } cases[] = {
      {A::ExportQuotes, Qt::CTRL | Qt::Key_E},          {A::PrintQuotes, Qt::CTRL | Qt::Key_P},
      {A::Preferences, QKeyCombination(Qt::Key_F12)},    {A::DebugOpenSheet, Qt::CTRL | Qt::Key_O},
      {A::BatchLoad, Qt::CTRL | Qt::Key_L},             {A::CreateMultipleFromBatch, QKeyCombination(Qt::Key_F10)},
      {A::Help, QKeyCombination(Qt::Key_F1)},            {A::DebugShowFormats, QKeyCombination(Qt::Key_F7)},
      {A::DebugRecalc, QKeyCombination(Qt::Key_F6)},     {A::ViewDebugger, Qt::CTRL | Qt::ALT | Qt::Key_U},
      {A::RefreshSheet, QKeyCombination(Qt::Key_F5)},    {A::DebugFillData, Qt::CTRL | Qt::ALT | Qt::Key_F},
      {A::SheetNameToClipboard, Qt::CTRL | Qt::ALT | Qt::Key_C},
      {A::DebugMode, Qt::CTRL | Qt::ALT | Qt::Key_D},    {A::RefreshReports, Qt::CTRL | Qt::ALT | Qt::Key_R},
  };
  std::vector<A> reached;
  // The action is copied into each handler because the handler runs long after the loop variable
  // is gone. All handlers append to one list, which therefore also records the order of the calls.
  for (const TCase& c : cases) Map().Bind(c.Action, [&reached, a = c.Action] { reached.push_back(a); });
  window_->show();
  window_->activateWindow();
  // Qt delivers shortcuts only in the active window, so key clicks sent earlier could go
  // unanswered.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));

  // As the window starts: the Debug menu hidden, its always-enabled
  // commands and the shortcut-only ones still answer.
  for (A a : {A::ViewDebugger, A::RefreshSheet, A::DebugMode, A::RefreshReports, A::DebugOpenSheet}) {
    // The keys are looked up in the table above, so that each shortcut is written down just once.
    for (const TCase& c : cases)
      if (c.Action == a) QTest::keyClick(window_.get(), c.Keys.key(), c.Keys.keyboardModifiers());
  }
  EXPECT_EQ(reached, (std::vector<A>{A::ViewDebugger, A::RefreshSheet, A::DebugMode, A::RefreshReports,
                                     A::DebugOpenSheet}));

  // With every command enabled and shown, each key reaches its own.
  Map().SetDebugMode(true);
  // A disabled action does not answer its shortcut, and debug mode alone need not enable every
  // command of the table.
  for (const TCase& c : cases) {
    Map().SetActionEnabled(c.Action, true);
    Map().SetActionVisible(c.Action, true);
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(ClientActionObjectName(c.Action));
    // Emptied before each key, so the check demands exactly one call. If two commands shared a
    // shortcut, Qt would find it ambiguous and trigger neither, leaving the list empty.
    reached.clear();
    QTest::keyClick(window_.get(), c.Keys.key(), c.Keys.keyboardModifiers());
    EXPECT_EQ(reached, std::vector<A>{c.Action});
  }
}

TEST_F(ClientActionMapTest, AViewLastSheetCommandTellsItsTag) {
  std::vector<int> tags;
  Map().BindViewLastSheet([&tags](int tag) { tags.push_back(tag); });
  // trigger() does nothing on a disabled action, so the group is enabled first.
  Map().Groups().SetGroupEnabled("ViewLastSheets", true);
  Map().Action(A::ViewLastSheet1)->trigger();
  Map().Action(A::ViewLastSheet10)->trigger();
  // One handler serves all these commands, and the tag tells which was chosen: the number in the
  // command's name, here 1 and 10.
  EXPECT_EQ(tags, (std::vector<int>{1, 10}));
}

}  // namespace
}  // namespace rv
