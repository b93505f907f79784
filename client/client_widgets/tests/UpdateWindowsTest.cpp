// The update windows: Internet Settings keeps what it shows and never the
// proxy password in clear, the reminder and the licence agreement behave as
// their users expect, and a run with ShowProgress fills TdlgUpdate and stops
// on its Cancel.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>

#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"
#include "client/SessionCommands.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/DlgEULA.h"
#include "client/client_widgets/DlgInternetSettings.h"
#include "client/client_widgets/DlgUpdateReminder.h"
#include "client/client_widgets/UpdateRunWindow.h"
#include "core/settings/Prefs.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "plugins/update/widgets/UpdateDlg.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Gives each test its own install folders under a temporary root, with a small test task installed
// under the update plugin's file name. Tests that run an update therefore drive that task, and a
// test that wants the real one copies it over.
class UpdateWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Secrets are sealed under a key outside the install, as a user's are.
    setenv("RV_SECRET_KEY_FILE", (keys_.path() + "/secret.key").c_str(), 1);
    for (const std::string& d : {place_.ProgramsDir, place_.StagingDir, place_.SettingsDir}) fs::create_directories(d);
    fs::copy_file(std::string(RV_TEST_PLUGIN_DIR) + "/rv_task_complete.rtp", place_.ProgramsDir + kUpdatePluginFile);
  }

  // The environment belongs to the whole process, so the variable is removed before a later test
  // can inherit a path into a deleted folder.
  void TearDown() override { unsetenv("RV_SECRET_KEY_FILE"); }

  // Members are built in this order: the application before any widget, and root_ before place_,
  // whose paths are made from it.
  test::TAppFirst app_;
  test::TempFolder keys_{"rvupdkeys"};
  test::TempFolder root_{"rvupdwin"};
  TUpdatePluginPlace place_{root_.path() + "/Programs/", root_.path() + "/System/bin/",
                            root_.path() + "/Admin/Settings/Plugins/", ""};
};

// Fills the dialog, accepts it, then reads the parameters back through LoadUpdatePluginParams and
// searches the files on disk, so both the round trip and the stored form are checked.
TEST_F(UpdateWindowsTest, InternetSettingsKeepsTheFieldsAndThePasswordIsNeverInClear) {
  // The real task's description.
  fs::copy_file(RV_UPDATE_PLUGIN, place_.ProgramsDir + kUpdatePluginFile, fs::copy_options::overwrite_existing);
  TRVPrefs prefs;
  // In the temporary root's folder registry, as the client keeps them: the
  // registry store is one file shared by every process.
  prefs.SetFolderRoot(root_.path() + "/Admin/");
  prefs.SetUseRegistry(false);
  TDlgInternetSettings dialog(place_, prefs.ClientPrefs);
  dialog.show();
  EXPECT_EQ(dialog.Version()->currentText(), "No Socks");  // 7 is none of 1 to 3
  EXPECT_FALSE(dialog.ProxyGroup()->isEnabled());
  EXPECT_EQ(dialog.ProxyPort()->maximum(), 65535);

  dialog.ProxyIP()->setText("10.0.0.9");
  dialog.ProxyPort()->setValue(8080);
  dialog.UserID()->setText("proxyuser");
  dialog.Password()->setText("Zq7-secret-Proxy");
  dialog.Authentication()->setCurrentIndex(1);
  // The list index is the number that gets saved: entry 3 comes back below as ProxyVersion 3, and
  // entry 1 of the authentication list as true.
  dialog.Version()->setCurrentIndex(3);
  dialog.ReminderDays()->setValue(12);
  test::SaveScreenshot(dialog, "client_internet_settings");
  dialog.accept();  // the proxy stays unticked: the fields are saved all the same

  EXPECT_EQ(prefs.ClientPrefs.UpdateReminderInterval, 12);
  TTaskParamList saved;
  ASSERT_TRUE(LoadUpdatePluginParams(place_, saved));
  // The default passed to each getter differs from the value expected, so a parameter that was not
  // saved fails its check. ProxyEnabled, expected to be false, is read with true for that reason.
  EXPECT_EQ(saved.GetString("ProxyAddress", ""), "10.0.0.9");
  EXPECT_EQ(saved.GetInt("ProxyPort", 0), 8080);
  EXPECT_EQ(saved.GetString("ProxyPassword", ""), "Zq7-secret-Proxy");
  EXPECT_TRUE(saved.GetBool("ProxyAuthentication", false));
  EXPECT_EQ(saved.GetInt("ProxyVersion", 0), 3);
  EXPECT_FALSE(saved.GetBool("ProxyEnabled", true));

  // grep -rl prints the names of files holding the text, so empty output means the password stands
  // in no file under the root as plain text.
  const auto grep = test::RunCommand("grep -rl 'Zq7-secret-Proxy' '" + root_.path() + "'");
  EXPECT_EQ(grep.output, "");
  // Looks for the parameter both inside files and in file names, so the check does not depend on
  // how the settings are laid out.
  const auto files = test::RunCommand("grep -rl 'ProxyPassword' '" + place_.SettingsDir + "' ; find '" +
                                      place_.SettingsDir + "' -iname '*ProxyPassword*'");
  // Must stop the test here: without a match there is no first line to take a file name from.
  ASSERT_FALSE(files.output.empty());
  const std::string first = files.output.substr(0, files.output.find('\n'));
  // Mode 600 lets the owner read and write and gives group and others nothing.
  EXPECT_EQ(test::RunCommand("stat -c %a '" + first + "'").output, "600\n");
}

// Item 2 is ticked before show() on purpose: showing the dialog must put the choice back to item
// 0.
TEST_F(UpdateWindowsTest, ReminderStartsOnTheFirstItemAndGivesTheNextDay) {
  TDlgUpdateReminder dialog;
  dialog.Item(2)->setChecked(true);
  dialog.Item(3)->setText("Remind me in 12 days");
  dialog.show();
  EXPECT_EQ(dialog.ItemIndex(), 0);
  test::SaveScreenshot(dialog, "client_update_reminder");
  // Dates count in days with the time as the fraction, so adding whole days keeps the hour: item 2
  // gives 45000.25 + 7 = 45007.25. The 12 matters only for item 3; item 0 returns now itself.
  const double now = 45000.25;
  EXPECT_DOUBLE_EQ(NextUpdateReminder(0, now, 12), now);
  EXPECT_DOUBLE_EQ(NextUpdateReminder(1, now, 12), now + 1);
  EXPECT_DOUBLE_EQ(NextUpdateReminder(2, now, 12), now + 7);
  EXPECT_DOUBLE_EQ(NextUpdateReminder(3, now, 12), now + 12);
}

TEST_F(UpdateWindowsTest, TheAgreementIsAcceptedOnlyWhileTicked) {
  TDlgEULA dialog;
  dialog.SetAgreement("<h3>End-User License Agreement</h3><p>This licence lets one company use the program.</p>");
  // Ticked before the dialog is shown, to prove that showing it clears the tick and the user has
  // to agree anew.
  dialog.AgreeBox()->setChecked(true);
  dialog.show();
  EXPECT_FALSE(dialog.AgreeBox()->isChecked());
  EXPECT_FALSE(dialog.AcceptButton()->isEnabled());
  // Clicks 6 pixels from the left edge at half height, on the tick itself; the middle of a wide
  // check box may lie outside its active area.
  QTest::mouseClick(dialog.AgreeBox(), Qt::LeftButton, {}, QPoint(6, dialog.AgreeBox()->height() / 2));
  EXPECT_TRUE(dialog.AcceptButton()->isEnabled());
  test::SaveScreenshot(dialog, "client_licence_agreement");
  dialog.AgreeBox()->setChecked(false);
  EXPECT_FALSE(dialog.AcceptButton()->isEnabled());
  // The button has to be enabled again first, since a disabled button ignores the click.
  dialog.AgreeBox()->setChecked(true);
  QTest::mouseClick(dialog.AcceptButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(UpdateWindowsTest, ARunWithProgressFillsTheWindowAndCancelStopsIt) {
  TdlgUpdate window;
  TUpdateRun run;
  // The test task takes the site text as its script: write three lines, wait, then end with 0. The
  // wait keeps it running until Cancel is pressed.
  run.AltUpdateSite = "lines=3;wait;result=0";
  bool sawWindow = false;
  // Queued before the run because RunUpdateInWindow returns only when the task has ended; the
  // timer fires from the events handled meanwhile. Visibility is noted before the click, which
  // leads to the window closing.
  QTimer::singleShot(50, [&] {
    sawWindow = window.isVisible();
    test::SaveScreenshot(window, "client_update_running");
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
  });
  std::vector<std::string> lines;
  EXPECT_EQ(RunUpdateInWindow(place_, run, lines, nullptr, &window), 0);
  EXPECT_TRUE(sawWindow);
  EXPECT_FALSE(window.isVisible());
  // The closing "stopped" comes after all three lines, so cancelling loses none of the output
  // already sent.
  EXPECT_EQ(lines, (std::vector<std::string>{"line 1", "line 2", "line 3", "stopped"}));
  const QString memo = window.Memo()->toPlainText();
  EXPECT_TRUE(memo.contains("line 3"));
  EXPECT_TRUE(memo.contains("stopped"));
}

TEST_F(UpdateWindowsTest, SessionInformationShowsTheNetworkPicture) {
  TClientMessage m{3, "Session Information",
                   "<Bfs9>Network Status: CONNECTED<fs9>Database: Main  [12 products]<>User: ann<>Host: Connected "
                   "to srv1<fs8><>You are currently connected to a Ravlen Enterprise network (1.0.0)",
                   {"OK"}, 56};
  const TMessageDlgOptions o = ClientMessageOptions(m);
  EXPECT_FALSE(o.Graphic.isNull());
  // The single OK button is given the result number 100.
  EXPECT_EQ(o.Results, std::vector<int>{100});
  TdlgCustom dialog;
  dialog.Prepare(o, false);
  dialog.show();
  test::SaveScreenshot(dialog, "client_session_information");
}

}  // namespace
}  // namespace rv
