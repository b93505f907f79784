/*
 * Drives the category pop-up and the similar-name chooser by clicks, keys and direct calls.
 * ScriptedPrompts answers their questions, so no test waits for a user, and the pop-up's handlers
 * write into used, deleted and renamed. Each fixture test begins with the pop-up open and "Toys"
 * selected. The handlers only record, so changes are looked for in the pop-up's own list and not
 * in the owner's.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "core/widgets/CategoryDlg.h"
#include "core/widgets/ColorButton.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/QtText.h"
#include "core/widgets/SelectCategoryDlg.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

TGUID Id(std::uint32_t n) {
  TGUID id;
  id.D1 = n;
  return id;
}

// Answers the pop-up's questions as a test tells it to, and records them.
class ScriptedPrompts : public TDialogPrompts {
public:
  int Message(const TMessageDlgOptions& options) override {
    questions.push_back(options);
    return messageAnswer;
  }
  bool InputQuery(QWidget*, const std::string& title, const std::string& prompt, std::string& value) override {
    // The value is recorded before it is overwritten, so inputs shows the text the caller
    // suggested.
    inputs.push_back(title + "|" + prompt + "|" + value);
    // A refusal leaves value as it came, like a cancelled prompt.
    if (!inputOk) return false;
    value = inputAnswer;
    return true;
  }
  void ShowError(QWidget*, const std::string& text) override { errors.push_back(text); }

  // Starts as No, so a test must ask for a deletion explicitly.
  int messageAnswer = mrNo;
  bool inputOk = true;
  std::string inputAnswer;
  std::vector<TMessageDlgOptions> questions;
  std::vector<std::string> inputs;
  std::vector<std::string> errors;
};

class CategoryDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::App();
    list.Add(Id(1), "Toys", true);
    list.Add(Id(2), "Garden", true);
    list.Add(Id(3), "Retired", false);
    popup.SetPrompts(&prompts);
    popup.OnUse = [this](TdlgCategory*, const TRVCategory& c) { used.push_back(c.Name); };
    popup.OnDelete = [this](TdlgCategory*, const TGUID& id) { deleted.push_back(id); };
    popup.OnRename = [this](TdlgCategory*, const TGUID& id, const std::string& name) {
      renamed.push_back(GUIDToString(id) + "=" + name);
    };
    // The lower-case spelling still finds "Toys": the current name is matched without regard to
    // case.
    popup.ShowFor(list, "toys");
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> names;
    for (int i = 0; i < popup.List()->count(); ++i) names.push_back(FromQString(popup.List()->item(i)->text()));
    return names;
  }
  // visualItemRect answers in viewport coordinates, which is why the clicks are sent to the
  // viewport and not to the list.
  QPoint RowPoint(int row) const { return popup.List()->visualItemRect(popup.List()->item(row)).center(); }
  std::string Selected() const {
    const auto c = popup.SelectedCategory();
    return c ? c->Name : "(none)";
  }

  // Members are built in this order and before SetUp runs. This one has to stand ahead of popup,
  // because a widget needs its QApplication to exist.
  test::TAppFirst app;
  TRVCategoryList list;
  // Declared before popup and so destroyed after it; the pointer popup holds stays valid to the
  // end.
  ScriptedPrompts prompts;
  TdlgCategory popup;
  std::vector<std::string> used;
  std::vector<TGUID> deleted;
  std::vector<std::string> renamed;
};

TEST_F(CategoryDlgTest, ListsActiveCategoriesAndSelectsTheCurrentOne) {
  EXPECT_EQ(Listed(), (std::vector<std::string>{"< No Category >", "Garden", "Toys"}));
  EXPECT_EQ(Selected(), "Toys");
  EXPECT_TRUE(popup.isVisible());
  EXPECT_EQ(popup.AddButton()->text(), "Add Category");
  EXPECT_EQ(popup.AddButton()->focusPolicy(), Qt::ClickFocus);
  test::SaveScreenshot(popup, "category_popup");
  // An unknown name selects nothing. It also shows that ShowFor may be called again while the
  // pop-up is open.
  popup.ShowFor(list, "Nothing like it");
  EXPECT_EQ(Selected(), "(none)");
}

TEST_F(CategoryDlgTest, FirstEntryAndShiftClickUseAtOnce) {
  QTest::mouseClick(popup.List()->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
  EXPECT_EQ(used, (std::vector<std::string>{"< No Category >"}));
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(popup.List()->count(), 0);  // emptied on closing

  popup.ShowFor(list, "");
  // Rows are sorted, so row 2 is "Toys" although it was added first.
  QTest::mouseClick(popup.List()->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(2));
  EXPECT_EQ(used.back(), "Toys");
}

TEST_F(CategoryDlgTest, OtherEntriesOpenTheMenuNamingThem) {
  QTest::mouseClick(popup.List()->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
  EXPECT_TRUE(used.empty());
  // The click has already returned while the menu is open, so the menu must not run a blocking
  // loop; with exec() the test would stop here.
  EXPECT_TRUE(popup.Menu()->isVisible());
  QStringList texts;
  for (QAction* a : popup.Menu()->actions())
    if (!a->isSeparator()) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"Use \"Garden\"", "Rename \"Garden\"...", "Delete \"Garden\""}));
  popup.Menu()->actions().front()->trigger();
  EXPECT_EQ(used, (std::vector<std::string>{"Garden"}));
  // trigger() runs the action but does not by itself close a menu.
  popup.Menu()->hide();
}

TEST_F(CategoryDlgTest, ClickBelowTheItemsSelectsNothing) {
  // The point lies two pixels above the lower edge. The list has to be taller than its three rows,
  // or the click would hit an item.
  QTest::mouseClick(popup.List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(5, popup.List()->viewport()->height() - 2));
  // The click also takes away the selection of "Toys" made by ShowFor.
  EXPECT_EQ(Selected(), "(none)");
  EXPECT_TRUE(used.empty());
  EXPECT_FALSE(popup.Menu()->isVisible());
}

TEST_F(CategoryDlgTest, EnterUsesTheSelection) {
  QTest::keyClick(popup.List(), Qt::Key_Return);
  EXPECT_EQ(used, (std::vector<std::string>{"Toys"}));
}

TEST_F(CategoryDlgTest, DeleteAsksFirst) {
  popup.DeleteSelected();  // "Toys", answered No
  ASSERT_EQ(prompts.questions.size(), 1u);
  // This reference points into the vector. It must not be used after the next question, which may
  // move the elements.
  const TMessageDlgOptions& q = prompts.questions[0];
  EXPECT_EQ(q.Msg, "Are you sure you want to delete \"Toys\"?");
  EXPECT_EQ(q.Captions, (std::vector<std::string>{"Yes", "No"}));
  // Captions and results pair up by position: "Yes" answers mrYes, "No" answers mrNo.
  EXPECT_EQ(q.Results, (std::vector<int>{mrYes, mrNo}));
  EXPECT_EQ(q.Kind, mkConfirmation);
  EXPECT_EQ(q.Caption, "*");
  EXPECT_EQ(q.FontName, "Arial");
  EXPECT_TRUE(deleted.empty());
  EXPECT_EQ(Listed().size(), 3u);

  prompts.messageAnswer = mrCancel;  // closed with the close box
  popup.DeleteSelected();
  EXPECT_TRUE(deleted.empty());

  prompts.messageAnswer = mrYes;
  popup.DeleteSelected();
  EXPECT_EQ(deleted, (std::vector<TGUID>{Id(1)}));
  // The entry leaves the pop-up's list as soon as Yes is answered, without a new ShowFor.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"< No Category >", "Garden"}));
  EXPECT_TRUE(list.GetItem(0)->Active);  // the owner's list is the owner's to change
}

TEST_F(CategoryDlgTest, RenameRefusesNamesInUseIncludingItsOwn) {
  // Trimmed to "TOYS", this equals the category's own name when case is ignored, and even that is
  // refused.
  prompts.inputAnswer = "  TOYS ";
  popup.RenameSelected();
  EXPECT_EQ(prompts.inputs.back(), "Rename Category|Rename Toys to:|Toys");
  EXPECT_EQ(prompts.errors, (std::vector<std::string>{"TOYS is already in use."}));
  EXPECT_TRUE(renamed.empty());

  // Nothing is left after trimming. The rename is dropped silently, so the error count stays at 1.
  prompts.inputAnswer = "   ";
  popup.RenameSelected();
  EXPECT_TRUE(renamed.empty());
  EXPECT_EQ(prompts.errors.size(), 1u);

  prompts.inputAnswer = " Games ";
  popup.RenameSelected();
  EXPECT_EQ(renamed, (std::vector<std::string>{GUIDToString(Id(1)) + "=Games"}));
  // The list is sorted again, with "Games" ahead of "Garden", and the selection follows the
  // renamed category.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"< No Category >", "Games", "Garden"}));
  EXPECT_EQ(Selected(), "Games");
}

TEST_F(CategoryDlgTest, AddListsOnlyWhatTheOwnerCreated) {
  TGUID next;
  // next is captured by reference, so setting it later changes the ID the handler gives out. The
  // ID arrives null, and only one that the owner fills in gets the name listed.
  popup.OnAdd = [&next](TdlgCategory*, const std::string&, TGUID& id) {
    EXPECT_TRUE(id.IsNull());
    id = next;
  };
  prompts.inputAnswer = "Books";
  QTest::mouseClick(popup.AddButton(), Qt::LeftButton);
  // The selected category's name is offered as the starting text.
  EXPECT_EQ(prompts.inputs.back(), "New Category Name|Type a name for the new category|Toys");
  EXPECT_EQ(Listed().size(), 3u);  // the handler left the null ID

  next = Id(9);
  popup.AddCategory();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"< No Category >", "Books", "Garden", "Toys"}));
  EXPECT_EQ(Selected(), "Books");

  prompts.inputAnswer = "garden";
  popup.AddCategory();
  EXPECT_EQ(prompts.errors.back(), "garden is already in use.");
  prompts.inputOk = false;
  popup.AddCategory();
  // Three entries and "Books" make four; the refused name and the cancelled prompt added none.
  EXPECT_EQ(Listed().size(), 4u);
}

TEST_F(CategoryDlgTest, SimilarNameChooser) {
  // The chooser is never shown: its methods are called directly, and result() gives the code they
  // closed with.
  TdlgSelectCategory chooser;
  chooser.SetPrompts(&prompts);
  chooser.Setup("Acme Toys Ltd", {"Acme Toys", "ACME Toys Limited"});
  EXPECT_EQ(chooser.windowTitle(), "Dialog");
  EXPECT_EQ(chooser.Names()->count(), 3);
  EXPECT_FALSE(chooser.RenameButton()->isEnabled());
  chooser.Accept();  // the new name itself: nothing happens
  EXPECT_EQ(chooser.ResultIndex(), -1);
  test::SaveScreenshot(chooser, "select_category");

  chooser.Names()->setCurrentRow(2);
  EXPECT_TRUE(chooser.RenameButton()->isEnabled());
  chooser.Accept();
  EXPECT_EQ(chooser.result(), mrYes);
  // Row 2 is the second similar name, index 1 in the owner's list.
  EXPECT_EQ(chooser.ResultIndex(), 1);

  // A second Setup makes the same dialog ready again, with the index from the first choice
  // cleared.
  chooser.Setup("Acme Toys Ltd", {"Acme Toys", "ACME Toys Limited"});
  chooser.Names()->setCurrentRow(1);
  prompts.inputAnswer = "Acme Toys Ltd.";
  chooser.Rename();
  EXPECT_EQ(prompts.inputs.back(), "Rename Category|Rename Acme Toys to:|Acme Toys");
  EXPECT_EQ(chooser.result(), TdlgSelectCategory::mrRenamed);
  // Row 1 is the first similar name, so the index is 0.
  EXPECT_EQ(chooser.ResultIndex(), 0);
  EXPECT_EQ(chooser.NewName(), "Acme Toys Ltd.");
}

}  // namespace
}  // namespace rv
