// The administration window offscreen without a server: its layout, the
// log-on dialog 100 ms after creation, the menus with their keys and
// states, Find over the tree, Help, Preferences and the status bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "admin/admin_core/AdminClient.h"
#include "admin/admin_core/AdminSettings.h"
#include "admin/admin_widgets/AdminMainWindow.h"
#include "admin/admin_widgets/AdminPrefsDialog.h"
#include "admin/admin_widgets/FindUserDialog.h"
#include "admin/admin_widgets/LoginDialog.h"
#include "admin/admin_widgets/tests/RecordingPrompts.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/QtText.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Drives the administration window with no server behind it. The fixture gives it a settings
// folder of its own, an attached client and a recorder for its prompts, and each test then works
// on that one window. A timer already running in the new window would open the log-on dialog, so
// the tests that are not about it stop it before anything else. Dialogs block their caller, so a
// test queues a single-shot callback first and that callback answers the dialog from inside its
// event loop.
QString WithoutMnemonic(QString text) { return text.remove('&'); }

class AdminMainWindowTest : public ::testing::Test, public test::TAppFirst {
protected:
  AdminMainWindowTest() : settings_(temp_.path() + "/"), window_(settings_, pages_), client_(settings_) {
    // The members are all constructed by now, so the address of prompts_, declared last, is valid
    // here. Prompts land in prompts_.Shown, where a test can check their text or that none came.
    window_.Prompts = &prompts_;
    window_.AttachClient(client_);
  }

  // Nodes as a logged-on window shows them, without the server.
  void FillTree() {
    // Each entry is a path and its image number. A parent must stand before its children, because
    // a child is attached only to a top-level item already in the tree. The images of Server Info,
    // Users, Events and Logs are those a logged-on window shows in AdminWindowTest.
    const std::vector<std::pair<std::vector<std::string>, int>> nodes = {
        {{"Server Info"}, 13}, {{"Users"}, 0},        {{"Users", "ann"}, 2},
        {{"Users", "bob"}, 0}, {{"Events"}, 4},       {{"Events", "Annual Import"}, 4},
        {{"Logs"}, 11},        {{"Logs", "Server Log"}, 11}};
    QTreeWidget& tree = *window_.Tree();
    for (const auto& [path, image] : nodes) {
      auto* item = new QTreeWidgetItem(QStringList{ToQString(path.back())});
      item->setData(0, kAdminImageRole, image);
      if (path.size() == 1) {
        tree.addTopLevelItem(item);
        continue;
      }
      // For {"Events", "Annual Import"} the search passes Server Info and Users and attaches the
      // item at index 2. Only path.front() is looked up, so the tree is two levels deep.
      for (int i = 0; i < tree.topLevelItemCount(); ++i)
        if (FromQString(tree.topLevelItem(i)->text(0)) == path.front()) tree.topLevelItem(i)->addChild(item);
    }
  }
  // Needs a current item, so a test calls Select or a successful Find first.
  std::string Selected() { return FromQString(window_.Tree()->currentItem()->text(0)); }
  void Select(const char* text) {
    // MatchRecursive is needed to reach children such as "bob"; without it only top-level nodes
    // are searched. The text must exist in the tree, since front() on an empty list is undefined.
    window_.Tree()->setCurrentItem(window_.Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).front());
  }

  // Members are constructed in this order: the folder before the settings that take its path,
  // settings and pages before the window that receives both. Destruction runs backwards, so the
  // folder goes last, after the objects that use it.
  test::TempFolder temp_{"rv_adminmain_"};
  TAdminSettings settings_;
  TAdminPageRegistry pages_;
  TfmMain window_;
  TdmClient client_;
  test::TRecordingPrompts prompts_;
};

TEST_F(AdminMainWindowTest, TheLogOnDialogComes100msAfterTheWindow) {
  // The timer is already active before show(), so the delay does not depend on the window being
  // visible.
  EXPECT_TRUE(window_.StartTimer()->isActive());
  EXPECT_TRUE(window_.StartTimer()->isSingleShot());
  EXPECT_EQ(window_.StartTimer()->interval(), 100);
  window_.show();
  bool shown = false;
  // Looked at once the timer has opened the dialog, which then is cancelled.
  QTimer::singleShot(300, &window_, [&] {
    TdlgLogin& dialog = window_.LoginDialog();
    shown = dialog.isVisible();
    EXPECT_EQ(dialog.windowTitle(), "Login");
    EXPECT_EQ(QApplication::focusWidget(), dialog.PasswordEdit());
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.HostPortEdit()->text(), "11000");
    dialog.HostPortEdit()->clear();
    // Sends real key events, so the filter on typing is put to work: of the seven characters the
    // letter, the dash and the blank are dropped. The field is cleared first because it starts
    // with 11000.
    QTest::keyClicks(dialog.HostPortEdit(), "12a-3 4");
    EXPECT_EQ(dialog.HostPortEdit()->text(), "1234");  // digits only
    test::SaveScreenshot(dialog, "admin_login_dialog");
    // Ends the dialog's own event loop; without it the timer's call would not return to the wait
    // below.
    dialog.reject();
  });
  // Runs the event loop long enough for the dialog at 100 ms and the look at 300 ms, with 300 ms
  // left for the cancel to finish.
  QTest::qWait(600);
  // Still false if the callback never ran or found the dialog hidden, so the checks inside it
  // cannot be skipped unnoticed.
  EXPECT_TRUE(shown);
  EXPECT_FALSE(window_.LoggedOn());
  EXPECT_FALSE(window_.StartTimer()->isActive());
}

TEST_F(AdminMainWindowTest, TheWindowIsLaidOutAsItsUsersKnowIt) {
  window_.StartTimer()->stop();
  window_.show();
  // Lets the pending layout work run, as the sizes read below are settled only after it.
  QApplication::processEvents();
  EXPECT_EQ(window_.palette().color(QPalette::Window), QColor(0xC0, 0xDC, 0xC0));
  EXPECT_EQ(window_.centralWidget()->width(), 633);
  auto* splitter = qobject_cast<QSplitter*>(window_.centralWidget());
  ASSERT_NE(splitter, nullptr);
  EXPECT_EQ(splitter->sizes().front(), 185);
  // isHidden() asks for the widget's own hidden flag, so it holds although the window around it is
  // shown. A log-on brings the area up.
  EXPECT_TRUE(window_.PageArea()->isHidden());
  EXPECT_TRUE(window_.windowTitle().startsWith("Ravlen Administration ")) << window_.windowTitle().toStdString();
  EXPECT_TRUE(window_.windowTitle().contains(" (Build "));
  for (int width : {633, 900}) {
    window_.resize(width, 500);
    QApplication::processEvents();
    // The second panel keeps 100 pixels and the first takes the rest: with a status bar as wide as
    // the window that is 533 at 633 and 800 at 900.
    EXPECT_EQ(window_.StatusPanel(0)->width(), window_.statusBar()->width() - 100) << width;
    EXPECT_EQ(window_.StatusPanel(1)->width(), 100);
  }
}

TEST_F(AdminMainWindowTest, TheMenusHaveTheirKeysAndFirstStates) {
  window_.StartTimer()->stop();
  // menu: "caption key", a leading "-" for a disabled entry; hidden ones left out.
  const std::vector<std::pair<QString, QStringList>> expected = {
      {"File", {"Login to Server...", "-Log Off", "|", "Import Rates...", "Export Rates...", "|", "Preferences...",
                "|", "Exit"}},
      {"Users", {"New User", "-Delete User", "-Remove User From Group", "-Merge Defaults for user... Ctrl+M", "|",
                 "New Group", "-Delete Group"}},
      {"Actions", {"Find Item Ctrl+F", "Find Next F3", "|", "Remove Orphaned Users", "Database Management"}},
      {"Log", {"-Print...", "-Save As...", "-Clear", "-Refresh F5"}},
      {"Changes", {"-Export to Excel Files...", "-Email Changes..."}},
      {"Help", {"Help File F1", "Diagnostics"}},
  };
  // A menu bar also returns the actions of hidden menus, so Changes is counted and compared here
  // although it is not visible yet.
  const QList<QAction*> tops = window_.menuBar()->actions();
  ASSERT_EQ(tops.size(), static_cast<int>(expected.size()));
  for (int i = 0; i < tops.size(); ++i) {
    EXPECT_EQ(WithoutMnemonic(tops[i]->text()), expected[static_cast<std::size_t>(i)].first);
    QStringList shown;
    for (QAction* action : tops[i]->menu()->actions()) {
      if (!action->isVisible()) continue;
      if (action->isSeparator()) {
        shown << "|";
        continue;
      }
      // Builds the form used in the table: a disabled entry with a shortcut becomes "-Merge
      // Defaults for user... Ctrl+M". The mnemonic's ampersand is removed, so moving it to another
      // letter does not fail the test.
      QString line = (action->isEnabled() ? "" : "-") + WithoutMnemonic(action->text());
      if (!action->shortcut().isEmpty()) line += " " + action->shortcut().toString();
      shown << line;
    }
    EXPECT_EQ(shown, expected[static_cast<std::size_t>(i)].second) << tops[i]->text().toStdString();
  }
  // The menu as a whole is disabled, although New User and New Group inside it count as enabled in
  // the table above.
  EXPECT_FALSE(window_.Menu(TAdminMenu::Users)->isEnabled());
  EXPECT_FALSE(window_.Menu(TAdminMenu::Changes)->menuAction()->isVisible());
  // Each menu opened, for a person to look at.
  window_.Menu(TAdminMenu::Changes)->menuAction()->setVisible(true);
  for (QAction* top : tops) {
    // popup() returns at once, unlike exec(), so the loop can paint the menu, save the picture and
    // hide it again.
    top->menu()->popup({0, 0});
    QApplication::processEvents();
    test::SaveScreenshot(*top->menu(), "admin_menu_" + FromQString(WithoutMnemonic(top->text())));
    top->menu()->hide();
  }
}

TEST_F(AdminMainWindowTest, FindWalksTheTreeFromTheSelection) {
  window_.StartTimer()->stop();
  FillTree();
  // Find Next before any Find: nothing happens.
  Select("bob");
  window_.FindNext();
  EXPECT_EQ(Selected(), "bob");
  EXPECT_TRUE(prompts_.Shown.empty());
  struct TCase {
    const char* Start;
    const char* Text;
    const char* Selected;
  };
  // The search begins after the selected node, ignores case, matches part of a text and trims
  // blanks. From "ann", "AN" passes bob and Events and stops at Annual Import. From there "an"
  // finds nothing in the Logs branch, starts again at the top and reaches ann.
  for (const TCase& c : std::vector<TCase>{{"Server Info", "ann", "ann"},
                                           {"ann", "AN", "Annual Import"},
                                           {"Annual Import", "an", "ann"},     // wraps
                                           {"bob", "bo", "bob"},               // only the selection matches
                                           {"Logs", " server ", "Server Log"}}) {
    Select(c.Start);
    window_.FindItemText(c.Text);
    EXPECT_EQ(Selected(), c.Selected) << c.Start << " " << c.Text;
  }
  // The "bo" case is covered too: coming back round to the selected node counts as found, so no
  // message appears.
  EXPECT_TRUE(prompts_.Shown.empty());
  window_.FindItemText("x<y");
  ASSERT_EQ(prompts_.Shown.size(), 1u);
  // Prompt texts are markup, as the tag in the help message further down shows, so a "<" in the
  // search text has to arrive escaped.
  EXPECT_EQ(prompts_.Shown[0].Msg, EscapeMarkupText("Cannot find \"x<y\"."));
  EXPECT_EQ(Selected(), "Server Log");

  // The dialog's text is what Find Next looks for again.
  Select("Server Info");
  // Queued before the action is triggered, because trigger() does not return until the dialog is
  // closed.
  QTimer::singleShot(0, &window_, [&] {
    auto& dialog = window_.Dialogs().Get<TdlgFindUser>();
    QTest::keyClicks(dialog.NameEdit(), "ann");
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
  });
  window_.Action(TAdminAction::FindItem)->trigger();
  EXPECT_EQ(Selected(), "ann");
  // No dialog this time: the stored "ann" is looked for after the node ann, and Annual Import
  // matches because case is ignored.
  window_.Action(TAdminAction::FindNext)->trigger();
  EXPECT_EQ(Selected(), "Annual Import");
}

TEST_F(AdminMainWindowTest, HelpOpensTheFirstFileThereIsOrSaysWhichIsMissing) {
  window_.StartTimer()->stop();
  window_.ProgramFolder = temp_.path() + "/programs/";
  window_.BinFolder = temp_.path() + "/bin/";
  std::vector<std::string> opened;
  // Takes the place of opening the file for real and reports success, so the test sees only which
  // path was chosen.
  window_.OpenHelpFile = [&](const std::string& path) {
    opened.push_back(path);
    return true;
  };
  // Neither folder exists yet, so the search fails and the message names the file in the program
  // folder.
  window_.HelpFile();
  ASSERT_EQ(prompts_.Shown.size(), 1u);
  EXPECT_EQ(prompts_.Shown[0].Msg, "<Bfs9>Cannot find " + window_.ProgramFolder + "RVDataEntry_Server.html");
  EXPECT_EQ(prompts_.Shown[0].Caption, "Help File Not Found");
  EXPECT_EQ(prompts_.Shown[0].FontName, "Arial");
  EXPECT_EQ(prompts_.Shown[0].Captions, std::vector<std::string>{"OK"});
  EXPECT_TRUE(opened.empty());
  // The folder has to exist before the file is written. The program folder stays missing, so the
  // second call shows that the search goes on to RV_Server.html in the bin folder.
  fs::create_directories(window_.BinFolder);
  WriteFileAtomic(window_.BinFolder + "RV_Server.html", "<html></html>");
  window_.Action(TAdminAction::HelpFile)->trigger();
  EXPECT_EQ(opened, std::vector<std::string>{window_.BinFolder + "RV_Server.html"});
}

TEST_F(AdminMainWindowTest, PreferencesKeepTheNewUserFlag) {
  window_.StartTimer()->stop();
  EXPECT_TRUE(settings_.NewUserIsAdmin);
  // Changed in memory only. Finding it in the file later shows that the dialog saves the settings
  // as a whole and not just its own flag.
  settings_.EulaUsers = {"ann"};
  QTimer::singleShot(0, &window_, [&] {
    auto& dialog = window_.Dialogs().Get<TdlgAdminPrefs>();
    EXPECT_TRUE(dialog.NewUsersAdministrators()->isChecked());
    dialog.NewUsersAdministrators()->setChecked(false);
    dialog.accept();
  });
  window_.Preferences();
  EXPECT_FALSE(settings_.NewUserIsAdmin);
  const std::string text = ReadWholeFile(settings_.FileName());
  // Section and key are matched together across a CRLF line end, so the key must come directly
  // under its section. The users are numbered from 000.
  EXPECT_NE(text.find("[EULA]\r\nUser000=ann"), std::string::npos) << text;
  EXPECT_NE(text.find("[NewUser]\r\nIsAdmin=0"), std::string::npos) << text;
}

}  // namespace
}  // namespace rv
