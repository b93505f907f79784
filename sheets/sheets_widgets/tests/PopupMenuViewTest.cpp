/*
 * Checks a QMenu filled from a pop-up menu model, first as text and then as a user meets it over a
 * live edit view. Two tests build the model from a scene, fill a menu with FillPopupMenu and
 * compare captions and commands without opening it. The other two right-click a view, and their
 * checks after the click need the menu work done by then, so it is queued through WhileMenuOpen
 * first.
 */
#include "sheets/sheets_widgets/PopupMenuView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include "core/widgets/QtText.h"
#include "sheets/controls/tests/PopupMenuCases.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "sheets/sheets_widgets/RvcEditView.h"
#include "sheets/sheets_widgets/tests/SheetViewFixture.h"

namespace rv {
namespace {

// Writes one line per visible action, indented two spaces per level, with a submenu's lines right
// below its own. Doubled ampersands are undone, so a disabled "Salt && Pepper" at depth 1 gives "
// Salt & Pepper (off)".
void RenderActions(const QMenu& menu, int depth, std::string& out) {
  for (const QAction* action : menu.actions()) {
    if (!action->isVisible()) continue;
    QString caption = action->isSeparator() ? QStringLiteral("-") : action->text();
    caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + FromQString(caption) +
           (action->isEnabled() ? "" : " (off)") + "\n";
    if (action->menu()) RenderActions(*action->menu(), depth + 1, out);
  }
}

std::string Render(const QMenu& menu) {
  std::string out;
  RenderActions(menu, 0, out);
  return out;
}

// Runs while the menu is open: the function gets the menu shown.
void WhileMenuOpen(std::function<void(QMenu&)> f) {
  // The zero timer fires once events are next processed, so this must be called before the click
  // that opens the menu. The function is copied into the lambda because the caller's argument is
  // gone by then.
  QTimer::singleShot(0, [f] {
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // A failure here leaves only the lambda; the test itself goes on to its later checks.
    ASSERT_NE(menu, nullptr) << "no menu opened";
    f(*menu);
  });
}

class PopupMenuViewTest : public ::testing::Test {
protected:
  test::TSheetAppFirst app_;
};

TEST_F(PopupMenuViewTest, TheQMenuShowsEveryCaseAsTheModelBuildsIt) {
  for (const test::TMenuCase& c : test::MenuCases()) {
    test::TMenuScene scene;
    c.Setup(scene);
    TRVPopupMenu model;
    scene.Build(model);
    QMenu menu;
    FillPopupMenu(menu, model.Items());
    EXPECT_EQ(Render(menu), c.Expected) << c.Name;
  }
}

TEST_F(PopupMenuViewTest, AmpersandsAreShownNotTakenAsMnemonics) {
  test::TMenuScene scene;
  test::SetValues(scene.MakeEdit().RVLink(), "Salt", "Salt & Pepper", "");
  TRVPopupMenu model;
  scene.Build(model);
  QMenu menu;
  FillPopupMenu(menu, model.Items());
  const QAction* master = menu.findChild<QAction*>("puiUpdateFromMaster");
  ASSERT_NE(master, nullptr);
  // Qt draws "&&" as one ampersand, while a single one would underline the next character as a
  // shortcut.
  EXPECT_EQ(master->text(), "Use Master Value \"Salt && Pepper\"");
  EXPECT_EQ(PopupCommandOf(master), TRVPopupCommand::UseMaster);
  EXPECT_EQ(PopupCommandOf(menu.findChild<QMenu*>("puiEditOptions")->menuAction()), TRVPopupCommand::None);
}

TEST_F(PopupMenuViewTest, RightPressFocusesOpensTheMenuAndRunsTheChoice) {
  test::TMenuScene scene;
  TRvcEdit& edit = scene.MakeEdit();
  edit.Left = 20;
  edit.Top = 20;
  test::TActiveWindow window;
  // Declared after the window so that it is destroyed first; a parent still holding this stack
  // object would delete it.
  TRvcEditView view(edit, &window.Window);
  view.show();
  test::SetValues(edit.RVLink(), "Red", "Blue", "");
  QApplication::clipboard()->setText("Clip");

  std::string shown;
  WhileMenuOpen([&](QMenu& menu) {
    shown = Render(menu);
    QAction* master = menu.findChild<QAction*>("puiUpdateFromMaster");
    // Clicking the entry triggers it and closes the menu.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(master).center());
  });
  QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(30, 10));

  EXPECT_NE(shown.find("Use Master Value \"Blue\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("Paste \"Clip\""), std::string::npos) << "the clipboard's text offered";
  EXPECT_EQ(window.Window.focusWidget(), &view) << "the press focused the edit";
  EXPECT_TRUE(edit.Focused());
  EXPECT_EQ(scene.Fx.Committed, std::vector<std::string>{"Blue"});
  EXPECT_EQ(view.toPlainText(), "Blue");
  EXPECT_EQ(view.textCursor().selectedText(), "Blue") << "shown again for editing";
}

TEST_F(PopupMenuViewTest, EditMenuOverTheDemoSheet) {
  auto prompts = std::make_shared<test::TRecordingPrompts>();
  TRVProductDataGrid products;
  auto sheet = test::FilledDemoSheet(test::RecordingScreenEnvironment(prompts), products);
  test::TActiveWindow window(QSize(860, 700));
  TRVFormView view(*sheet, &window.Window);
  view.resize(window.Window.size());
  view.show();
  QApplication::processEvents();
  auto* edit = view.findChild<TRvcEditView*>("edName");
  ASSERT_NE(edit, nullptr);

  QImage shot;
  WhileMenuOpen([&](QMenu& menu) {
    // The menu is a window of its own and missing from this grab, so it is painted in at its
    // mapped position.
    shot = window.Window.grab().toImage();
    QPainter painter(&shot);
    painter.drawImage(window.Window.mapFromGlobal(menu.pos()), menu.grab().toImage());
    painter.end();
    menu.close();
  });
  QTest::mouseClick(edit->viewport(), Qt::RightButton, {}, QPoint(20, 8));
  // Still null if the queued function never got its menu.
  ASSERT_FALSE(shot.isNull());
  test::SaveScreenshot(shot, "sheet-edit-menu");
  EXPECT_TRUE(prompts->Asked.empty());
}

}  // namespace
}  // namespace rv
