// The log-on form's journeys on real roads: over the socket to the real
// server, and into the linked engine on a fresh stand-alone install, where
// the first account is made and a later one needs an approver whose
// password the engine checks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "client/ClientSession.h"
#include "client/LogonPort.h"
#include "client/client_widgets/ClientLogonHost.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/DlgApproveUser.h"
#include "client/client_widgets/DlgCreateUser.h"
#include "client/client_widgets/FmRVLauncher.h"
#include "client/client_widgets/LogonEdits.h"
#include "client/tests/ClientJourney.h"
#include "core/settings/InstallRoot.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Drives the log-on form from the typed name to the accepted session, once against a server on a
// loopback port and once against the linked engine in a temporary install. TLogonRig joins
// session, window, port, host and form, and its LogIn fills the form and clicks OK. That click
// blocks while a dialog is open, so an answer must be armed with OnNextModal beforehand. The
// prompts class answers a message with its first offered result and keeps the captions, which the
// tests read as the trail of questions.
class TRecordingPrompts : public TDialogPrompts {
public:
  std::vector<std::string> Captions;
  int Message(const TMessageDlgOptions& options) override {
    Captions.push_back(options.Caption);
    return options.Results.empty() ? mrOk : options.Results.front();
  }
  void ShowError(QWidget*, const std::string& text) override { ADD_FAILURE() << text; }
};

// Runs act on the next modal dialog as soon as it shows.
void OnNextModal(std::function<void(QWidget*)> act) {
  // Polls every 10 ms, because the call that opens a dialog does not return until it closes; the
  // timer fires inside the dialog's own event loop.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopped before acting: act may open another dialog, and a timer still running would act on
      // that one too. deleteLater is used because the timer's own signal is still being delivered.
      timer->stop();
      timer->deleteLater();
      act(modal);
    }
  });
  timer->start(10);
}

// The form over a session of the main window, as the program runs it.
struct TLogonRig {
  explicit TLogonRig(TRVPrefs& prefs) : session(prefs), window(session, prompts), port(session), host(window) {
    form.Controller().RunningInstances = [] { return 1; };
    form.ShowLicence = [this] {
      ++licences;
      return true;
    };
  }
  // result() keeps its last value, so after a successful log-on the caller must reset it with
  // setResult(0), or a later refusal would still read as Accepted.
  bool LogIn(const std::string& user, const std::string& password) {
    form.EditUserName->setText(QString::fromStdString(user));
    form.EditPassword->setText(QString::fromStdString(password));
    form.BtnOK->click();
    return form.result() == QDialog::Accepted;
  }

  // Members are built in this order and later ones are handed earlier ones, so the order matters;
  // the form goes first on destruction.
  TRecordingPrompts prompts;
  TClientSession session;
  TClientMainWindow window;
  TClientSessionLogonPort port;
  TClientLogonHost host;
  TFmRVLauncher form{session.Prefs, port, host, prompts};
  int licences = 0;
};

// Reads the account file with a separate tool. With a logon such as "kim:kimpw" the tool also
// tries that password, and its error output is folded in so that a failed check can show it.
std::string ReadUsers(const std::string& root, const std::string& logon = "") {
  return test::RunCommand(test::ShellQuote(RV_FIXTURE_USERS) + " --read " +
                          test::ShellQuote(root + "Admin/RVUsers.bin") + " " + logon + " 2>&1")
      .output;
}

TEST(LogonJourneyTest, AConnectedLogOnSyncsTheSystemFilesButSendsNoProgramUp) {
  test::App();
  test::TClientJourney journey({"pat0:pw0:admin", "pat1:pw1"});
  ASSERT_EQ(InitRVPrefsAt({}, journey.ClientRoot()), "");
  TRVPrefs& prefs = *RVPrefs();
  // A client computer that never went on the road: no database folders.
  prefs.ServerPrefs.ServerEnabled = false;
  fs::remove_all(prefs.Dirs.DatabaseDir());
  prefs.ClientPrefs.CommunicationMode = cmRemote;
  prefs.ClientPrefs.HostName = "127.0.0.1";
  prefs.ClientPrefs.HostPort = journey.Port();
  // Files only this computer has: an administrator's sync sends them up,
  // but never a program.
  const std::string bin = prefs.Dirs.GetBinDir();
  // The manual is the counterpart of the two program files: its arrival on the server proves that
  // the sync ran, so the absence of the others means they were held back.
  std::ofstream(bin + "Manual.pdf") << "%PDF-1.4\n";
  std::ofstream(bin + "libSneaky.so") << "\x7f" "ELF";
  std::ofstream(bin + "Sneaky.rtp") << "\x7f" "ELF";
  {
    TLogonRig rig(prefs);
    rig.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.form));
    EXPECT_EQ(rig.form.windowTitle(), "Ravlen Enterprise  [Connected]  Host=127.0.0.1");
    QTest::keyClicks(rig.form.EditUserName, "pat0");
    QTest::keyClicks(rig.form.EditPassword, "pw0");
    rig.form.BtnOK->click();
    EXPECT_EQ(rig.form.result(), QDialog::Accepted) << ::testing::PrintToString(rig.prompts.Captions);
    EXPECT_TRUE(rig.session.Port.IsRemote());
    EXPECT_EQ(rig.host.CurrentUser().Name, "pat0");
    ASSERT_FALSE(rig.session.EventLog.Lines.empty());
    EXPECT_NE(rig.session.EventLog.Lines.front().find("***** BOOTED ***** Client Log In Success"), std::string::npos);
    EXPECT_EQ(prefs.ClientPrefs.UserName, "pat0");
    rig.session.Port.Logoff();
  }
  const std::string served = journey.ServerRoot() + "System/bin/";
  EXPECT_TRUE(fs::exists(served + "Manual.pdf"));
  EXPECT_FALSE(fs::exists(served + "libSneaky.so"));
  EXPECT_FALSE(fs::exists(served + "Sneaky.rtp"));
  FreeRVPrefs();
}

TEST(LogonJourneyTest, AFreshStandAloneInstallMakesItsFirstAccountAndThenNeedsAnApprover) {
  test::App();
  test::TempFolder temp("rv_logonfresh_");
  ::setenv("RAVLEN_REGISTRY", (temp / "registry.ini").c_str(), 1);
  const std::string root = temp / "client/";
  OpenInstallRoot(root, RV_SERVER_PROGRAM, [](const std::string&) {});
  fs::create_directories(root + "System/bin");
  for (const char* list : {"GPC.csv", "ISO3166.csv"})
    fs::copy_file(std::string(RV_SYSTEM_BIN_DIR) + "/" + list, root + "System/bin/" + list,
                  fs::copy_options::overwrite_existing);
  // Without the account file the install has no user at all, which is what makes the first log-on
  // create one.
  fs::remove(root + "Admin/RVUsers.bin");
  ASSERT_EQ(InitRVPrefsAt({}, root), "");
  TRVPrefs& prefs = *RVPrefs();
  prefs.ServerPrefs.ServerEnabled = false;
  prefs.ClientPrefs.CommunicationMode = cmStandAlone;
  prefs.ClientPrefs.UserName.clear();
  prefs.ClientPrefs.LastUpdate = 46000;
  prefs.ClientPrefs.UpdateReminder = 99999;

  TLogonRig rig(prefs);
  rig.form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.form));
  EXPECT_EQ(rig.form.windowTitle(), "Ravlen Enterprise  [Stand-alone]");
  // Only the confirmation is filled in from the dialog's own password field, which already holds
  // what was typed on the log-on form; the later check of kim:kimpw relies on that.
  auto fillAndCreate = [](QWidget* modal) {
    auto* dialog = qobject_cast<TDlgCreateUser*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->EditConfirmPassword->setText(dialog->EditPassword->text());
    for (QLineEdit* edit : {dialog->EditFullName, dialog->EditCompany, dialog->EditPhone, dialog->EditEmail})
      edit->setText("x");
    dialog->BtnCreateNewUser->click();
  };
  OnNextModal(fillAndCreate);
  // Creating the account does not log on: the form keeps the name, empties the password and waits
  // for a second attempt.
  EXPECT_FALSE(rig.LogIn("kim", "kimpw"));
  EXPECT_EQ(rig.licences, 1);
  EXPECT_EQ(rig.prompts.Captions.back(), "User Account Created");
  EXPECT_EQ(rig.form.EditUserName->text(), "kim");
  EXPECT_TRUE(rig.form.EditPassword->text().isEmpty());
  EXPECT_NE(ReadUsers(root, "kim:kimpw").find("kim\nlog-on ok"), std::string::npos) << ReadUsers(root);
  ASSERT_TRUE(rig.LogIn("kim", "kimpw"));
  rig.session.Port.Logoff();

  // A second account: the approver's wrong password is the engine's refusal.
  rig.form.setResult(0);
  rig.prompts.Captions.clear();
  // Each answer arms the next one: create the user, try to approve, then cancel when the approval
  // is asked again. Capturing by reference works because all of them run inside the LogIn call
  // below, while the locals still exist.
  OnNextModal([&](QWidget* modal) {
    fillAndCreate(modal);
    OnNextModal([&](QWidget* approve) {
      auto* dialog = qobject_cast<TDlgApproveUser*>(approve);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->ComboUserName->currentText(), "kim");
      // Differs from the real password only in case, so the refusal also shows that the check is
      // case-sensitive.
      dialog->EditPassword->setText("KIMPW");
      dialog->BtnApproveNewUser->click();
      OnNextModal([](QWidget* again) { static_cast<TDlgApproveUser*>(again)->BtnCancel->click(); });
    });
  });
  EXPECT_FALSE(rig.LogIn("lee", "leepw"));
  EXPECT_EQ(rig.prompts.Captions,
            (std::vector<std::string>{"Create New User?", "Incorrect Password", "Cannot Create New User"}));
  // A cancelled approval must leave no trace of the new name in the account file.
  EXPECT_EQ(ReadUsers(root).find("lee"), std::string::npos);

  rig.prompts.Captions.clear();
  OnNextModal([&](QWidget* modal) {
    fillAndCreate(modal);
    OnNextModal([](QWidget* approve) {
      auto* dialog = static_cast<TDlgApproveUser*>(approve);
      dialog->EditPassword->setText("kimpw");
      dialog->BtnApproveNewUser->click();
    });
  });
  EXPECT_FALSE(rig.LogIn("lee", "leepw"));
  EXPECT_EQ(rig.prompts.Captions.back(), "User Account Created");
  EXPECT_EQ(rig.licences, 1);  // only the first account shows the licence
  EXPECT_NE(ReadUsers(root, "lee:leepw").find("lee\nlog-on ok"), std::string::npos) << ReadUsers(root);
  EXPECT_TRUE(rig.LogIn("lee", "leepw"));
  rig.session.Port.Logoff();
  FreeRVPrefs();
}

}  // namespace
}  // namespace rv
