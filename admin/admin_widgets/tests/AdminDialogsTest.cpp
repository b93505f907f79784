// The administration program's small dialogs offscreen: their key rules as
// tables, what each one refuses to close on, and where the merge dialog's
// buttons go when it is resized.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <limits>

#include "admin/admin_widgets/AdminPrefsDialog.h"
#include "admin/admin_widgets/DeleteGroupDialog.h"
#include "admin/admin_widgets/FindUserDialog.h"
#include "admin/admin_widgets/MergeDefaultsDialog.h"
#include "admin/admin_widgets/NewUserDialog.h"
#include "admin/admin_widgets/PasswordDialog.h"
#include "admin/admin_widgets/SelectDatabasesDialog.h"
#include "admin/admin_widgets/ServerPortDialog.h"
#include "core/widgets/QtText.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

// Errors kept instead of shown.
class TRecordedPrompts : public TDialogPrompts {
public:
  // No window opens, so a refused close cannot block the test. Texts pile up in call order and are
  // not cleared, so a test compares the whole list.
  void ShowError(QWidget*, const std::string& text) override { Errors.push_back(text); }
  std::vector<std::string> Errors;
};

class AdminDialogsTest : public ::testing::Test {
protected:
  // Types text key by key into edit (blanks and all).
  static void Type(QLineEdit* edit, const std::string& text) {
    // One key event per character lets the edit judge every character on its own, as it does for a
    // user; setText would skip the key handling.
    for (char c : text) QTest::keyClick(edit, c);
  }
  // Ctrl+V inserts the whole text at the cursor in one step, a different way in than single keys.
  // Text already in the edit stays, and the clipboard's former content is lost.
  static void Paste(QLineEdit* edit, const std::string& text) {
    QApplication::clipboard()->setText(ToQString(text));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  }

  // Stands first so that it is constructed before any dialog of a test body; Qt needs its
  // application object before the first widget.
  test::TAppFirst app_;
  TRecordedPrompts prompts_;
};

TEST_F(AdminDialogsTest, NewPasswordNeedsTheFirstFieldAndTwoEqualTexts) {
  TdlgNewPassword dialog;
  dialog.Prompts = &prompts_;
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Change Password");
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  // The second field alone does not enable OK, nor does Enter.
  Type(dialog.ConfirmEdit(), "abc");
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  // Enter with OK disabled must stop before the two texts are compared: the dialog stays open and
  // no error is recorded.
  QTest::keyClick(dialog.ConfirmEdit(), Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(prompts_.Errors.empty());

  // Blanks are refused in both edits, typed or pasted.
  Type(dialog.PasswordEdit(), " a b ");
  // The paste lands behind the "abc" typed earlier, so " d e" without its blanks makes "abcde". OK
  // is enabled although "ab" differs from it: the button follows the first field, and equality is
  // checked when OK is pressed.
  Paste(dialog.ConfirmEdit(), " d e");
  EXPECT_EQ(dialog.PasswordEdit()->text(), "ab");
  EXPECT_EQ(dialog.ConfirmEdit()->text(), "abcde");
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  // Two Backspaces empty "ab". The second field still holds "abcde", yet OK must go back to
  // disabled.
  QTest::keyClick(dialog.PasswordEdit(), Qt::Key_Backspace);
  QTest::keyClick(dialog.PasswordEdit(), Qt::Key_Backspace);
  EXPECT_FALSE(dialog.OkButton()->isEnabled());

  EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
  // The one check box has to switch the second edit as well, so the mode is read back from there.
  dialog.ShowPassword()->setChecked(true);
  EXPECT_EQ(dialog.ConfirmEdit()->echoMode(), QLineEdit::Normal);
  dialog.ShowPassword()->setChecked(false);
  EXPECT_EQ(dialog.ConfirmEdit()->echoMode(), QLineEdit::Password);

  // "abcd" against "abcde" gives the error and leaves both texts in place, so the single 'e' typed
  // next makes them equal and the second press closes the dialog.
  Type(dialog.PasswordEdit(), "abcd");
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(prompts_.Errors, std::vector<std::string>{"Passwords do no match."});
  EXPECT_TRUE(dialog.isVisible());
  test::SaveScreenshot(dialog, "admin_new_password");
  QTest::keyClick(dialog.PasswordEdit(), 'e');
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(dialog.Password(), "abcde");

  // Shown again, both fields start empty.
  dialog.show();
  // The same object is shown again, so the fields must be emptied on showing and not just on
  // construction.
  EXPECT_TRUE(dialog.PasswordEdit()->text().isEmpty());
  EXPECT_TRUE(dialog.ConfirmEdit()->text().isEmpty());
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
}

TEST_F(AdminDialogsTest, NewNamesTakeOnlyNameCharactersAndNoLeadingBlank) {
  // Text is what remains of Typed. Blanks are dropped at the front but kept inside, and "a.b;c@d"
  // loses its three signs while parentheses, hyphen and underscore pass. A paste is filtered, not
  // refused as a whole: " Sales;Team" leaves "SalesTeam".
  struct {
    const char* Typed;
    bool Pasted;
    const char* Text;
  } const cases[] = {
      {"   ", false, ""},
      {" Sales", false, "Sales"},
      {"Sales Team", false, "Sales Team"},
      {"a.b;c@d", false, "abcd"},
      {"West(2)-north_x", false, "West(2)-north_x"},
      {"   ", true, ""},
      {" Sales;Team", true, "SalesTeam"},
      {"ann lee", true, "ann lee"},
  };
  TdlgNewUser dialog;
  dialog.Prompts = &prompts_;
  dialog.show();
  for (const auto& c : cases) {
    // Every row has to start from an empty edit, or its first blank would no longer be a leading
    // one.
    dialog.NameEdit()->clear();
    if (c.Pasted)
      Paste(dialog.NameEdit(), c.Typed);
    else
      Type(dialog.NameEdit(), c.Typed);
    EXPECT_EQ(FromQString(dialog.NameEdit()->text()), c.Text) << c.Typed;
  }
}

TEST_F(AdminDialogsTest, ABlankNameIsRefusedWithTheKindInTheError) {
  TdlgNewUser dialog;
  dialog.Prompts = &prompts_;
  EXPECT_EQ(dialog.windowTitle(), "New User");
  dialog.SetKind("Group");
  EXPECT_EQ(dialog.windowTitle(), "New Group");
  EXPECT_EQ(dialog.NameLabel()->text(), "New Group Name:");
  dialog.show();
  EXPECT_EQ(dialog.focusWidget(), dialog.NameEdit());
  test::SaveScreenshot(dialog, "admin_new_group");
  // Enter is accepted on an empty name and answered with an error, unlike in the password dialog.
  // The message ends after the colon and blank because the refused name is empty.
  QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
  EXPECT_EQ(prompts_.Errors, std::vector<std::string>{"Invalid Group Name: "});
  EXPECT_TRUE(dialog.isVisible());
  // A trailing blank survives both the typing and Name(), so a caller receives "Sales " untrimmed.
  Type(dialog.NameEdit(), "Sales ");
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(dialog.Name(), "Sales ");
}

TEST_F(AdminDialogsTest, DeleteGroupAnswersWithTheButtonUsed) {
  TdlgDeleteGroupConfirmation dialog;
  dialog.Prepare("Sales");
  EXPECT_EQ(dialog.Question()->text(),
            "You have asked to delete the Sales group.\r\nWhat would you like to do with the users in that group?");
  // Yes stands for keeping the users and No for deleting them; a caller that reads mrYes as
  // consent to delete would do the opposite.
  struct {
    QPushButton* Button;
    int Result;
  } const cases[] = {{dialog.KeepButton(), mrYes}, {dialog.DeleteButton(), mrNo}, {dialog.CancelButton(), mrCancel}};
  for (const auto& c : cases) {
    dialog.show();
    // Focus has to return to the keep button on every showing, also after another button was
    // clicked in the round before.
    EXPECT_EQ(dialog.focusWidget(), dialog.KeepButton());
    if (c.Result == mrYes) test::SaveScreenshot(dialog, "admin_delete_group");
    QTest::mouseClick(c.Button, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), c.Result) << FromQString(c.Button->text());
  }
  // The close box and Escape answer Cancel.
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), mrCancel);
}

TEST_F(AdminDialogsTest, FindSelectsTheNameAndEnterFinds) {
  TdlgFindUser dialog;
  dialog.SetItemName("kim");
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Find Item");
  // The preset name comes up fully selected, so typing replaces it.
  EXPECT_EQ(dialog.NameEdit()->selectedText(), "kim");
  test::SaveScreenshot(dialog, "admin_find_item");
  QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), mrOk);
}

TEST_F(AdminDialogsTest, MergeTakesEnterOnlyWithASelectionAndKeepsItsButtonsCentred) {
  TdlgMergeDefaults dialog;
  dialog.Prepare("kim");
  EXPECT_EQ(dialog.Information()->text(), "Select the user whose defaults you wish to merge into kim");
  EXPECT_EQ(dialog.windowTitle(), "dlgMergeDefaults");
  dialog.Users()->addItems({"ann", "boss", "lee"});
  dialog.show();
  EXPECT_EQ(dialog.size(), QSize(426, 454));
  test::SaveScreenshot(dialog, "admin_merge_defaults");
  // No row is current yet, so Enter must leave the dialog open.
  QTest::keyClick(dialog.Users(), Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  for (const QSize size : {QSize(426, 454), QSize(600, 300), QSize(301, 400)}) {
    dialog.resize(size);
    // Lets pending resize and layout events run before the positions are read.
    QApplication::processEvents();
    const int middle = dialog.BottomPanel()->width() / 2;
    // QRect::right() is x + width - 1, hence the + 1. The buttons keep 10 pixels between them, 5
    // on either side of the middle; halving drops the remainder, so a panel 301 wide has its
    // middle at 150, Cancel ending at 145 and Merge starting at 155.
    EXPECT_EQ(dialog.CancelButton()->geometry().right() + 1, middle - 5) << size.width();
    EXPECT_EQ(dialog.MergeButton()->x(), middle + 5) << size.width();
  }
  dialog.Users()->setCurrentRow(1);
  QTest::keyClick(dialog.Users(), Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(dialog.Users()->currentItem()->text(), "boss");
}

TEST_F(AdminDialogsTest, ServerPortPreferencesAndDatabases) {
  TdlgServerPort port;
  EXPECT_EQ(port.windowTitle(), "Change Server Port");
  // Both ends of the 32-bit range must come back unchanged: the dialog does not clamp to valid
  // port numbers.
  for (const std::int32_t value : {std::numeric_limits<std::int32_t>::min(), 0, 11000,
                                   std::numeric_limits<std::int32_t>::max()}) {
    port.SetValue(value);
    EXPECT_EQ(port.Value(), value);
  }
  port.SetValue(11000);
  port.show();
  test::SaveScreenshot(port, "admin_server_port");
  QTest::keyClick(port.PortEdit(), Qt::Key_Return);
  EXPECT_EQ(port.result(), mrOk);

  TdlgAdminPrefs prefs;
  EXPECT_EQ(prefs.windowTitle(), "Preferences");
  prefs.NewUsersAdministrators()->setChecked(true);
  prefs.show();
  test::SaveScreenshot(prefs, "admin_preferences");
  QTest::keyClick(&prefs, Qt::Key_Escape);
  EXPECT_EQ(prefs.result(), mrCancel);

  TdlgSelectDBs databases;
  EXPECT_EQ(databases.windowTitle(), "Select Databases");
  // The first list gives the rows, the second those checked at the start. Checking row 0 by hand
  // adds Alpha to Gamma, and Beta stays out of the result.
  databases.SetDatabases({"Alpha", "Beta", "Gamma"}, {"Gamma"});
  databases.Databases()->item(0)->setCheckState(Qt::Checked);
  databases.show();
  test::SaveScreenshot(databases, "admin_select_databases");
  EXPECT_EQ(databases.CheckedDatabases(), (std::vector<std::string>{"Alpha", "Gamma"}));
}

}  // namespace
}  // namespace rv
