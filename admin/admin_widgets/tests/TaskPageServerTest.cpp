// The tasks page end to end against the real server program, with the
// XML Import, Update and test task plug-ins beside it: a schedule and a
// value edited on the page and read back over the test's own connection,
// a stored secret that a save without typing leaves alone, a manual start,
// a delayed one and a cancel watched by the status poll, and the upgrade
// from a loopback site with a list signed by the test's own key, which
// leaves the Update task's alternate site empty whether its start succeeds
// or fails.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "admin/admin_core/AdminSettings.h"
#include "admin/admin_core/TaskPageLogic.h"
#include "admin/admin_widgets/TaskCommands.h"
#include "admin/admin_widgets/TaskPage.h"
#include "admin/admin_widgets/TaskTimerEditor.h"
#include "admin/admin_widgets/TimePanel.h"
#include "admin/admin_widgets/TimeWindowDialogs.h"
#include "admin/admin_widgets/tests/RecordingPrompts.h"
#include "admin/admin_widgets/tests/TaskTestWindow.h"
#include "core/codes/RequestCodes.h"
#include "core/settings/TaskParams.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"
#include "output/output_widgets/ParamPage.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/win/Digest.h"
#include "testsupport/LocalWebServer.h"
#include "testsupport/ServerProcess.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/SignedSiteList.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// xmllint's answer for an XPath over text.
std::string XPath(const fs::path& folder, const std::string& text, const std::string& path) {
  // Every call overwrites the same xpath.xml in the folder, so calls must follow one another. The
  // path stands between single quotes in the command and must hold none itself.
  const fs::path file = folder / "xpath.xml";
  WriteFileAtomic(file.string(), text);
  // Errors of xmllint are dropped, so a text that is not XML gives an empty answer, just as
  // string(//X) does for an element that is absent; callers compare with a text that is not empty.
  const std::string command = "xmllint --xpath '" + path + "' '" + file.string() + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    // fgets hands over at most 255 characters at a time, so a longer answer is joined from several
    // pieces; the line end xmllint adds is cut off afterwards.
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Two connections reach one server process: admin_ serves the page and the commands, own_ serves
// the test's own reads and writes, so what own_ reads was really stored by the server and is not
// the page's memory of it.
class TaskPageServerTest : public ::testing::Test, public test::TAppFirst {
protected:
  // The order matters: programs, users and registry file must be on disk before the server starts,
  // the server must run before the log-ons, and the window needs a port that is logged on. A
  // failed ASSERT here ends SetUp, and the test body is then not run.
  void SetUp() override {
    const fs::path programs = temp_ / "programs";
    fs::create_directories(programs);
    // The server and its plug-ins are copied into a folder of their own, so that only the plug-ins
    // placed here lie beside the program.
    fs::copy_file(RV_SERVER_PROGRAM, programs / "RVEnterpriseServer");
    fs::copy_file(RV_ENGINE_LIBRARY, programs / fs::path(RV_ENGINE_LIBRARY).filename());
    fs::copy_file(RV_TASK_PLUGIN, programs / "rv_task_complete.rtp");
    fs::copy_file(RV_XMLFEED_PLUGIN, programs / "XmlFeed.rtp");
    fs::copy_file(RV_UPDATE_PLUGIN, programs / "Update.rtp");
    fs::create_directories(temp_ / "root/Admin");
    fs::create_directories(temp_ / "settings");
    TRVUserDefList users;
    users.AddUser("boss", "Boss-pw1");
    users.FindName("boss")->Administrator = true;
    // The user file is written before the start so that the log-ons below find boss, who needs
    // administrator rights for the task requests.
    users.SaveToFile(temp_ / "root/Admin/RVUsers.bin");
    // The server's Update task trusts the test's own key.
    fs::create_directories(temp_ / "keys");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the server is started.
    std::ofstream(temp_ / "registry.ini") << "[HKEY_LOCAL_MACHINE\\Software\\Norvane\\Ravlen Enterprise]\n"
                                          << "UpdatePublicKey=s:" << test::MakeUpdateKey(temp_ / "keys") << "\n";
    server_ = std::make_unique<test::TServerProcess>(programs / "RVEnterpriseServer", temp_.path());
    // The same user logs on twice; the instance IDs "page" and "test" tell the two connections
    // apart.
    for (TRVClientPort* port : {&admin_, &own_}) {
      port->Port = server_->Port();
      port->SetUserName("boss");
      port->InstanceID = port == &admin_ ? "page" : "test";
      bool administrator = false;
      ASSERT_EQ(port->Logon("Boss-pw1", administrator), RESULT_OK);
    }
    window_ = std::make_unique<test::TTaskTestWindow>(&admin_, temp_.path() + "/settings/");
    page_ = std::make_unique<TTaskAdminPage>(*window_, window_->Window());
    page_->Prompts = &prompts_;
    commands_ = std::make_unique<TTaskCommands>(*window_, *window_->Status());
    commands_->Prompts = &prompts_;
    // The lambda looks commands_ up when it is called, not now. With it, RunTask on the page polls
    // at once and the status bar need not wait for the timer.
    page_->PollNow = [this] { commands_->PollTaskStatus(); };
  }

  // Asks the server anew at each call. The schedule is handed out only when the caller passes a
  // place for it.
  TTaskParamList Values(const std::string& task, std::string* schedule = nullptr) {
    std::string descriptions, values, timer;
    own_.TasksGetInfo(task, descriptions, values, timer);
    if (schedule) *schedule = timer;
    TTaskParamList list;
    list.LoadFromXML(values);
    return list;
  }
  // Reads, changes one value and writes everything back, because the request carries the whole
  // parameter list and the schedule together; the schedule goes back as it was read.
  void SetValue(const std::string& task, const std::string& name, const std::string& value) {
    std::string schedule;
    TTaskParamList list = Values(task, &schedule);
    list.SetString(name, value);
    own_.TasksChangeInfo(task, list.GetXML(false, false), schedule);
  }
  // Finds the file by its folder, which is named after the task, and by its name without the
  // extension, so the test need not know the extension or how deep the folder lies. An empty path
  // means there is none.
  fs::path ValueFile(const std::string& task, const std::string& name) {
    for (const auto& entry : fs::recursive_directory_iterator(temp_ / "root"))
      if (entry.path().parent_path().filename() == task && entry.path().stem() == name) return entry.path();
    return {};
  }

  // Publishes one text file on the site under www and the list naming it
  // for the server's edition (which the server adds to the task's values at
  // each run), signed with the test's key.
  void PublishNote(const fs::path& www, const std::string& siteUrl) {
    // The note lies where the list's parts lead when joined: site address plus "2024", then
    // "x/2024/bin/", then name, version in brackets and ".txt". The address must end in a slash,
    // since "2024" is appended directly.
    const fs::path lists = www / "2024/_lists/rvserver";
    const fs::path note = www / "2024/x/2024/bin/UpgradeNote(7FFFFFFF00000000).txt";
    fs::create_directories(lists);
    fs::create_directories(note.parent_path());
    std::ofstream(note, std::ios::binary) << "upgraded";
    // The note must be complete by now, since its SHA-256 is computed from the file while the list
    // is being written.
    std::ofstream(lists / "files.xml", std::ios::binary)
        << "<?xml version=\"1.0\"?>\n<Filelist>\n<Paths><Path value=\"x/2024/bin/\"/></Paths>\n<URLs><URL value=\""
        << siteUrl << "2024\"/></URLs>\n<Extensions><Extension value=\".txt\"/></Extensions>\n<Files>\n"
        << "<File name=\"UpgradeNote\" version=\"7FFFFFFF00000000\" path=\"0\" url=\"0\" ext=\"0\" sha256=\""
        << FileSha256Hex(note.string()) << "\"/>\n</Files>\n</Filelist>\n";
    const std::string folder = test::ShellQuote(lists.string());
    // The signature covers the exact bytes of files.xml, so the list must not change after this
    // step, and the signature must exist before both are packed.
    ASSERT_EQ(test::RunCommand("openssl pkeyutl -sign -rawin -inkey " + test::ShellQuote(temp_.path() + "/keys/key.pem") +
                               " -in " + folder + "/files.xml -out " + folder + "/files.xml.sig 2>&1")
                  .exitCode,
              0);
    // The command changes into the folder first, so the plain names resolve there and files.zip
    // lands beside the list.
    ASSERT_EQ(test::RunCommand("cd " + folder + " && /usr/bin/python3 -m zipfile -c files.zip files.xml files.xml.sig")
                  .exitCode,
              0);
  }
  // Where the upgrade put the published file, or empty while it has not.
  fs::path Installed(const std::string& name) {
    // Compares the whole file name with its extension. The upgrade installs the note without the
    // version in its name, so the test looks for UpgradeNote.txt.
    for (const auto& entry : fs::recursive_directory_iterator(temp_ / "root"))
      if (entry.path().filename() == name) return entry.path();
    return {};
  }

  // Members are destroyed in reverse order: the commands and the page go before the window they
  // were given, the ports before the server they talk to, and the folder last, when no process of
  // the test uses it any more.
  test::TempFolder temp_{"rv_taskpage_e2e_"};
  std::unique_ptr<test::TServerProcess> server_;
  TRVClientPort admin_;
  TRVClientPort own_;
  std::unique_ptr<test::TTaskTestWindow> window_;
  std::unique_ptr<TTaskAdminPage> page_;
  std::unique_ptr<TTaskCommands> commands_;
  test::TRecordingPrompts prompts_;
};

TEST_F(TaskPageServerTest, AScheduleAndAValueEditedOnThePageReachTheServer) {
  page_->ShowTaskPage("XML Import");
  // The first click enters edit mode and the second, below, saves; the controls are changed in
  // between.
  page_->EditClick();
  TNorvTaskTimerEditor& editor = *page_->TaskTimer();
  editor.FireKind()->setCurrentIndex(1);
  editor.Interval()->setValue(15);
  // Entry 1 of the unit list is the one saved as tuMinutes, as the check below shows.
  editor.Unit()->setCurrentIndex(1);
  // Both hooks take the place of showing a modal dialog, which would block the test. Returning
  // true stands for OK, and the hooks must be set before EditTimeWindows opens the first dialog.
  // The window from 8:00 to 12:00 is saved as "08:00-12:00;".
  editor.RunWindowsDialog = [](TdlgTimeWindows& dialog) {
    dialog.RunEditDialog = [](TdlgTimeWindow& edit) {
      edit.StartPanel()->SetTime(EncodeTime(8, 0, 0, 0));
      edit.StopPanel()->SetTime(EncodeTime(12, 0, 0, 0));
      return true;
    };
    dialog.EditTime();
    return true;
  };
  editor.EditTimeWindows();
  editor.DayKind()->setCurrentIndex(0);
  // The row number in the list equals the day's enum value, so a row can be compared with tdMonday
  // directly. Every row is set, checked or not, so the outcome does not depend on what was checked
  // before.
  for (int day = 0; day < 7; ++day)
    editor.WeekDays()->item(day)->setCheckState(day == tdMonday || day == tdFriday ? Qt::Checked : Qt::Unchecked);
  page_->TimerEnabled()->setChecked(false);
  // The cast gives null when the control is missing or is not a spin box, which the ASSERT catches
  // before it is used.
  auto* rows = qobject_cast<QSpinBox*>(page_->ParamPage()->Widget("seChunkRows"));
  ASSERT_NE(rows, nullptr);
  rows->setValue(750);
  page_->EditClick();

  std::string schedule;
  // One request fetches the values and the schedule, so both come from the same answer of the
  // server.
  const TTaskParamList values = Values("XML Import", &schedule);
  const fs::path folder = temp_.path();
  EXPECT_EQ(XPath(folder, schedule, "string(//TimeInterval)"), "15");
  EXPECT_EQ(XPath(folder, schedule, "string(//TimeUnit)"), "tuMinutes");
  EXPECT_EQ(XPath(folder, schedule, "string(//TimeWindows)"), "08:00-12:00;");
  EXPECT_EQ(XPath(folder, schedule, "string(//DaysOn)"), "[tdMonday,tdFriday]");
  EXPECT_EQ(XPath(folder, schedule, "string(//Enabled)"), "False");
  // The row count typed into seChunkRows arrives as the parameter MaxRowsPerChunk, which ties the
  // control to its parameter.
  EXPECT_EQ(values.GetString("MaxRowsPerChunk", ""), "750");
}

TEST_F(TaskPageServerTest, SavingWithoutTypingKeepsAStoredSecret) {
  SetValue("Update", "ProxyPassword", "Proxy-pw9");
  // The stored file is compared because the server answers an empty text for the secret, so a lost
  // password could not be told from a kept one over the connection.
  const fs::path file = ValueFile("Update", "ProxyPassword");
  ASSERT_FALSE(file.empty());
  const std::string before = ReadWholeFile(file.string());
  page_->ShowTaskPage("Update");
  page_->EditClick();
  // Saves with the password box untouched; the empty text sent for it must not replace what is
  // stored.
  page_->EditClick();
  EXPECT_EQ(ReadWholeFile(file.string()), before);
  // The default "?" would come back if the parameter were absent, so an empty text proves that it
  // is there and empty.
  EXPECT_EQ(Values("Update").GetString("ProxyPassword", "?"), "");  // never sent back
}

TEST_F(TaskPageServerTest, RunManuallyADelayedRunAndACancelShowInTheStatusBar) {
  // The test relies on this value keeping the run going until it is cancelled; otherwise the
  // second start would not be delayed.
  SetValue("Test Task", "Folder", "wait");
  std::string log;
  int refreshes = 0;
  // Naming the running task's log as the one on show makes the poll call RefreshLog, which fetches
  // the log over the test's own connection.
  commands_->ShownLog = [] { return std::string("Test Task"); };
  commands_->RefreshLog = [&] {
    ++refreshes;
    own_.TasksGetLog("Test Task", log);
  };
  page_->ShowTaskPage("Test Task");
  EXPECT_EQ(page_->TitleBar()->Caption(), "Test Task - Never run");
  page_->RunTask("Test Task");
  EXPECT_EQ(prompts_.Texts().back(), "Test Task started on server.");
  // The panel is filled already because RunTask polls through PollNow before it returns.
  EXPECT_EQ(window_->Panels[1], " TEST TASK");
  EXPECT_NE(page_->TitleBar()->Caption().find("Test Task - Last Updated: "), std::string::npos);
  // The first run still goes on, so this start is accepted but put off, and the message says so.
  page_->RunTask("Test Task");
  EXPECT_EQ(prompts_.Texts().back(), "Test Task has been delayed by another running task.");

  commands_->CancelTask();
  EXPECT_EQ(prompts_.Texts().back(), kTaskCancellingText);
  // Cancelling only asks the task to stop, so the test polls by hand until the panel is empty,
  // without depending on the timer.
  ASSERT_TRUE(test::WaitUntil([&] {
    commands_->PollTaskStatus();
    return window_->Panels[1].empty();
  }));
  // With nothing running any more, the poll must have gone back to its slow pace.
  EXPECT_EQ(commands_->Timer()->interval(), TTaskStatusPoll::kIdleInterval);
  EXPECT_NE(log.find("stopped"), std::string::npos) << log;
}

// A start the transport fails, as a lost connection would.
class TFailingStart : public TPortTaskRequests {
public:
  using TPortTaskRequests::TPortTaskRequests;
  // Only the start fails; the other requests still go through the port, so the alternate site can
  // be written and emptied on the real server.
  int Start(const std::string&) override { throw std::runtime_error("the connection was lost"); }
};

TEST_F(TaskPageServerTest, TheUpgradeInstallsFromTheSignedSiteAndEmptiesTheAlternateSite) {
  const fs::path www = temp_ / "www";
  fs::create_directories(www);
  test::LocalWebServer site(www.string(), temp_.path() + "/site.log");
  PublishNote(www, site.Url());
  // UpgradeVersion takes the site's address from this settings file, so it must be written before
  // the call.
  WriteFileAtomic(window_->Settings().FileName(), "[Upgrade]\r\nSiteAddress=" + site.Url() + "\r\n");
  commands_->UpgradeVersion();
  // The site is empty as soon as the call returns, while the run it started may still be using the
  // address.
  EXPECT_EQ(Values("Update").GetString(kUpgradeSiteParam, "?"), "");
  ASSERT_FALSE(prompts_.Texts().empty());
  EXPECT_EQ(prompts_.Texts().back(), "Update started on server.");
  // The server downloads and installs in its own time, so the test waits for the file; the site's
  // log is shown if it never comes.
  ASSERT_TRUE(test::WaitUntil([&] { return !Installed("UpgradeNote.txt").empty(); })) << site.Log();
  EXPECT_EQ(ReadWholeFile(Installed("UpgradeNote.txt").string()), "upgraded");
  EXPECT_NE(site.Log().find("/2024/_lists/"), std::string::npos) << site.Log();
  // Asked again after the run, so that the run itself did not write the address back.
  EXPECT_EQ(Values("Update").GetString(kUpgradeSiteParam, "?"), "");

  commands_->Requests = std::make_unique<TFailingStart>(window_->Port());
  // The error must reach the caller, and the alternate site must be emptied on the way out all the
  // same.
  EXPECT_THROW(commands_->UpgradeVersion(), std::runtime_error);
  EXPECT_EQ(Values("Update").GetString(kUpgradeSiteParam, "?"), "");
}

TEST_F(TaskPageServerTest, TheUpgradeLeavesTheAlternateSiteEmpty) {
  // The start succeeds though this address offers no list, since its answer does not wait for the
  // download.
  WriteFileAtomic(window_->Settings().FileName(), "[Upgrade]\r\nSiteAddress=http://127.0.0.1:9/none/\r\n");
  commands_->UpgradeVersion();
  EXPECT_EQ(Values("Update").GetString(kUpgradeSiteParam, "?"), "");
  ASSERT_FALSE(prompts_.Texts().empty());
  EXPECT_EQ(prompts_.Texts().back(), "Update started on server.");

  // An address with the file scheme makes UpgradeVersion throw, and nothing of it may stay in the
  // task's values.
  WriteFileAtomic(window_->Settings().FileName(), "[Upgrade]\r\nSiteAddress=file:///etc/\r\n");
  EXPECT_THROW(commands_->UpgradeVersion(), std::runtime_error);
  EXPECT_EQ(Values("Update").GetString(kUpgradeSiteParam, "?"), "");
}

}  // namespace
}  // namespace rv
