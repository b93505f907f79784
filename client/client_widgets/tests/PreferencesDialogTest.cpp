// The preferences dialog offscreen: what each page shows and stores, the
// mode change that ends the program, the proxy password kept sealed, the
// pages a missing plug-in or an edition hides, the user's own record.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "client/ClientSession.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/DlgCreateUser.h"
#include "client/client_widgets/DlgPreferences.h"
#include "client/client_widgets/LogonEdits.h"
#include "client/client_widgets/PreferencesCommand.h"
#include "client/client_widgets/ProxySettingsBox.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/Screenshot.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Takes the place of the message boxes: each message is recorded and answered at once with Answer,
// so no test waits for a user. A test may change Answer between two calls.
class TAnsweringPrompts : public TDialogPrompts {
public:
  std::vector<TMessageDlgOptions> Shown;
  int Answer = mrOk;
  int Message(const TMessageDlgOptions& options) override {
    Shown.push_back(options);
    return Answer;
  }
  // Looks through everything recorded since Shown was last cleared, and the caption must match
  // exactly. A loop over cases has to clear Shown, or an earlier case's message would count.
  bool Showed(const std::string& caption) const {
    for (const auto& m : Shown)
      if (m.Caption == caption) return true;
    return false;
  }
};

// The engine's side of the own record: what 1010 answers, what 1067 got.
class TOwnRecordFake : public IOwnRecordPort {
public:
  TRVUserDef Stored;
  struct TSent {
    std::string OldName, Name, Password, Telephone;
  };
  std::vector<TSent> Sent;
  // When set, RetrieveUserInfo throws it as the error text before it fills in any field.
  // UpdateUser does not look at it.
  std::string Fail;
  void RetrieveUserInfo(TRVUserDef& user) override {
    if (!Fail.empty()) throw std::runtime_error(Fail);
    user.Name = Stored.Name;
    user.FullName = Stored.FullName;
    user.CompanyName = Stored.CompanyName;
    user.Telephone = Stored.Telephone;
    user.Email = Stored.Email;  // 1010 answers no password
  }
  void UpdateUser(const std::string& oldName, const TRVUserDef& user, const std::string& newPassword) override {
    // Checked inside the fake, so each update in every test is covered. The new password travels
    // only as the separate argument.
    EXPECT_TRUE(user.Password.empty()) << "the record itself carries no password";
    Sent.push_back({oldName, user.Name, newPassword, user.Telephone});
  }
};

// Each test gets its own temporary root, key folder, preferences and plug-in copy. The dialogs
// reach the fixture through the setup that MakeSetup builds, so a test reads the outcome from
// prefs_, prompts_, own_ and the plain members.
class PreferencesDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Sends the key file to a temporary folder before any dialog can seal a password, so the tests
    // leave the user's own key alone.
    setenv("RV_SECRET_KEY_FILE", (keys_.path() + "/secret.key").c_str(), 1);
    // The programs folder has to exist before the plug-in can be copied into it.
    for (const std::string& d : {place_.ProgramsDir, place_.StagingDir, place_.SettingsDir}) fs::create_directories(d);
    fs::copy_file(RV_UPDATE_PLUGIN, place_.ProgramsDir + kUpdatePluginFile);
    UseFolderRegistry(prefs_);
    prefs_.Dirs.SetRootDir(root_.path());
    prefs_.ClientPrefs.CommunicationMode = cmStandAlone;
    own_.Stored.Name = "kim";
    own_.Stored.FullName = "Kim Lee";
    own_.Stored.CompanyName = "Acme";
    own_.Stored.Telephone = "555-0100";
    own_.Stored.Email = "kim@example.com";
  }
  // The environment belongs to the whole process. Left set, it would point later tests at a folder
  // that is deleted with this fixture.
  void TearDown() override { unsetenv("RV_SECRET_KEY_FILE"); }

  // The preferences live in the temporary root's folder registry, as the
  // client's do: the registry store is one file shared by every process.
  void UseFolderRegistry(TRVPrefs& prefs) {
    prefs.SetFolderRoot(root_.path() + "/Admin/");
    prefs.SetUseRegistry(false);
  }

  // Builds a new setup for each call, so a test can change one field without affecting its next
  // dialog. The setup holds pointers to fixture members and lambdas over this, so it is valid only
  // while the fixture lives.
  TPreferencesSetup MakeSetup() {
    return {.UpdatePlace = place_,
            .RemotePort = true,
            .ShortDateFormat = "dd/MM/yyyy",
            .AutoDefaults = &autoDefaults_,
            .SaveAutoDefaults = [this] { ++autoDefaultSaves_; },
            .OwnRecord = &own_,
            .Prompts = &prompts_,
            .BrowseFolder = [this](const std::string& start) {
              // Answers with a fixed folder instead of opening a chooser, and keeps the start
              // folder the dialog passed in.
              browsedFrom_ = start;
              return root_.path() + "/Backups";
            }};
  }

  test::TAppFirst app_;
  test::TempFolder keys_{"rvprefkeys"};
  // Must stay above place_, whose initializer reads root_.path().
  test::TempFolder root_{"rvprefs"};
  TUpdatePluginPlace place_{root_.path() + "/Programs/", root_.path() + "/System/bin/",
                            root_.path() + "/Admin/Settings/Plugins/", ""};
  TRVPrefs prefs_;
  TAnsweringPrompts prompts_;
  TOwnRecordFake own_;
  int autoDefaults_ = 4;
  int autoDefaultSaves_ = 0;
  std::string browsedFrom_;
};

// 900 and 0 are both shown and saved as 800, while 1600 and 4000 pass through unchanged. Saving
// writes the shown value back even though nobody edited it.
TEST_F(PreferencesDialogTest, SheetOptionsShowAndStoreTheirValues) {
  struct Case {
    int stored;
    const char* shown;
    int saved;
  } cases[] = {{900, "800", 800}, {1600, "1600", 1600}, {4000, "4000", 4000}, {0, "800", 800}};
  for (const Case& c : cases) {
    prefs_.ClientPrefs.MaximumPictureResolution = c.stored;
    TDlgPreferences dialog(prefs_, MakeSetup());
    dialog.show();
    EXPECT_EQ(dialog.MaxSize()->currentText().toStdString(), c.shown) << c.stored;
    // Called directly, so the values reach prefs_ without the dialog being accepted.
    dialog.SaveFields();
    EXPECT_EQ(prefs_.ClientPrefs.MaximumPictureResolution, c.saved) << c.stored;
  }
  TDlgPreferences dialog(prefs_, MakeSetup());
  dialog.show();
  EXPECT_EQ(dialog.AutoDefaults()->maximum(), 99);
  EXPECT_EQ(dialog.ReminderDays()->maximum(), 30);
  EXPECT_EQ(dialog.HostPort()->maximum(), 65535);
  EXPECT_EQ(dialog.Proxy()->Port()->maximum(), 65535);
  EXPECT_EQ(dialog.BackupCount()->minimum(), 3);
  EXPECT_EQ(dialog.BackupCount()->maximum(), 100);
  dialog.AlwaysResize()->setChecked(true);
  dialog.AutoDefaults()->setValue(9);
  // The argument picks the export kind: 2 is the button that stores rePDF.
  dialog.ReportExport(2)->setChecked(true);
  dialog.RegionalDate()->setChecked(true);
  dialog.SaveFields();
  EXPECT_EQ(prefs_.ClientPrefs.ResizePictures, rsAlwaysResize);
  EXPECT_EQ(autoDefaults_, 9);
  // SaveFields has run five times by now, four of them in the loop without touching this value,
  // yet the callback ran once.
  EXPECT_EQ(autoDefaultSaves_, 1);
  EXPECT_EQ(prefs_.ClientPrefs.ReportExport, rePDF);
  EXPECT_TRUE(prefs_.ClientPrefs.UseRegionalDateSettings);
  EXPECT_TRUE(prompts_.Showed("Regional Date Display"));
}

TEST_F(PreferencesDialogTest, TheDefaultSystemDateFormatLeavesNoRegionalChoice) {
  // The stored choice is regional on purpose: with this system format the dialog must still show
  // the default date as chosen and switch the regional button off.
  prefs_.ClientPrefs.UseRegionalDateSettings = true;
  TPreferencesSetup setup = MakeSetup();
  setup.ShortDateFormat = "DD-mmm-YY";
  TDlgPreferences dialog(prefs_, setup);
  dialog.show();
  EXPECT_TRUE(dialog.DefaultDate()->isChecked());
  EXPECT_FALSE(dialog.RegionalDate()->isEnabled());
  EXPECT_TRUE(dialog.RegionalSample()->text().isEmpty());
  // The counterpart: the same stored choice with the setup's dd/MM/yyyy keeps the regional button
  // chosen and gives it a sample text.
  TDlgPreferences other(prefs_, MakeSetup());
  other.show();
  EXPECT_TRUE(other.RegionalDate()->isChecked());
  EXPECT_FALSE(other.RegionalSample()->text().isEmpty());
}

// What counts is the change, not the button: choosing Connected ends the program from cmStandAlone
// but not from cmRemote, where it is already the mode.
TEST_F(PreferencesDialogTest, AChangedModeEndsTheProgramAndTheSameModeDoesNot) {
  struct Case {
    TRVCommunicationMode stored;
    const char* choose;
    bool ends;
  } cases[] = {{cmStandAlone, "Connected", true}, {cmRemote, "Connected", false}, {cmBoth, "Stand-alone", true},
               {cmBoth, "", false}};
  for (const Case& c : cases) {
    prefs_.ClientPrefs.CommunicationMode = c.stored;
    // Without this, the message of an earlier case would satisfy Showed in a later one.
    prompts_.Shown.clear();
    TDlgPreferences dialog(prefs_, MakeSetup());
    QMainWindow window;
    window.show();
    // ExecutePreferences blocks while the dialog is open, so the user's part is queued first and
    // runs from the dialog's own event loop. Without the accept() at its end the call would not
    // return.
    QTimer::singleShot(0, &dialog, [&] {
      for (QRadioButton* radio : {dialog.StandAlone(), dialog.Briefcase(), dialog.Connected()})
        if (radio->text() == c.choose) {
          EXPECT_TRUE(radio->isEnabled()) << c.choose;
          radio->setChecked(true);
        }
      dialog.accept();
    });
    ExecutePreferences(dialog, true, window, prompts_);
    // The result code, the message and the closed window must agree for each case.
    EXPECT_EQ(dialog.result() == TDlgPreferences::mrModeChanged, c.ends) << c.choose;
    EXPECT_EQ(prompts_.Showed("Switching Network Mode"), c.ends) << c.choose;
    EXPECT_EQ(window.isVisible(), !c.ends) << c.choose;
  }
  // Not an administrator: the modes and the host are shown, not changed.
  TDlgPreferences dialog(prefs_, MakeSetup());
  dialog.show();
  EXPECT_FALSE(dialog.Briefcase()->isEnabled());
  EXPECT_FALSE(dialog.HostName()->isEnabled());
}

// The inner block destroys the first dialog before the folder is searched, so the search sees the
// files as they are left behind.
TEST_F(PreferencesDialogTest, TheProxyPasswordIsNeverSavedInClear) {
  {
    TDlgPreferences dialog(prefs_, MakeSetup());
    dialog.show();
    ASSERT_TRUE(dialog.PageShown(dialog.UpdatesPage()));
    dialog.Proxy()->UseProxy()->setChecked(true);
    dialog.Proxy()->Address()->setText("10.0.0.7");
    dialog.Proxy()->Password()->setText("Pq4-proxy-Secret");
    dialog.Proxy()->Version()->setCurrentIndex(2);
    dialog.accept();
  }
  // Searches every file below the root, settings included. grep prints nothing when there is no
  // match, and it also prints a line for a match in a binary file, so the output must be empty.
  EXPECT_EQ(test::RunCommand("grep -r 'Pq4-proxy-Secret' " + test::ShellQuote(root_.path())).output, "");
  TDlgPreferences again(prefs_, MakeSetup());
  again.show();
  EXPECT_EQ(again.Proxy()->Password()->text().toStdString(), "Pq4-proxy-Secret");
  // The index 2 set above comes back as this entry, which ties the position in the list to its
  // name.
  EXPECT_EQ(again.Proxy()->Version()->currentText().toStdString(), "Socks4A");
  EXPECT_TRUE(again.Proxy()->Address()->isEnabled());
}

TEST_F(PreferencesDialogTest, AMissingOrBrokenUpdatePluginHidesOnlyTheUpdatesPage) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no plug-in file
  } cases[] = {{"missing", nullptr}, {"broken", "not a shared library"}};
  for (const Case& c : cases) {
    // Removes the copy made by SetUp. In the second round the file is already gone, which
    // fs::remove accepts without an error.
    fs::remove(place_.ProgramsDir + kUpdatePluginFile);
    if (c.content) WriteFileAtomic(place_.ProgramsDir + kUpdatePluginFile, c.content);
    TDlgPreferences dialog(prefs_, MakeSetup());
    dialog.show();
    EXPECT_FALSE(dialog.PageShown(dialog.UpdatesPage())) << c.name;
    for (QWidget* page : {dialog.SheetPage(), dialog.NetworkPage(), dialog.BackupPage(), dialog.ReportsPage()})
      EXPECT_TRUE(dialog.PageShown(page)) << c.name;
    // Entry 3 of the list is 1600. Changing and saving it shows that the rest of the dialog still
    // works without the plug-in.
    dialog.MaxSize()->setCurrentIndex(3);
    EXPECT_EQ(dialog.SaveFields(), QDialog::Accepted);
    EXPECT_EQ(prefs_.ClientPrefs.MaximumPictureResolution, 1600) << c.name;
  }
}

// The first dialog combines remote mode with hidden internet settings, the second stand-alone mode
// with the retail edition. Each loses different pages: the first backup, misc and updates, the
// second networking.
TEST_F(PreferencesDialogTest, PagesFollowTheModeAndTheEdition) {
  prefs_.ClientPrefs.CommunicationMode = cmRemote;
  TPreferencesSetup setup = MakeSetup();
  setup.InternetSettingsVisible = false;
  TDlgPreferences connected(prefs_, setup);
  connected.show();
  EXPECT_FALSE(connected.PageShown(connected.BackupPage()));
  EXPECT_FALSE(connected.PageShown(connected.MiscPage()));
  EXPECT_FALSE(connected.PageShown(connected.UpdatesPage()));
  EXPECT_TRUE(connected.DeleteCachedLink()->isEnabled());
  // A fresh setup, so that the hidden internet settings of the first half do not carry over.
  setup = MakeSetup();
  setup.RetailEdition = true;
  prefs_.ClientPrefs.CommunicationMode = cmStandAlone;
  TDlgPreferences retail(prefs_, setup);
  retail.show();
  EXPECT_FALSE(retail.PageShown(retail.NetworkPage()));
  EXPECT_FALSE(retail.ReminderDays()->isEnabled());
  // The reminder is not only disabled in this edition but also held at 1 day.
  EXPECT_EQ(retail.ReminderDays()->value(), 1);
}

TEST_F(PreferencesDialogTest, BackupOptionsAreKeptAcrossARestart) {
  {
    TDlgPreferences dialog(prefs_, MakeSetup());
    dialog.show();
    dialog.BackupEnabled()->setChecked(false);
    // The count can be edited only while backups are switched on, so the box is checked again
    // before the value is set.
    EXPECT_FALSE(dialog.BackupCount()->isEnabled());
    dialog.BackupEnabled()->setChecked(true);
    EXPECT_TRUE(dialog.BackupCount()->isEnabled());
    dialog.ChooseBackupFolder();
    EXPECT_EQ(dialog.BackupPath()->text().toStdString(), root_.path() + "/Backups");
    // Lies within the allowed 3 to 100; a spin box would clamp a value outside its range and the
    // later comparison would fail.
    dialog.BackupCount()->setValue(17);
    dialog.BackupPics()->setChecked(true);
    dialog.accept();
  }
  // A second preferences object that shares only the folder with the first, so what it holds after
  // Load() was read from disk.
  TRVPrefs restarted;
  UseFolderRegistry(restarted);
  restarted.Load();
  EXPECT_EQ(restarted.ClientPrefs.BackupCount, 17);
  EXPECT_TRUE(restarted.ClientPrefs.BackupPics);
  EXPECT_EQ(restarted.ClientPrefs.BackupPath, root_.path() + "/Backups");
  EXPECT_FALSE(browsedFrom_.empty());
}

// Folders go by their extension in either case: Sales.PC5 and Old.pc5 are deleted with their
// contents, while the folder Keep and the loose file notes.txt stay.
TEST_F(PreferencesDialogTest, CachedPicturesOfEveryDatabaseAreDeleted) {
  const std::string pictures = prefs_.Dirs.PictureDir();
  for (const char* folder : {"Sales.PC5", "Old.pc5", "Keep"}) {
    fs::create_directories(pictures + folder + "/sub");
    WriteFileAtomic(pictures + folder + "/sub/a.jpg", "x");
  }
  WriteFileAtomic(pictures + "notes.txt", "x");
  TDlgPreferences dialog(prefs_, MakeSetup());
  dialog.show();
  // The first call is refused at the question and must leave the folders in place; only the second
  // is confirmed.
  prompts_.Answer = mrNo;
  dialog.DeleteCachedPictures();
  EXPECT_TRUE(fs::exists(pictures + "Sales.PC5"));
  prompts_.Answer = mrYes;
  dialog.DeleteCachedPictures();
  EXPECT_FALSE(fs::exists(pictures + "Sales.PC5"));
  EXPECT_FALSE(fs::exists(pictures + "Old.pc5"));
  EXPECT_TRUE(fs::exists(pictures + "Keep/sub/a.jpg"));
  EXPECT_TRUE(fs::exists(pictures + "notes.txt"));
  EXPECT_TRUE(prompts_.Showed("Pictures Deleted"));
}

// The first case keeps the name and types no password, the second changes both. The update must
// carry the old name either way, and the password exactly as typed.
TEST_F(PreferencesDialogTest, TheOwnRecordIsSentUnderTheOldNameWithOnlyATypedPassword) {
  struct Case {
    const char* typed;
    const char* name;
  } cases[] = {{"", "kim"}, {"New-pass-7", "kimberley"}};
  for (const Case& c : cases) {
    // Each case expects exactly one update, so those of the case before have to go.
    own_.Sent.clear();
    TDlgPreferences dialog(prefs_, MakeSetup());
    dialog.show();
    // The click below opens the edit dialog and blocks, so filling it in is queued beforehand and
    // runs while it is open.
    QTimer::singleShot(0, &dialog, [&] {
      TDlgCreateUser& edit = dialog.CreateUserDialog();
      // The retrieved record has no password, so the field starts empty; text in it means that the
      // user wants a new one.
      EXPECT_TRUE(edit.EditPassword->text().isEmpty());
      EXPECT_EQ(edit.EditFullName->text().toStdString(), "Kim Lee");
      EXPECT_TRUE(edit.BtnCreateNewUser->isEnabled());
      if (*c.typed == 0) test::SaveScreenshot(edit, "client_preferences_own_record");
      edit.EditUserName->setText(c.name);
      edit.EditPassword->setText(c.typed);
      edit.EditConfirmPassword->setText(c.typed);
      edit.EditPhone->setText("555-0199");
      edit.BtnCreateNewUser->click();
    });
    dialog.ChangeUserButton()->click();
    ASSERT_EQ(own_.Sent.size(), 1u) << c.typed;
    // The fake's stored record does not change, so both cases start from kim, and kimberley
    // appears only as the new name.
    EXPECT_EQ(own_.Sent[0].OldName, "kim");
    EXPECT_EQ(own_.Sent[0].Name, c.name);
    EXPECT_EQ(own_.Sent[0].Password, c.typed);
    EXPECT_EQ(own_.Sent[0].Telephone, "555-0199");
  }
  // With the read failing, the command must stop at the message. No timer is queued to close an
  // edit dialog here, so one that opened would hold up the test.
  own_.Fail = "The server is not running.";
  TDlgPreferences dialog(prefs_, MakeSetup());
  dialog.show();
  dialog.ChangeOwnRecord();
  EXPECT_TRUE(prompts_.Showed("No User Information"));
}

// The port's reason is shown as text, never read as the dialog's mark-up.
TEST_F(PreferencesDialogTest, AFailedRecordReadShowsTheReasonAsText) {
  own_.Fail = "Refused <Bfs20>kim";
  TDlgPreferences dialog(prefs_, MakeSetup());
  dialog.show();
  dialog.ChangeOwnRecord();
  ASSERT_EQ(prompts_.Shown.size(), 1u);
  const std::string& text = prompts_.Shown[0].Msg;
  // The words before the tag must survive, while the tag may not reach the message in its raw
  // form, where it would be taken as formatting.
  EXPECT_NE(text.find("Refused "), std::string::npos) << text;
  EXPECT_EQ(text.find("<Bfs20>"), std::string::npos) << text;
}

// The dialog's address is noted in both runs. Equal pointers show that the window keeps one dialog
// and opens it again instead of building a new one.
TEST_F(PreferencesDialogTest, TheMainWindowsCommandShowsOneDialogOnItsSession) {
  TClientSession session(prefs_);
  TClientMainWindow window(session, prompts_);
  TRVUserDef user;
  user.Administrator = true;
  std::vector<TDlgPreferences*> shown;
  for (int run = 0; run < 2; ++run) {
    QTimer::singleShot(0, &window, [&] {
      auto* dialog = qobject_cast<TDlgPreferences*>(QApplication::activeModalWidget());
      // An ASSERT inside a lambda leaves only the lambda, not the test.
      ASSERT_NE(dialog, nullptr);
      shown.push_back(dialog);
      EXPECT_TRUE(dialog->Administrator);
      EXPECT_EQ(dialog->windowTitle().toStdString(), "Preferences");
      // Closes the dialog without accepting it, so that ShowPreferences returns.
      dialog->reject();
    });
    ShowPreferences(window, user);
  }
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], shown[1]);
}

TEST_F(PreferencesDialogTest, EveryPageOnScreen) {
  prefs_.ClientPrefs.CommunicationMode = cmStandAlone;
  TDlgPreferences dialog(prefs_, MakeSetup());
  dialog.Administrator = true;
  dialog.show();
  // One name for each tab, in tab order, since the loop uses the tab's index to pick the name. A
  // new page needs an entry here at the same position.
  const char* names[] = {"sheet_options", "updates", "networking", "auto_backup", "misc", "reports"};
  for (int i = 0; i < dialog.Pages()->count(); ++i) {
    dialog.Pages()->setCurrentIndex(i);
    // Runs the event loop briefly so that the page just selected is laid out before the picture is
    // taken.
    QTest::qWait(1);
    test::SaveScreenshot(dialog, std::string("client_preferences_") + names[i]);
  }
}

}  // namespace
}  // namespace rv
