/*
 * Checks the menu path helpers on a real menu bar: finding an entry by its backslash path,
 * inserting beside or below an entry, and freeing what lies under one. Each test starts with a new
 * bar that holds File with Open and Exit, and an empty Reports. The captions are compared as
 * stored, with their ampersands. QPointers tell whether an object was deleted, as they turn null
 * when it dies.
 */
#include "core/datawidgets/ActionBarUtils.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "core/datawidgets/tests/TestImages.h"

namespace rv {
namespace {

QStringList Captions(QWidget* container) {
  QStringList captions;
  for (QAction* a : container->actions()) captions << a->text();
  return captions;
}

class MenuPaths : public test::AppFixture {
protected:
  void SetUp() override {
    QMenu* file = bar.addMenu("&File");
    open = file->addAction("&Open");
    file->addAction("E&xit");
    reports = bar.addMenu("&Reports");
  }
  QMenuBar bar;
  QAction* open = nullptr;
  QMenu* reports = nullptr;
};

TEST_F(MenuPaths, FindIgnoresCaseAmpersandsAndBlankSegments) {
  EXPECT_EQ(FindActionMenuItem(&bar, "File\\Open"), open);
  EXPECT_EQ(FindActionMenuItem(&bar, "&File\\\\Open"), open);
  EXPECT_EQ(FindActionMenuItem(&bar, "file\\&OPEN"), open);
  EXPECT_EQ(FindActionMenuItem(&bar, "File\\Close"), nullptr);
  // Open has no sub-menu, so a path that goes below it finds nothing.
  EXPECT_EQ(FindActionMenuItem(&bar, "File\\Open\\More"), nullptr);
  // A path of blank segments names no entry and gives null, not the bar.
  EXPECT_EQ(FindActionMenuItem(&bar, "\\ \\"), nullptr);
  EXPECT_EQ(FindActionMenuItem(&bar, "Reports"), reports->menuAction());
}

TEST_F(MenuPaths, InsertAtEachPosition) {
  QMenu* file = FindActionMenuItem(&bar, "File")->menu();
  ASSERT_NE(file, nullptr);
  EXPECT_NE(InsertActionMenuItem(&bar, nullptr, mpBefore, "File\\Open", "New"), nullptr);
  InsertActionMenuItem(&bar, nullptr, mpAfter, "File\\Open", "Save");
  // After the last entry means at the end of the menu.
  InsertActionMenuItem(&bar, nullptr, mpAfter, "File\\Exit", "Last");
  EXPECT_EQ(Captions(file), (QStringList{"New", "&Open", "Save", "E&xit", "Last"}));
  InsertActionMenuItem(&bar, nullptr, mpLastChild, "Reports", "Custom");
  // Custom was added as a plain entry; its first child must give it a menu. One is then put ahead
  // of Two.
  InsertActionMenuItem(&bar, nullptr, mpLastChild, "Reports\\Custom", "Two");
  InsertActionMenuItem(&bar, nullptr, mpFirstChild, "Reports\\Custom", "One");
  EXPECT_EQ(Captions(FindActionMenuItem(&bar, "Reports\\Custom")->menu()), (QStringList{"One", "Two"}));
  // Neither a position of 4 nor an unknown path inserts anything, so Reports still holds Custom
  // alone.
  EXPECT_EQ(InsertActionMenuItem(&bar, nullptr, 4, "Reports", "Bad"), nullptr);
  EXPECT_EQ(InsertActionMenuItem(&bar, nullptr, mpLastChild, "Nowhere", "Lost"), nullptr);
  EXPECT_EQ(Captions(reports), QStringList{"Custom"});
}

TEST_F(MenuPaths, FreeingTakesSharedActionsOutButFreesOnlyTheMenusOwn) {
  QAction shared("Shared");  // also on a toolbar: its owner is elsewhere
  InsertActionMenuItem(&bar, nullptr, mpLastChild, "Reports", "Master Reports");
  QPointer<QAction> sub = InsertActionMenuItem(&bar, nullptr, mpLastChild, "Reports\\Master Reports", "Sub");
  // An action passed in is inserted itself, and the list below shows its own text.
  InsertActionMenuItem(&bar, &shared, mpLastChild, "Reports\\Master Reports", "");
  QPointer<QAction> deep = InsertActionMenuItem(&bar, nullptr, mpLastChild, "Reports\\Master Reports\\Sub", "Deep");
  QAction* item = FindActionMenuItem(&bar, "Reports\\Master Reports");
  QPointer<QMenu> madeByQt = item->menu()->addMenu("By Qt");  // a sub-menu's own entry
  ASSERT_EQ(Captions(item->menu()), (QStringList{"Sub", "Shared", "By Qt"}));
  // Deep lies two levels down, so its null pointer shows that freeing works through the sub-menus.
  // Shared lives on the stack and must only be taken out of the menu, never deleted.
  FreeActionMenuItemActions(item);
  EXPECT_TRUE(item->menu()->actions().isEmpty());
  EXPECT_TRUE(sub.isNull());
  EXPECT_TRUE(deep.isNull());
  EXPECT_TRUE(madeByQt.isNull());
  EXPECT_EQ(shared.text(), "Shared");  // still alive
  EXPECT_EQ(FindActionMenuItem(&bar, "Reports\\Master Reports"), item);  // the entry itself stays
}

}  // namespace
}  // namespace rv
