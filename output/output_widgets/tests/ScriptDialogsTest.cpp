/*
 * Checks the dialogs a script can open: radio choice, edits, folder and message box. Most tests
 * fill a request, hand it to Prepare and then read sizes and answers straight from the dialog,
 * without a modal loop. The message box is run modally, and the last test goes all the way from
 * script source through the widget host and back to a script variable.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "core/widgets/tests/WidgetTestApp.h"
#include "output/dialogs/DialogScriptLibrary.h"
#include "output/output_widgets/RadioGroupView.h"
#include "output/output_widgets/ScriptDialogs.h"
#include "output/output_widgets/WidgetDialogHost.h"

namespace rv {
namespace {

// Captions and results run in parallel: OK answers 1 and Cancel answers 2. A minimum of 0 sets no
// lower bound.
TScriptDlgFrame Frame(int minWidth = 0, int minHeight = 0) {
  TScriptDlgFrame f;
  f.Caption = "Question";
  f.ButtonCaptions = {"OK", "Cancel"};
  f.ButtonResults = {1, 2};
  f.MinWidth = minWidth;
  f.MinHeight = minHeight;
  return f;
}

class ScriptDialogs : public ::testing::Test, public test::TAppFirst {};

TEST_F(ScriptDialogs, RadioDialogSizesToItemsAndMinimums) {
  struct Case {
    std::vector<std::string> items;
    int minWidth, minHeight;
  } cases[] = {
      {{"Red", "Green", "Blue"}, 0, 0},
      {{"Red", "Green", "Blue"}, 0, 60},    // lower than computed: no change
      {{"Red", "Green", "Blue"}, 0, 400},
      {{"A"}, 500, 0},
  };
  for (const Case& c : cases) {
    TNorvRadioDialog dialog;
    TChoiceDlgRequest r;
    r.Frame = Frame(c.minWidth, c.minHeight);
    r.Question = "Which colour?";
    r.Items = c.items;
    r.DefaultItem = 1;
    dialog.Prepare(r);
    TRadioGroupView* group = dialog.Group();
    // Each item takes 30 pixels and 50 more follow below the group: three items need the group's
    // top + 90 + 50. The minimum counts only when it is larger.
    const int computed = group->y() + static_cast<int>(c.items.size()) * 30 + 50;
    EXPECT_EQ(group->height(), static_cast<int>(c.items.size()) * 30);
    EXPECT_EQ(dialog.height(), std::max(computed, c.minHeight));
    // With a minimum width the dialog decides and the group follows, 500 giving 486. Without one
    // the group decides and the dialog is 14 wider.
    if (c.minWidth > 0) {
      EXPECT_EQ(dialog.width(), c.minWidth);
      EXPECT_EQ(group->width(), c.minWidth - 14);
    } else {
      EXPECT_EQ(dialog.width(), group->width() + 14);
    }
    // Qt's right() is x + width - 1, hence the + 1; the last button ends 10 pixels before the
    // dialog's edge.
    EXPECT_EQ(dialog.width() - (dialog.Buttons().back()->geometry().right() + 1), 10);
    // The default item 1 exists only in the lists of three. For the single item it is out of
    // range, and then nothing is selected.
    EXPECT_EQ(dialog.ItemIndex(), c.items.size() > 1 ? 1 : -1);
  }
}

TEST_F(ScriptDialogs, RadioDialogWithoutSelectionAnswersMinusOne) {
  TNorvRadioDialog dialog;
  TChoiceDlgRequest r;
  r.Frame = Frame();
  r.Items = {"One", "Two"};
  r.DefaultItem = -1;
  dialog.Prepare(r);
  EXPECT_EQ(dialog.ItemIndex(), -1);
  EXPECT_EQ(dialog.SelectedText(), "");
  dialog.Group()->Buttons()[1]->click();
  EXPECT_EQ(dialog.SelectedText(), "Two");
  test::SaveScreenshot(dialog, "radio_dialog");
  // The result is the 2 that the frame gave to Cancel, not Qt's own 0 for a rejected dialog.
  QTest::keyClick(&dialog, Qt::Key_Escape);  // closing answers Cancel
  EXPECT_EQ(dialog.result(), 2);
}

TEST_F(ScriptDialogs, EditDialogIntegerEditsAreNarrowAndTakeDigits) {
  TNorvEditDialog dialog;
  TEditDlgRequest r;
  r.Frame = Frame(400, 0);
  // Three labels meet two values and two kinds. The labels set the number of edits; a missing
  // value leaves its edit empty.
  r.Labels = {"Name", "Count", "Note"};
  r.Values = {"Box", "12"};
  r.Kinds = {edkText, edkInteger};
  dialog.Prepare(r);
  ASSERT_EQ(dialog.Edits().size(), 3u);
  EXPECT_EQ(dialog.width(), 400);
  EXPECT_EQ(dialog.Edits()[0]->width(), 380);
  EXPECT_EQ(dialog.Edits()[1]->width(), TNorvEditDialog::kIntegerEditWidth);
  EXPECT_EQ(dialog.Edits()[2]->width(), 380);  // a missing kind is text
  const int labelHeight = dialog.Labels()[0]->height();
  // A row is a label, an edit of 21 pixels and a gap of 10. With a label height of 15 the first
  // two edits would start at y 25 and 71, and the dialog would be 10 + 3 * 46 + 40 = 188 high.
  EXPECT_EQ(dialog.Edits()[0]->y(), 10 + labelHeight);
  EXPECT_EQ(dialog.Edits()[1]->y(), 10 + labelHeight + 21 + 10 + labelHeight);
  EXPECT_EQ(dialog.height(), 10 + 3 * (labelHeight + 21 + 10) + 40);

  struct Case {
    int edit;
    const char* typed;
    const char* expected;
  } cases[] = {{1, "3a4-5.", "12345"}, {0, "-x1", "Box-x1"}};
  for (const Case& c : cases) {
    QLineEdit* edit = dialog.Edits()[static_cast<std::size_t>(c.edit)];
    // The cursor goes behind the old text so that the keys are appended: "12" and "3a4-5." give
    // "12345", since the integer edit drops all but the digits.
    edit->setCursorPosition(edit->text().size());
    QTest::keyClicks(edit, c.typed);
    EXPECT_EQ(edit->text().toStdString(), c.expected);
  }
  QLineEdit* count = dialog.Edits()[1];
  // The filter on digits must still let editing keys through.
  QTest::keyClick(count, Qt::Key_Backspace);
  EXPECT_EQ(count->text().toStdString(), "1234");
  EXPECT_EQ(dialog.Answers(), (std::vector<std::string>{"Box-x1", "1234", ""}));
  test::SaveScreenshot(dialog, "edit_dialog");
}

// An empty directory stands for the home folder. Blanks around the path are removed, backslashes
// become slashes and the result ends in exactly one slash: "\srv\in\" with "Sub\" is shown as
// "/srv/in/Sub/".
TEST_F(ScriptDialogs, BrowseDialogDefaultsAndBrowsing) {
  const std::string home = QDir::homePath().toStdString();
  struct Case {
    const char* directory;
    const char* subFolder;
    std::string shown;
  } cases[] = {
      {"", "Data/", home + "/Data/"},
      {"  /srv/exports ", "", "/srv/exports/"},
      {"\\srv\\in\\", "Sub\\", "/srv/in/Sub/"},
  };
  for (const Case& c : cases) {
    TNorvBrowseDialog dialog;
    TBrowseDlgRequest r;
    r.Frame = Frame();
    r.Question = "Where shall the files go?";
    r.Directory = c.directory;
    r.SubFolder = c.subFolder;
    dialog.Prepare(r);
    EXPECT_EQ(dialog.Directory(), c.shown) << c.directory;
    EXPECT_EQ(dialog.height(), dialog.BrowseButton()->y() + 50);
    EXPECT_EQ(dialog.DirectoryEdit()->width(), dialog.width() - 20);
  }

  TNorvBrowseDialog dialog;
  TBrowseDlgRequest r;
  r.Frame = Frame();
  r.Directory = "/srv/base";
  r.SubFolder = "Data";
  dialog.Prepare(r);
  std::string started;
  // Stands in for the folder dialog, recording where it would open and returning a fixed choice.
  dialog.SetFolderChooser([&started](QWidget*, const std::string& start) {
    started = start;
    return std::string("/mnt/picked");
  });
  dialog.BrowseButton()->click();
  // Browsing starts at the base folder without "Data"; the sub folder is added again to whatever
  // is picked.
  EXPECT_EQ(started, "/srv/base/");
  EXPECT_EQ(dialog.Directory(), "/mnt/picked/Data/");
  dialog.SetFolderChooser([](QWidget*, const std::string&) { return std::string(); });
  dialog.BrowseButton()->click();  // cancelled: the edit stays
  EXPECT_EQ(dialog.Directory(), "/mnt/picked/Data/");
  test::SaveScreenshot(dialog, "browse_dialog");
}

// The asked numbers decide which buttons exist, not their order, so both lists are sorted before
// they are compared. 42 belongs to no button and is passed over without an error.
TEST_F(ScriptDialogs, MessageBoxShowsExactlyTheAskedButtons) {
  struct Case {
    std::vector<int> asked;
    std::vector<std::string> shown;
    // An index into shown, not into asked: in the second case 0 presses "Yes", though 7 was asked
    // first.
    int pressed;
  } cases[] = {
      {{6, 7}, {"Yes", "No"}, 1},
      {{7, 6}, {"Yes", "No"}, 0},
      {{1, 2, 42}, {"OK", "Cancel"}, 0},
      {{3, 4, 5, 8, 9, 10}, {"Abort", "Retry", "Ignore", "All", "No to All", "Yes to All"}, 5},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QMessageBox> box = MakeScriptMessageBox("Go on?", 3, c.asked);
    const QList<QAbstractButton*> buttons = box->buttons();
    std::vector<std::string> shown;
    for (QAbstractButton* b : buttons) shown.push_back(b->text().toStdString());
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> expected = c.shown;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    QAbstractButton* press = nullptr;
    for (QAbstractButton* b : buttons)
      if (b->text().toStdString() == c.shown[static_cast<std::size_t>(c.pressed)]) press = b;
    ASSERT_NE(press, nullptr);
    // The button is the timer's context object, so the click is dropped should the button be gone
    // by then.
    QTimer::singleShot(0, press, [press] { press->click(); });
    box->exec();
    // The box answers with the number stored on the clicked button, which is how a script's own
    // codes come back instead of Qt's.
    EXPECT_EQ(ScriptMessageBoxResult(*box), press->property("modalResult").toInt());
  }
  std::unique_ptr<QMessageBox> custom = MakeScriptMessageBox("Plain", 4, {1});
  EXPECT_EQ(custom->icon(), QMessageBox::NoIcon);
  custom->show();
  test::SaveScreenshot(*custom, "script_message_dialog");
}

// The whole path: a script asks, the widget host shows the form, the user
// presses a button, the script reads the answer.
TEST_F(ScriptDialogs, ScriptAsksThroughTheWidgetHost) {
  // The results are shared beyond this test, so entries left by an earlier dialog are removed
  // first.
  NorvDlgResults().Clear();
  script::Engine engine;
  engine.AddLibrary(std::make_shared<TNorvDialogScriptLibrary>(std::make_shared<TWidgetDialogHost>()));
  // Queued before Run, because the script blocks while its dialog is open. The third radio button
  // is chosen first, then OK closes the form.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TNorvRadioDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->Group()->Buttons()[2]->click();
    dialog->Buttons()[0]->click();
  });
  // The call returns an index into the stored results, not the pressed button. The script uses it
  // to fetch both the button's result, 1 for OK, and the chosen text "c".
  engine.SetSource(
      "i = NorvRadioDlg(\"Pick\", \"Which?\", Array(\"a\", \"b\", \"c\"), 0, Array(\"OK\", \"Cancel\"), "
      "Array(mrOk, mrCancel), 0, 0, 0)\r\n"
      "r = NorvDlgResults.Result(i) & \"|\" & NorvDlgResults.RadioResult(i).SelectedText");
  engine.Run();
  EXPECT_EQ(engine.GetVariable("r").ToString(), "1|c");
}

}  // namespace
}  // namespace rv
