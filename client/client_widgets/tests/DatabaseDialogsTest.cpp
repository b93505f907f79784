// The database dialog and its small dialogs offscreen: the list's order and
// colours, the buttons per mode and right, "--db", the name edit's rule, the
// capital passwords, the merge lists' clicks and the pop-up's items.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "client/client_widgets/DlgCreateDatabase.h"
#include "client/client_widgets/DlgDatabaseFile.h"
#include "client/client_widgets/DlgMergeImport.h"
#include "client/client_widgets/DlgSelectDatabase.h"
#include "client/tests/DatabaseOperationsFixture.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/Screenshot.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Runs the database dialogs against a recording port and scripted prompts, so that no server or
// user is needed and the requests and messages can be compared afterwards. For the selection
// dialog the order matters: Fill gives it lists and prompts, then the mode, default or arguments
// are set, and Prepare turns them into rows and buttons. The naming, password, merge and import
// dialogs stand alone and are set up through their own members before they are shown. Many checks
// run over a table of cases with a new dialog for each, so no state carries over.
class DatabaseDialogsTest : public ::testing::Test {
protected:
  test::TAppFirst app_;
  test::TRecordingDatabasePort port_;
  test::TScriptedPrompts prompts_;

  // Zeta goes in before Main so that a sorted list differs from the order of adding. Without the
  // available pair only the denied Other is left, which is the case of a user who can open
  // nothing.
  void Fill(TDlgSelectDatabase& dialog, bool withAvailable = true) {
    if (withAvailable) {
      dialog.Lists.Add("Zeta", true);
      dialog.Lists.Add("Main", true);
    }
    dialog.Lists.Add("Other", false);
    dialog.Prompts = &prompts_;
  }
};

// The available rows are sorted by name among themselves and the denied one follows them, although
// Other would come between Main and Zeta in a plain sort.
TEST_F(DatabaseDialogsTest, AvailableRowsComeFirstThenDenied) {
  TDlgSelectDatabase dialog;
  Fill(dialog);
  // Written in small letters, yet the row "Zeta" ends up selected: the default is matched without
  // regard to case.
  dialog.DefaultDatabase = "zeta";
  dialog.Prepare(port_, true);
  QTableWidget* list = dialog.ListDBs();
  ASSERT_EQ(list->rowCount(), 3);
  const char* rows[][2] = {{"Main", "Available"}, {"Zeta", "Available"}, {"Other", "Access Denied"}};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(list->item(r, 0)->text(), rows[r][0]);
    EXPECT_EQ(list->item(r, 1)->text(), rows[r][1]);
  }
  EXPECT_EQ(dialog.SelectedName(), "Zeta");
  dialog.show();
  list->selectRow(2);
  EXPECT_FALSE(dialog.BtnOpenDB()->isEnabled()) << "a denied row cannot be used";
  const QImage picture = list->viewport()->grab().toImage();
  const QRect cell = list->visualRect(list->model()->index(2, 0));
  // The sample lies three pixels inside the right edge at half height, so it meets the cell's
  // background and not its short text. A denied row is still painted as selected.
  EXPECT_EQ(picture.pixelColor(cell.right() - 3, cell.center().y()), QColor(0x31, 0x6A, 0xC5))
      << "the selected row's colour";
  test::SaveScreenshot(dialog, "client_dlg_select_database_mode0");
}

// Each row gives the mode, the right to create and whether any database is available, then which
// of the four buttons show. With nothing available, Exit replaces Cancel in modes 0 and 1, and
// mode 1 offers Create even without the right. Mode 2 shows none of the four.
TEST_F(DatabaseDialogsTest, ButtonsFollowTheModeAndTheRight) {
  struct Case {
    std::uint8_t mode;
    bool allow, available;
    bool open, create, exit, cancel;
    // Compared only where Exit is shown. It stands at 80 when it is the only button and at 8 when
    // Create is there too.
    int exitX;
  } cases[] = {
      {0, true, true, true, true, false, false, 8},   {0, false, true, true, false, false, true, 8},
      {0, true, false, false, true, true, false, 8},  {0, false, false, false, false, true, false, 80},
      {1, true, true, true, false, false, true, 8},   {1, false, false, false, true, true, false, 8},
      {2, true, true, false, false, false, false, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " allow " << c.allow << " any " << c.available);
    TDlgSelectDatabase dialog;
    Fill(dialog, c.available);
    dialog.Mode = c.mode;
    dialog.Prepare(port_, c.allow);
    EXPECT_EQ(dialog.AnyAvailable, c.available);
    // The dialog has not been shown yet, so isVisible would be false for every button. isVisibleTo
    // tells whether the button would appear once the dialog does.
    EXPECT_EQ(dialog.BtnOpenDB()->isVisibleTo(&dialog), c.open);
    EXPECT_EQ(dialog.BtnCreateDB()->isVisibleTo(&dialog), c.create);
    EXPECT_EQ(dialog.BtnExit()->isVisibleTo(&dialog), c.exit);
    EXPECT_EQ(dialog.BtnCancel()->isVisibleTo(&dialog), c.cancel);
    if (c.exit) EXPECT_EQ(dialog.BtnExit()->x(), c.exitX);
    if (c.mode == 1 && c.available) {
      dialog.show();
      test::SaveScreenshot(dialog, "client_dlg_select_database_mode1");
    }
  }
}

// The three arguments stand for a listed name in other letter case, a name not in the list, and a
// name that is listed but denied. Only the first opens something, and it is reported in the list's
// spelling, "Main".
TEST_F(DatabaseDialogsTest, DbSwitchOpensOnlyAListedAvailableDatabase) {
  struct Case {
    const char* argument;
    const char* opened;
  } cases[] = {{"--db=main", "Main"}, {"--db=Sales", ""}, {"--db=Other", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    TDlgSelectDatabase dialog;
    Fill(dialog);
    // The arguments have to be in place before Prepare is called and the dialog is shown.
    dialog.Arguments = {"RVClient", "-RVLaunchPermit", c.argument};
    std::string opened;
    dialog.Events.OnSelectDatabase = [&](const std::string& name) { opened = name; };
    dialog.Prepare(port_, true);
    dialog.show();
    // The opening is delayed by a timer: nothing may have happened after 100 ms, and it must be
    // done after 500 ms in all. A change of the delay has to stay between these two.
    QTest::qWait(100);
    EXPECT_EQ(opened, "") << "not before the timer";
    QTest::qWait(400);
    EXPECT_EQ(opened, c.opened);
    // An empty expected name makes the first character zero, so the result must then still be 0,
    // meaning nothing closed the dialog with a choice.
    EXPECT_EQ(dialog.result(), *c.opened ? TDlgSelectDatabase::mrUseDatabase : 0);
  }
}

// After Prepare the rows are Main, Zeta and Other. The pop-up opens for all three, but which items
// are enabled depends on the row's access.
TEST_F(DatabaseDialogsTest, ManagementPopupFollowsTheRow) {
  TDlgSelectDatabase dialog;
  Fill(dialog);
  dialog.Mode = 2;
  dialog.Prepare(port_, true);
  dialog.show();
  test::SaveScreenshot(dialog, "client_dlg_select_database_mode2");
  dialog.PopupAt(0, Qt::LeftButton);
  EXPECT_TRUE(dialog.MenuItem("Delete")->isEnabled());
  EXPECT_FALSE(dialog.MenuItem("Update Quoted History")->isEnabled()) << "no handler";
  dialog.PopupMenu()->hide();
  // A denied row is selected and its menu built, with a message to the user. Delete stays visible
  // but closed, while merging remains open.
  dialog.PopupAt(2, Qt::RightButton);
  EXPECT_EQ(dialog.SelectedName(), "Other");
  EXPECT_TRUE(prompts_.Showed("No Database Permission"));
  EXPECT_TRUE(dialog.MenuItem("Delete")->isVisible());
  EXPECT_FALSE(dialog.MenuItem("Delete")->isEnabled());
  EXPECT_TRUE(dialog.MenuItem("Merge Databases")->isEnabled());
  dialog.PopupMenu()->hide();
  // A menu item runs the operation on the selected row.
  dialog.PopupAt(1, Qt::RightButton);
  // The prompt is asked while the item is triggered, so the answer has to be stored first. This
  // value lets the deletion go ahead.
  prompts_.Answers["Delete Database"] = 6;
  dialog.MenuItem("Delete")->trigger();
  // Deleting sends two requests for the selected row, in this order, and then the row leaves the
  // list, so three rows become two.
  EXPECT_EQ(port_.Sent, (std::vector<std::string>{"1058 Zeta mode 0 options 0 password ", "1008 Zeta"}));
  EXPECT_EQ(dialog.ListDBs()->rowCount(), 2);
}

TEST_F(DatabaseDialogsTest, XmlFileWithoutDatabaseNameIsShownNotThrown) {
  test::TempFolder folder{"rvdbdlg"};
  prompts_.FileName = folder / "nameless.xml";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the dialog reads the file.
  std::ofstream(prompts_.FileName) << "<?xml version=\"1.0\"?><RVDatabase><Product ModelNumber=\"A\"/></RVDatabase>";
  TDlgSelectDatabase dialog;
  Fill(dialog);
  dialog.Mode = 2;
  dialog.Prepare(port_, true);
  // Opening the pop-up makes row 0 the one its items work on, and hiding it again does not undo
  // that.
  dialog.PopupAt(0, Qt::RightButton);
  dialog.PopupMenu()->hide();
  // The entry for XML is a submenu. Its first action is checked by its text, so a changed order
  // fails there and does not run some other import.
  QAction* all = dialog.MenuItem("Import Master Data From XML")->menu()->actions().front();
  ASSERT_EQ(all->text(), "All Products");
  all->trigger();
  ASSERT_EQ(prompts_.Messages.size(), 1u);
  EXPECT_NE(prompts_.Messages[0].Text.find("Cannot import an XML database with no Name."), std::string::npos);
  // The missing name is found while the file is read, so the user gets one message and the port no
  // request at all.
  EXPECT_TRUE(port_.Sent.empty());
}

// Typed text is filtered character by character, and the button opens only for a name that is not
// empty and not in the list. Lists and mode are set before the dialog is shown.
TEST_F(DatabaseDialogsTest, NameEditHoldsTheRule) {
  TDlgCreateDatabase dialog;
  int beeps = 0;
  dialog.OnBeep = [&beeps] { ++beeps; };
  dialog.SetNames({"Sales", "Demo"});
  dialog.Mode = 0;
  dialog.show();
  QLineEdit* edit = dialog.EditDBName();
  struct Case {
    const char* typed;
    const char* text;
    int beeps;
    bool enabled;
  } cases[] = {
      {"Sal-es", "Sales", 1, false},  // "-" dropped, and "Sales" is listed
      {" ", "", 0, false},            // a leading space leaves the edit empty
      {"SALES", "SALES", 0, false},
      {"East/West", "EastWest", 1, true},
      {"Spring (2026)", "Spring (2026)", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    edit->clear();
    // Reset after the edit is cleared, so only beeps caused by the typed keys are counted.
    beeps = 0;
    // Each character arrives as its own key event. In "East/West" just the slash is refused, with
    // one beep, and "EastWest" remains.
    QTest::keyClicks(edit, c.typed);
    EXPECT_EQ(edit->text(), c.text);
    EXPECT_EQ(beeps, c.beeps);
    EXPECT_EQ(dialog.BtnCreateDB()->isEnabled(), c.enabled);
  }
  // The comparison ignores case, so SALES marks the listed "Sales" in red, the sign that the name
  // is taken.
  edit->setText("SALES");
  QListWidgetItem* sales = dialog.DBList()->findItems("Sales", Qt::MatchExactly).front();
  EXPECT_EQ(sales->background().color(), QColor(Qt::red));
  EXPECT_EQ(sales->foreground().color(), QColor(Qt::white));
  test::SaveScreenshot(dialog, "client_dlg_create_database_mode0");
  // A pasted text that breaks the rule changes nothing.
  edit->setText("North");
  // Pasting is judged as a whole. Typed, the same two characters would lose the "-" and leave "x";
  // pasted, they are refused together and "North" stays.
  QApplication::clipboard()->setText("-x");
  edit->selectAll();
  edit->paste();
  EXPECT_EQ(edit->text(), "North");
  // OK trims trailing blanks.
  edit->setText("North  ");
  dialog.accept();
  EXPECT_EQ(edit->text(), "North");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Mode chooses the caption, the button text and whether the retail quotes box shows, and an empty
// list changes the caption again. The button starts closed in every case, even in the last one,
// where no listed name could clash with "Sales".
TEST_F(DatabaseDialogsTest, NamingModesStartAsTheyShould) {
  struct Case {
    std::uint8_t mode;
    bool listed;
    const char* caption;
    const char* button;
    bool enabled, retail;
  } cases[] = {
      {0, true, "Create New Database", "Create Database", false, false},
      {1, true, "Duplicate Database", "Duplicate Database", false, true},
      {2, true, "Rename Database", "Rename Database", false, false},
      {3, true, "Name Database", "Name Database", false, false},
      {0, false, "Create First Database", "Create Database", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TDlgCreateDatabase dialog;
    if (c.listed) dialog.SetNames({"Sales", "Demo"});
    dialog.Mode = c.mode;
    dialog.InitialName = "Sales";
    dialog.EditDBName()->setText("Sales");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), c.caption);
    EXPECT_EQ(dialog.BtnCreateDB()->text(), c.button);
    EXPECT_EQ(dialog.BtnCreateDB()->isEnabled(), c.enabled);
    EXPECT_EQ(dialog.ChkIncludeRetailQuotes()->isVisible(), c.retail);
    EXPECT_EQ(dialog.DBList()->isVisible(), c.listed);
    // Mode 0 occurs twice in the table, with names and without, so the file name needs the extra
    // word to keep the two pictures apart.
    const std::string shot = std::string("client_dlg_create_database_") + (c.listed ? "mode" : "first") +
                             std::to_string(c.mode);
    test::SaveScreenshot(dialog, shot);
  }
}

// Both password edits follow the same rules, so one loop checks them: letters become capitals, the
// text is masked, and the length stops at 60.
TEST_F(DatabaseDialogsTest, PasswordsBecomeCapitals) {
  TDlgSaveDatabaseOptions save;
  TDlgFilePassword load;
  save.show();
  load.show();
  for (QLineEdit* edit : {save.EditPassword(), load.EditPassword()}) {
    QTest::keyClicks(edit, "abc1");
    EXPECT_EQ(edit->text(), "ABC1");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << "never shown in the clear";
    EXPECT_EQ(edit->maxLength(), 60);
  }
  // Two blanks typed after the password are gone once the dialog is accepted, so Password gives
  // "ABC1" and not "ABC1" with blanks.
  QTest::keyClicks(save.EditPassword(), "  ");
  save.accept();
  EXPECT_EQ(save.Password(), "ABC1");
  save.ChkIncludePictures()->setChecked(true);
  // A new showing is needed here, since the edit is emptied when the dialog appears and not when
  // it closes.
  save.hide();
  save.show();
  EXPECT_TRUE(save.EditPassword()->text().isEmpty()) << "cleared on every showing";
  EXPECT_TRUE(save.ChkIncludePictures()->isChecked()) << "the check boxes keep the last choice";
  test::SaveScreenshot(save, "client_dlg_save_database_options");
  test::SaveScreenshot(load, "client_dlg_file_password");
}

// The left list works like radio buttons with exactly one destination, the right one collects
// sources. Merging opens only when there is at least one source beside the destination.
TEST_F(DatabaseDialogsTest, MergeCountsOnlyTheMouseRelease) {
  TDlgMergeMasters dialog;
  // The available names come first and the denied one after them, so in the destination list row 1
  // is Main, row 2 Sales and row 3 the denied Other.
  dialog.Fill({"Demo", "Main", "Sales"}, {"Other"}, "Main");
  dialog.show();
  QListWidget* into = dialog.ChkListMergeInto();
  QListWidget* from = dialog.ChkListMergeFrom();
  auto click = [](QListWidget* list, int row) {
    // The point is 20 pixels right of the row's centre, well away from the check box at its left
    // end, so the click counts anywhere on the row.
    const QPoint at = list->visualItemRect(list->item(row)).center() + QPoint(20, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  };
  EXPECT_EQ(dialog.Destination(), "Main");
  EXPECT_FALSE(dialog.BtnMerge()->isEnabled());
  click(into, 2);
  EXPECT_EQ(dialog.Destination(), "Sales");
  EXPECT_EQ(into->item(1)->checkState(), Qt::Unchecked) << "one destination";
  click(into, 2);
  EXPECT_EQ(dialog.Destination(), "Sales") << "the checked one stays checked";
  click(into, 3);
  EXPECT_EQ(dialog.Destination(), "Sales") << "a denied database changes nothing";
  click(from, 0);
  EXPECT_EQ(dialog.Sources(), std::vector<std::string>{"Demo"});
  EXPECT_TRUE(dialog.BtnMerge()->isEnabled());
  from->setFocus();
  from->setCurrentRow(1);
  // Space normally toggles a checkable item in a Qt list, so the unchanged state shows that the
  // dialog holds the key back.
  QTest::keyClick(from, Qt::Key_Space);
  EXPECT_EQ(from->item(1)->checkState(), Qt::Unchecked) << "the keyboard changes nothing";
  // With this edition set, Prepare closes the check box for merging quotes.
  dialog.Edition = "rvdataentry";
  dialog.Prepare();
  EXPECT_FALSE(dialog.CbMergeQuotes()->isEnabled());
  test::SaveScreenshot(dialog, "client_dlg_merge_masters");
}

// Kind 0 is worded as XML and kind 1 as CSV. Both start with merging chosen, and the overwrite
// choice is open only while merging is: choosing a new database closes it, and going back opens it
// again.
TEST_F(DatabaseDialogsTest, ImportNamesItsSourceKind) {
  for (std::uint8_t kind : {0, 1}) {
    TDlgImportDB dialog;
    dialog.SourceKind = kind;
    dialog.DatabaseName = "Sales";
    dialog.show();
    const QString k = kind ? "CSV" : "XML";
    EXPECT_EQ(dialog.windowTitle(), "Import Master Data from " + k);
    EXPECT_EQ(dialog.BtnImport()->text(), "Import Master from " + k);
    EXPECT_TRUE(dialog.RadioMergeDB()->isChecked());
    dialog.RadioCreateDB()->setChecked(true);
    EXPECT_FALSE(dialog.RadioOverwrite()->isEnabled());
    dialog.RadioMergeDB()->setChecked(true);
    EXPECT_TRUE(dialog.RadioOverwrite()->isEnabled());
    test::SaveScreenshot(dialog, kind ? "client_dlg_import_db_csv" : "client_dlg_import_db_xml");
  }
}

}  // namespace
}  // namespace rv
