/*
 * Checks the context menu in two steps: BuildFor decides from the control, its link and the
 * clipboard which items exist and are enabled, and Run then carries a command out on what the menu
 * was built for. A scene supplies the control, stands in for the sheet behind it and records what
 * reaches it. Field commands go through the link and the control's handlers, edit commands through
 * the edit's text and selection, and grid commands through the cells around the one under the
 * mouse. Run needs an earlier build to have a target.
 */
#include "sheets/controls/RVPopupMenu.h"

#include <gtest/gtest.h>

#include "sheets/controls/tests/PopupMenuCases.h"

namespace rv {
namespace {

using test::MenuCases;
using test::TMenuScene;

TEST(PopupMenuTest, ItemsFollowTheFieldTheControlAndTheClipboard) {
  // EXPECT together with the case's name lets the remaining cases run after a failure.
  for (const test::TMenuCase& c : MenuCases()) {
    TMenuScene scene;
    c.Setup(scene);
    // Declared after the scene and so destroyed before it; its clipboard handler refers to the
    // scene.
    TRVPopupMenu menu;
    scene.Build(menu);
    EXPECT_EQ(test::RenderMenu(menu), c.Expected) << c.Name;
    EXPECT_FALSE(menu.OwnerDraw());
  }
}

// Exactly 50 characters pass unchanged. The 51st causes the cut, and the three dots are added to
// the 50, so a result can be 53 long.
TEST(PopupMenuTest, ShortTextsMarkLineBreaksAndCutAtFifty) {
  EXPECT_EQ(PopupShortText("a\r\nb"), "a<cr>b");
  EXPECT_EQ(PopupShortText("a\nb"), "a\nb") << "only CR LF pairs";
  EXPECT_EQ(PopupShortText(std::string(50, 'x')), std::string(50, 'x'));
  EXPECT_EQ(PopupShortText(std::string(51, 'x')), std::string(50, 'x') + "...");
}

TEST(PopupMenuTest, FieldCommandsGoThroughTheControl) {
  TMenuScene scene;
  TRvcEdit& edit = scene.MakeEdit();
  test::SetValues(edit.RVLink(), "Red", "Blue", "Green");
  TRVPopupMenu menu;

  scene.Build(menu);
  menu.Run(TRVPopupCommand::UseMaster);
  EXPECT_EQ(edit.RVLink().GetDataString(), "Blue");
  EXPECT_TRUE(edit.Focused()) << "the edit shows the new value for editing";
  // All four characters of "Blue" are selected, so typing would replace the value.
  EXPECT_EQ(edit.SelLength(), 4);

  // Built again before each command, as the previous one changed the value the menu was made for.
  scene.Build(menu);
  menu.Run(TRVPopupCommand::UseDefaultCurrent);
  EXPECT_EQ(edit.RVLink().GetDataString(), "Green");

  scene.Build(menu);
  // Changes no value here: it hands the default and its text to OnApplyDefault, which the scene
  // records.
  menu.Run(TRVPopupCommand::UseDefaultAll);
  ASSERT_EQ(scene.Applied.size(), 1u);
  EXPECT_EQ(scene.Applied[0], std::make_pair(std::string("Green"), std::string("Green")));

  // Ends the editing that UseMaster began, so "Teal" arrives as an ordinary fill and not in the
  // middle of an edit.
  edit.DoExit();
  edit.RVLink().SetData("Teal");
  scene.Build(menu);
  menu.Run(TRVPopupCommand::SetDefault);
  EXPECT_EQ(scene.Defaults, std::vector<std::string>{"Teal"});
  EXPECT_EQ(scene.Fx.Committed.back(), "Teal") << "the value is committed as well";

  scene.Build(menu);
  menu.Run(TRVPopupCommand::ClearDefault);
  // Clearing reports an empty default through the same handler as setting one; the scene's handler
  // then puts it into the link.
  EXPECT_EQ(scene.Defaults.back(), "");
  EXPECT_EQ(edit.RVLink().DefaultString(), "");
}

TEST(PopupMenuTest, EditCommandsGoThroughTheEditInterface) {
  TMenuScene scene;
  TRvcEdit& edit = scene.MakeEdit();
  std::vector<std::string> copied;
  edit.OnCopyText = [&](const std::string& text) { copied.push_back(text); };
  edit.RVLink().SetData("Walnut");
  edit.DoEnter();
  // Selects "Wal". Copy takes it, and Paste replaces just that part: "Beech" and the remaining
  // "nut" make "Beechnut".
  edit.SetSelection(0, 3);
  scene.Clipboard = "Beech";
  TRVPopupMenu menu;

  scene.Build(menu);
  menu.Run(TRVPopupCommand::Copy);
  menu.Run(TRVPopupCommand::Paste);
  EXPECT_EQ(copied, std::vector<std::string>{"Wal"});
  EXPECT_EQ(edit.Text(), "Beechnut");
  // The menu is not rebuilt between these commands, which work on the edit's text and selection as
  // they are at that moment.
  menu.Run(TRVPopupCommand::Undo);
  EXPECT_EQ(edit.Text(), "Walnut");
  // The second number is a length: three characters from position 3 are "nut", so Delete leaves
  // "Wal".
  edit.SetSelection(3, 3);
  menu.Run(TRVPopupCommand::Delete);
  EXPECT_EQ(edit.Text(), "Wal");
  menu.Run(TRVPopupCommand::Cut) /* nothing selected: all of it */;
  EXPECT_EQ(copied.back(), "Wal");
  EXPECT_EQ(edit.Text(), "");
}

TEST(PopupMenuTest, GridCommandsActOnTheCellUnderTheMouse) {
  TMenuScene scene;
  TrvcGrid& grid = scene.MakeGrid(0);
  grid.GetCellLink(0, 0)->SetData("5");
  // Row 1 is left empty between two filled ones, to tell the two copy commands apart: copying to
  // existing rows turns 9 into 5 and passes row 1 by, copying to all rows fills it too.
  grid.GetCellLink(0, 2)->SetData("9");
  TRVPopupMenu menu;
  scene.Build(menu);
  // Counted in data rows: the mouse is on grid row 1, below the header.
  EXPECT_EQ(menu.GridRow(), 0);
  EXPECT_EQ(menu.GridColumn(), 0);

  menu.Run(TRVPopupCommand::GridCopyDataToExistingRows);
  EXPECT_EQ(grid.GetCellLink(0, 1)->GetDataString(), "") << "an empty row stays empty";
  EXPECT_EQ(grid.GetCellLink(0, 2)->GetDataString(), "5");
  menu.Run(TRVPopupCommand::GridCopyData);
  EXPECT_EQ(grid.GetCellLink(0, 1)->GetDataString(), "5");
  // Starts from the row under the mouse, here row 0, so all three are emptied.
  menu.Run(TRVPopupCommand::GridClearRowAndBelow);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(grid.GetCellLink(0, r)->GetDataString(), "") << r;
}

TEST(PopupMenuTest, NothingRunsBeforeTheFirstBuild) {
  TRVPopupMenu menu;
  // There is no link to act on yet, so the command has to do nothing.
  menu.Run(TRVPopupCommand::UseMaster);
  EXPECT_TRUE(menu.Items().empty());
  TRVLink orphan;  // a link of no control offers only the edit commands
  TMenuScene scene;
  TRvcEdit& edit = scene.MakeEdit();
  menu.BuildFor(&edit, &orphan, 0);
  ASSERT_EQ(menu.Items().size(), 1u);
  EXPECT_EQ(menu.Items()[0].Name, "puiEditOptions");
}

TEST(PopupMenuTest, TheEditCommitsBeforeItsMenuIsBuilt) {
  TMenuScene scene;
  TRvcEdit& edit = scene.MakeEdit();
  edit.DoEnter();
  edit.TextTyped("Typed", 5);
  // Shows that the handler ran with this edit and the edit's own menu, which a container needs in
  // order to fill that menu itself.
  bool asked = false;
  edit.OnBuildPopupMenu = [&](TRvcEdit* sender, TRVPopupMenu& menu, bool& handled) {
    asked = sender == &edit && &menu == &edit.PopupMenu();
    // The clipboard text is merely a switch between the two rounds. Unhandled, the edit builds its
    // own menu; handled, it must leave the menu as the handler left it.
    handled = scene.Clipboard == "grid";
  };
  edit.PopupMenuPopup();
  EXPECT_EQ(scene.Fx.Committed, std::vector<std::string>{"Typed"});
  EXPECT_TRUE(asked);
  EXPECT_TRUE(edit.Focused()) << "the commit keeps the focus";
  EXPECT_NE(edit.PopupMenu().FindItem("puiSetDefault"), nullptr) << "built for the edit's own link";

  scene.Clipboard = "grid";  // a container that builds the menu itself
  // Empties the menu left from the first round. The handler adds nothing, so items found
  // afterwards could only mean that the edit had built its menu all the same.
  edit.PopupMenu().BuildFor(nullptr, nullptr, 0);
  edit.PopupMenuPopup();
  EXPECT_TRUE(edit.PopupMenu().Items().empty());
}

}  // namespace
}  // namespace rv
