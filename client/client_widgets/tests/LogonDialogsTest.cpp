// The log-on form and the connection and user dialogs offscreen: what each
// wording shows, which choices are open, and what the caller reads back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <filesystem>

#include "client/client_widgets/DlgApproveUser.h"
#include "client/client_widgets/DlgCreateUser.h"
#include "client/client_widgets/DlgSelectConnection.h"
#include "client/client_widgets/FmRVLauncher.h"
#include "client/client_widgets/LogonEdits.h"
#include "client/tests/LogonFakes.h"
#include "core/base/DebugMode.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/Screenshot.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace rv {
namespace {

// Shows the connection, user and launcher dialogs with fakes behind them and checks their wording,
// which buttons open and what is left for the caller. Messages go to this recorder, which stores
// each one and returns the preset answer at once, so no modal box can stop a test. Most state is
// read when a dialog is shown, so the tests set members first, call show, and hide or close before
// setting up the next case. The launcher tests add a recording port and host and their own
// preferences on top of the shared fixture.
class TRecordingPrompts : public TDialogPrompts {
public:
  std::vector<TMessageDlgOptions> Shown;
  int Answer = mrOk;
  int Message(const TMessageDlgOptions& options) override {
    Shown.push_back(options);
    return Answer;
  }
};

class LogonDialogsTest : public ::testing::Test {
protected:
  // Built before every other member here and in the derived fixture, which matters because the
  // launcher form is itself a member and a widget needs the application object.
  test::TAppFirst app_;
  TRecordingPrompts prompts_;
};

// One dialog object serves for both wordings. The first showing has BriefcaseChosen set and asks
// for a connection mode; the second has it cleared and asks for an exit option. The chosen panel
// is the one with the box frame.
TEST_F(LogonDialogsTest, TheSelectConnectionDialogHasTwoWordingsAndNoCancelButton) {
  TDlgSelectConnection dialog;
  dialog.HostName = "depot";
  dialog.BriefcaseChosen = true;
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Select Connection Mode");
  EXPECT_EQ(dialog.LblNetworked()->text(), "Connect to Ravlen Enterprise network on host \"depot\"");
  EXPECT_EQ(dialog.OkButton()->text(), "Select Mode");
  EXPECT_EQ(dialog.PanelBriefcase()->frameShape(), QFrame::Box);
  EXPECT_EQ(dialog.PanelBriefcase()->palette().color(QPalette::Window), QColor(0xFD, 0xFD, 0xA8));
  test::SaveScreenshot(dialog, "DlgSelectConnection_connect");
  // Clicking the label is enough to choose its panel, and the choice is stored at once, before the
  // dialog is closed.
  QTest::mouseClick(dialog.LblNetworked(), Qt::LeftButton);
  EXPECT_FALSE(dialog.BriefcaseChosen);
  EXPECT_EQ(dialog.PanelBriefcase()->frameShape(), QFrame::NoFrame);
  dialog.close();  // the close box
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  dialog.BriefcaseChosen = false;
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Select Exit Option");
  EXPECT_EQ(dialog.LblNetworked()->text(),
            "Stay connected to the network. Keep using databases stored on the server  (no databases kept on this "
            "computer).");
  EXPECT_EQ(dialog.PanelNetworked()->frameShape(), QFrame::Box);
  test::SaveScreenshot(dialog, "DlgSelectConnection_exit");
  dialog.OkButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.BriefcaseChosen);
}

// The button looks only at whether the fields are filled. Whether the two passwords agree is
// checked when the dialog is accepted, so a mismatch leads to a warning and not to a closed
// button.
TEST_F(LogonDialogsTest, TheCreateUserDialogWantsEveryFieldAndTheSamePasswordTwice) {
  TDlgCreateUser dialog(prompts_);
  dialog.EditUserName->setText("kim");
  dialog.EditPassword->setText("Pw");
  // Text left over from an earlier use must not appear for a new user, so creating empties this
  // field on showing, while the passwords given before remain.
  dialog.EditFullName->setText("left from before");
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Create New User");
  EXPECT_TRUE(dialog.EditFullName->text().isEmpty());
  EXPECT_FALSE(dialog.BtnCreateNewUser->isEnabled());
  QTest::keyClicks(dialog.EditConfirmPassword, "pw");
  for (QLineEdit* edit : {dialog.EditFullName, dialog.EditCompany, dialog.EditPhone}) QTest::keyClicks(edit, "x");
  EXPECT_FALSE(dialog.BtnCreateNewUser->isEnabled());  // the e-mail is still empty
  // Return while a field is still empty does nothing at all: the dialog stays and no message
  // appears.
  QTest::keyClick(dialog.EditPhone, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(prompts_.Shown.empty());
  QTest::keyClicks(dialog.EditEmail, "kim@example.com");
  ASSERT_TRUE(dialog.BtnCreateNewUser->isEnabled());
  test::SaveScreenshot(dialog, "DlgCreateUser_create");
  // A confirmation that differs only in case is another password.
  QTest::keyClick(dialog.EditEmail, Qt::Key_Return);
  ASSERT_EQ(prompts_.Shown.size(), 1u);
  EXPECT_EQ(prompts_.Shown[0].Caption, "Passwords Mismatched");
  EXPECT_EQ(prompts_.Shown[0].Kind, mkWarning);
  EXPECT_TRUE(dialog.isVisible());
  dialog.EditConfirmPassword->setText("Pw");
  dialog.BtnCreateNewUser->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  // In edit mode showing keeps the fields. They are all filled from the first half of the test, so
  // the button is open at once.
  dialog.EditMode = true;
  dialog.show();
  EXPECT_EQ(dialog.BtnCreateNewUser->text(), "Change User Info");
  EXPECT_EQ(dialog.EditFullName->text(), "x");
  EXPECT_TRUE(dialog.BtnCreateNewUser->isEnabled());
  test::SaveScreenshot(dialog, "DlgCreateUser_edit");
}

// Showing resets what was set before it: the second user and the old password give way to the
// first user and an empty edit.
TEST_F(LogonDialogsTest, TheApproveUserDialogWantsAPassword) {
  TDlgApproveUser dialog;
  dialog.NewUserName = "kim";
  dialog.ComboUserName->addItems({"pat", "lee"});
  dialog.ComboUserName->setCurrentIndex(1);
  dialog.EditPassword->setText("old");
  dialog.show();
  EXPECT_EQ(dialog.ComboUserName->currentText(), "pat");
  EXPECT_TRUE(dialog.EditPassword->text().isEmpty());
  EXPECT_FALSE(dialog.BtnApproveNewUser->isEnabled());
  EXPECT_NE(dialog.LblInstructions->text().indexOf("new user account for \"kim\"."), -1);
  // With no password Return leaves the dialog open; the same key accepts it once something has
  // been typed.
  QTest::keyClick(dialog.EditPassword, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  QTest::keyClicks(dialog.EditPassword, "patpw");
  test::SaveScreenshot(dialog, "DlgApproveUser");
  QTest::keyClick(dialog.EditPassword, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

class LauncherFormTest : public LogonDialogsTest {
protected:
  // The members, the form among them, are already built when this body runs. The preferences set
  // here still count, because the form works with the same object and reads it when shown.
  LauncherFormTest() {
    ::setenv("RAVLEN_REGISTRY", (temp_ / "registry.ini").c_str(), 1);
    prefs_.Dirs.SetRootDir(temp_.path());
    std::filesystem::create_directories(temp_ / "Admin/Settings");
    prefs_.ClientPrefs.UserName = "pat";
    prefs_.ClientPrefs.HostName = "127.0.0.1";
    form_.Controller().RunningInstances = [] { return 1; };
    // The clock is fixed at one after LastUpdate and 99 before UpdateReminder, so the outcome does
    // not depend on the day the tests run.
    form_.Controller().Now = [] { return 46001.0; };
    prefs_.ClientPrefs.LastUpdate = 46000;
    prefs_.ClientPrefs.UpdateReminder = 46100;
  }

  test::TempFolder temp_{"rv_launcher_"};
  TRVPrefs prefs_;
  test::TRecordingPort port_;
  test::TRecordingHost host_;
  // The form receives all the objects above it, so it is declared last: they exist before it and
  // are destroyed after it.
  TFmRVLauncher form_{prefs_, port_, host_, prompts_};
};

// The caption is worked out at each showing, so the form is hidden between the cases. An enabled
// server wins over the stand-alone wording, as the last row shows.
TEST_F(LauncherFormTest, TheCaptionNamesTheRoad) {
  struct TCase {
    TRVCommunicationMode Mode;
    bool ServerHost;
    const char* Caption;
  } cases[] = {
      {cmStandAlone, false, "Ravlen Enterprise  [Stand-alone]"},
      {cmRemote, false, "Ravlen Enterprise  [Connected]  Host=127.0.0.1"},
      {cmBoth, false, "Ravlen Enterprise  [Connected]  Host=127.0.0.1"},
      {cmStandAlone, true, "Ravlen Enterprise  [HOST SERVER]"},
  };
  for (const TCase& c : cases) {
    prefs_.ClientPrefs.CommunicationMode = c.Mode;
    prefs_.ServerPrefs.ServerEnabled = c.ServerHost;
    form_.show();
    EXPECT_EQ(form_.windowTitle().toStdString(), c.Caption);
    form_.hide();
  }
  prefs_.ServerPrefs.ServerEnabled = false;
  // The same mode gave "[Connected]" in the table above. The database folder now present under the
  // root is the only difference, and it turns the caption into "[Briefcase]".
  prefs_.ClientPrefs.CommunicationMode = cmBoth;
  std::filesystem::create_directories(temp_ / "Databases/Demo.RV5");
  form_.show();
  EXPECT_EQ(form_.windowTitle(), "Ravlen Enterprise  [Briefcase]  Host=127.0.0.1");
}

// Logging in takes a name and a password. A refused attempt must leave the form ready for another
// with both edits still filled, which the second half relies on when it only clicks the button.
TEST_F(LauncherFormTest, LogInIsOpenOnlyWithBothEditsAndAFailureKeepsTheFormOpen) {
  prefs_.ClientPrefs.CommunicationMode = cmRemote;
  // Listed with a capital P while the test types a small one, so the user has to be found without
  // regard to case.
  port_.Listed.push_back(test::User("Pat (1)_", false));
  form_.show();
  EXPECT_EQ(form_.EditUserName->text(), "pat");
  EXPECT_FALSE(form_.BtnOK->isEnabled());
  form_.EditUserName->clear();
  // The point and the "<" are dropped, while blanks, brackets, digits and the underscore are kept.
  QTest::keyClicks(form_.EditUserName, "p.a<t (1)_");
  EXPECT_EQ(form_.EditUserName->text(), "pat (1)_");
  QTest::keyClick(form_.EditUserName, Qt::Key_Return);
  // With the password still empty, Return must not reach the port at all.
  EXPECT_TRUE(port_.Calls.empty());
  QTest::keyClicks(form_.EditPassword, "secret");
  ASSERT_TRUE(form_.BtnOK->isEnabled());
  test::SaveScreenshot(form_, "FmRVLauncher");
  port_.LogonResult = ERROR_INVALIDPASSWORD;
  QTest::keyClick(form_.EditPassword, Qt::Key_Return);
  ASSERT_EQ(prompts_.Shown.size(), 1u);
  EXPECT_EQ(prompts_.Shown[0].Caption, "Incorrect Password");
  EXPECT_TRUE(form_.isVisible());
  EXPECT_TRUE(form_.BtnOK->isEnabled());
  EXPECT_TRUE(form_.EditPassword->isEnabled());
  // A failed log-on ends with a log-off, so the next attempt does not start on a half-open
  // connection.
  EXPECT_EQ(port_.Calls.back(), "logoff");

  port_.LogonResult = RESULT_OK;
  form_.BtnOK->click();
  EXPECT_EQ(form_.result(), QDialog::Accepted);
  // The host is told the name as it was typed, not as the user list spells it.
  EXPECT_EQ(host_.Calls.front(), "logged on pat (1)_");
}

// Name and password are handed over before the form is shown. The given name replaces the "pat"
// from the preferences, and the log-on follows from a timer without any key or click.
TEST_F(LauncherFormTest, TheCommandLineLogsOnByItselfShortlyAfterShowing) {
  prefs_.ClientPrefs.CommunicationMode = cmRemote;
  form_.SetCommandLineLogon({"lee", "leepw"});
  port_.Listed.push_back(test::User("lee", false));
  QElapsedTimer clock;
  // Started before the form is shown, so the measured time covers the whole delay and the lower
  // bound below cannot fail because of slow painting.
  clock.start();
  form_.show();
  EXPECT_EQ(form_.EditUserName->text(), "lee");
  // The timer fires only while events are processed, so the wait pumps the event loop itself and
  // gives up after five seconds.
  ASSERT_TRUE(test::WaitUntil([&] { return form_.result() == QDialog::Accepted; }, std::chrono::seconds(5), [] {
    QCoreApplication::processEvents();
  }));
  EXPECT_GE(clock.elapsed(), 240);
  // Exactly one password was sent, so the automatic log-on ran once.
  EXPECT_EQ(port_.Passwords, (std::vector<std::string>{"leepw"}));
}

TEST_F(LauncherFormTest, CtrlAltDSwitchesTheDebugMode) {
  // The debug mode is global to the process. The value found here is put back at the end so that
  // later tests are not affected.
  const bool before = RVDebugMode();
  // The switch is made only after a question, so the recorder has to agree to it.
  prompts_.Answer = mrYes;
  form_.show();
  QTest::keyClick(&form_, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_EQ(prompts_.Shown.size(), 1u);
  EXPECT_EQ(prompts_.Shown[0].Caption, before ? "Disable Debug Mode" : "Enable Debug Mode");
  EXPECT_NE(RVDebugMode(), before);
  SetRVDebugMode(before);
}

}  // namespace
}  // namespace rv
