// The report menus filled from their trees: sub-menus, tags, refilling
// and the three menus as the window shows them.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "client/ReportMenus.h"
#include "client/client_widgets/ReportMenuView.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

// Fills the menus of a real menu bar from report trees built by hand, then triggers entries and
// looks at the tags that reach the callback. One lambda serves all three menus and appends to ran,
// so the order of the calls can be checked as well.
TEST(ReportMenuView, EntriesRunTheirTagsAndRefillingReplacesThem) {
  test::TAppFirst app;
  QMainWindow window;
  QMenu* reports = window.menuBar()->addMenu("&Reports");
  QMenu* master = reports->addMenu("&Master Reports");
  QMenu* retailer = reports->addMenu("&Retailer Reports");
  QMenu* custom = reports->addMenu("&Custom Reports");
  // The title is matched without its shortcut mark, and an unknown title gives null.
  ASSERT_EQ(FindReportHolder(*window.menuBar(), "Retailer Reports"), retailer);
  EXPECT_EQ(FindReportHolder(*window.menuBar(), "Nothing"), nullptr);

  TReportMenu tree;
  tree.AddItem("Costs", "", 0);
  // The part before the backslash names a sub-menu that both entries share, so the top level has
  // two actions and not three. A caption that is not empty replaces the last part.
  tree.AddItem("Lists\\Prices", "Price List", 3);
  tree.AddItem("Lists\\Weights", "", 4);
  std::vector<int> ran;
  const auto run = [&ran](int tag) { ran.push_back(tag); };
  FillReportMenu(*retailer, tree, run);
  FillReportMenu(*retailer, tree, run);  // a second fill does not pile up
  ASSERT_EQ(retailer->actions().size(), 2);
  QMenu* lists = retailer->actions()[1]->menu();
  ASSERT_NE(lists, nullptr);
  ASSERT_EQ(lists->actions().size(), 2);
  EXPECT_EQ(lists->actions()[0]->text(), "Price List");
  lists->actions()[0]->trigger();
  retailer->actions()[0]->trigger();
  // Tags are not positions: Price List comes first in its sub-menu but reports 3.
  EXPECT_EQ(ran, (std::vector<int>{3, 0}));

  TReportMenu masterTree, customTree;
  masterTree.AddItem("Master Costs", "", 0);
  masterTree.AddItem("Master Weights", "", 1);
  customTree.AddItem("New Custom Report", "", -1);
  customTree.AddItem("Q1 Costs & Rates", "", 0);
  FillReportMenu(*master, masterTree, run);
  FillReportMenu(*custom, customTree, run);
  custom->actions()[0]->trigger();
  EXPECT_EQ(ran.back(), -1);
  // Qt reads a single ampersand as a shortcut mark, so the text needs two to show one.
  EXPECT_EQ(custom->actions()[1]->text(), "Q1 Costs && Rates") << "an ampersand stays one";

  for (auto [menu, name] : {std::pair{master, "report_menu_master"}, std::pair{retailer, "report_menu_retailer"},
                            std::pair{custom, "report_menu_custom"}}) {
    menu->adjustSize();
    menu->ensurePolished();
    test::SaveScreenshot(*menu, name);
  }
}

}  // namespace
}  // namespace rv
