// The administration window against the real server program on a root of
// its own, offscreen: the log-on typed into the dialog, the tree it builds,
// the settings it saves, Diagnostics, Log Off and closing, a refused
// non-administrator, and a log-on that starts a stopped engine.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "admin/admin_core/AdminClient.h"
#include "admin/admin_core/AdminLogon.h"
#include "admin/admin_core/AdminSettings.h"
#include "admin/admin_widgets/AdminMainWindow.h"
#include "admin/admin_widgets/LoginDialog.h"
#include "core/codes/RequestCodes.h"
#include "core/data/RVConstants.h"
#include "admin/admin_widgets/tests/RecordingPrompts.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/QtText.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/clientport/ClientPort.h"
#include "engine/protocol/ServerError.h"
#include "engine/users/UserDefs.h"
#include "testsupport/ServerProcess.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// "text image" per node in tree order, indented two blanks per level.
std::vector<std::string> DumpTree(const QTreeWidget& tree) {
  std::vector<std::string> lines;
  // Walks depth first, each parent before its children, so the lines can be compared with an
  // indented list. The iterator wants a non-const tree, hence the cast; nothing is changed through
  // it.
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
    int level = 0;
    // Counts the ancestors: Demo below Databases, G and Users has three, which gives six blanks.
    for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) ++level;
    lines.push_back(std::string(static_cast<std::size_t>(level) * 2, ' ') + FromQString((*it)->text(0)) + " " +
                    std::to_string((*it)->data(0, kAdminImageRole).toInt()));
  }
  return lines;
}

// Turns a server error into its result code so that a test can compare it. Exceptions of other
// types pass through.
int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const ERVServerError& e) {
    return e.ResultCode;
  }
  return RESULT_OK;
}

// An enabled user with no group and no rights set here; the callers add what a case needs.
std::shared_ptr<TRVUserDef> User(const std::string& name, const std::string& password) {
  auto user = std::make_shared<TRVUserDef>();
  user->Name = name;
  user->Password = password;
  user->Enabled = true;
  return user;
}

// Each test runs twice, with and without the changes report plug-in, against a server process
// started for it. Beside the window's session the fixture keeps a second administrator session,
// other_, which asks the server directly about sessions, tasks and the engine's state. What the
// window claims is thus checked against what the server knows.
class AdminWindowTest : public ::testing::TestWithParam<bool>, public test::TAppFirst {
protected:
  void SetUp() override {
    const fs::path programs = temp_ / "programs";
    fs::create_directories(programs);
    fs::copy_file(RV_SERVER_PROGRAM, programs / "RVEnterpriseServer");
    fs::copy_file(RV_ENGINE_LIBRARY, programs / fs::path(RV_ENGINE_LIBRARY).filename());
    fs::copy_file(RV_TASK_PLUGIN, programs / "rv_task_complete.rtp");
    // The plug-in's presence beside the server program is the one difference between the two runs.
    if (WithChangesReport()) fs::copy_file(RV_CHANGES_PLUGIN, programs / "rv_task_changes_report.rtp");
    fs::create_directories(temp_ / "root/Admin");
    TRVUserDefList users;
    auto boss = User("boss", "pw2");
    boss->Administrator = true;
    users.Add(boss);
    // G carries the right to Demo and M only names G as its group, so the tree shows the databases
    // under G and none under M.
    auto group = User("G", "");
    group->IsGroup = true;
    group->Rights.AddDatabase("Demo");
    users.Add(group);
    auto member = User("M", "pw");
    member->Group = "G";
    users.Add(member);
    // A member whose group is gone stays under "Users".
    auto stray = User("N", "pw");
    stray->Group = "Gone";
    users.Add(stray);
    auto off = User("dis", "pw");
    off->Rights.AddDatabase("Demo");
    // Access 0 on Demo gives the database another image in the tree: 6 here, where the other users
    // show 3.
    off->Rights.GetItem(0).Access = 0;
    users.Add(off);
    users.Add(User("clerk", "pw1"));
    // This account is in the file but not among the nodes expected in the tree, so the test also
    // shows that the window leaves it out.
    users.Add(User("rvdevaccount", "pw3"));
    // The server gives everyone without an entry full rights on its demo
    // database.
    users.SaveToFile(temp_ / "root/Admin/RVUsers.bin");
    // Started only after the user file and the plug-ins are in place, so that it finds both.
    server_ = std::make_unique<test::TServerProcess>(programs / "RVEnterpriseServer", temp_.path());

    ConfigureAdminPort(other_);
    other_.Port = server_->Port();
    other_.SetUserName("boss");
    // Each session has an instance name of its own, by which Listed tells them apart.
    other_.InstanceID = "other";
    bool administrator = false;
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without this
    // session.
    ASSERT_EQ(other_.Logon("pw2", administrator), RESULT_OK);
  }

  bool WithChangesReport() const { return GetParam(); }

  // A window and its data module on a settings folder of their own.
  struct TAdmin {
    // Settings and pages come before the window, which is built from both. On destruction the
    // client goes before the window and the settings.
    TAdminSettings settings;
    TAdminPageRegistry pages;
    TfmMain window;
    TdmClient client;
    test::TRecordingPrompts prompts;
    // Counted outside, so that the data module's end is counted too.
    std::shared_ptr<int> logoffs = std::make_shared<int>(0);
    explicit TAdmin(const std::string& folder) : settings(folder), window(settings, pages), client(settings) {
      // Keeps the log-on dialog from opening by itself; it is to appear only when LogOnByKeys asks
      // for it.
      window.StartTimer()->stop();
      window.Prompts = &prompts;
      window.AttachClient(client);
      client.Port().Tracing = true;  // counts the requests sent
      // The callback holds its own copy of the shared pointer. The member logoffs is declared
      // after client and so destroyed before it, yet the counter must still be there if the client
      // sends something at its end.
      client.Port().OnTraceCall = [count = logoffs](int code, std::int64_t) {
        if (code == REQUEST_LOGOFF) ++*count;
      };
    }
  };
  std::unique_ptr<TAdmin> MakeAdmin(const std::string& name, const std::string& instance) {
    const fs::path folder = fs::path(temp_.path()) / name;
    fs::create_directories(folder);
    // Held by pointer because the window keeps the address of prompts, so the object must not
    // move, and because a test can then end it early with reset().
    auto admin = std::make_unique<TAdmin>(folder.string() + "/");
    // Set before any log-on, so that the server lists the session under this name.
    admin->client.Port().InstanceID = instance;
    return admin;
  }

  // Types the log-on into the dialog and presses Enter in the password;
  // first answers what the dialog showed.
  TAdminLoginFields LogOnByKeys(TfmMain& window, const std::string& user, const std::string& password) {
    TAdminLoginFields shown;
    // Queued first, since LogontoServer blocks in the dialog. The callback writes to the local
    // variable shown, which stays alive until that call returns.
    QTimer::singleShot(0, &window, [&] {
      TdlgLogin& dialog = window.LoginDialog();
      // Read before the typing below overwrites what the dialog offered.
      shown = dialog.Fields();
      const std::pair<QLineEdit*, std::string> typed[] = {{dialog.UserNameEdit(), user},
                                                          {dialog.HostNameEdit(), "127.0.0.1"},
                                                          {dialog.HostPortEdit(), std::to_string(server_->Port())},
                                                          {dialog.PasswordEdit(), password}};
      for (const auto& [edit, text] : typed) {
        // Fields can come filled, the port with 11000 for instance, and typed keys would be added
        // to that text.
        edit->clear();
        QTest::keyClicks(edit, ToQString(text));
      }
      QTest::keyClick(dialog.PasswordEdit(), Qt::Key_Return);
    });
    // An exception from the log-on passes through to the caller, which the test with the stopped
    // engine relies on.
    window.LogontoServer();
    return shown;
  }

  // Whether the engine lists a session of that instance as logged on.
  bool Listed(const std::string& instance) {
    std::vector<std::string> lines;
    other_.GetSystemInfo(lines, 4);
    std::string xml;
    // The lines are joined without a separator, so an element split over two lines is still found.
    for (const std::string& line : lines) xml += line;
    // The closing tag is part of the match, so a longer name that merely begins with this one does
    // not count.
    return xml.find("<InstanceID>" + instance + "</InstanceID>") != std::string::npos;
  }

  int SystemInfoResult() {
    // The call serves as a probe: it raises ERROR_SYSTEM_SUSPENDED while the engine is stopped and
    // nothing while it runs.
    return Raised([&] {
      std::vector<std::string> lines;
      other_.GetSystemInfo(lines, 0);
    });
  }

  std::vector<std::string> Tasks() {
    std::vector<std::string> names;
    other_.TasksGetAvailable(names);
    return names;
  }

  // Destroyed in reverse order: first the session, then the server process, and last the folder it
  // runs in.
  test::TempFolder temp_{"rv_adminwindow_"};
  std::unique_ptr<test::TServerProcess> server_;
  TRVClientPort other_;
};

TEST_P(AdminWindowTest, AnAdministratorLogsOnAndSeesTheServersTree) {
  auto admin = MakeAdmin("admin", "window-1");
  TfmMain& window = admin->window;
  const TAdminLoginFields shown = LogOnByKeys(window, "boss", "pw2");
  // The first start: no settings file.
  EXPECT_EQ(shown.UserName, "");
  EXPECT_EQ(shown.HostName, "");
  EXPECT_EQ(shown.HostPort, "11000");
  // The failure text includes the first prompt, which may say why the log-on was refused.
  ASSERT_TRUE(window.LoggedOn()) << (admin->prompts.Shown.empty() ? "" : admin->prompts.Shown.front().Msg);

  // The group comes first, then the users sorted without regard to case: boss, clerk, dis, N,
  // although the file has them as boss, N, dis, clerk. N stands at the users' level because no
  // group "Gone" exists.
  std::vector<std::string> expected = {
      "Server Info 13", "Users 0",  "  G 14",    "    Databases 12", "      Demo 3", "    M 0",
      "  boss 2",       "    Demo 3", "  clerk 0", "    Demo 3",       "  dis 0",      "    Demo 6",
      "  N 0",          "    Demo 3", "Events 4"};
  // Asked from the server, as the tasks depend on the plug-ins loaded. Each appears twice, under
  // Events with image 4 and under Logs with image 11.
  const std::vector<std::string> tasks = Tasks();
  for (const std::string& task : tasks) expected.push_back("  " + task + " 4");
  expected.push_back("Logs 11");
  expected.push_back("  Server Log 11");
  for (const std::string& task : tasks) expected.push_back("  " + task + " 11");
  if (WithChangesReport()) {
    // The databases of the first definition the server sends (the group).
    for (const char* line : {"Changes Viewer 15", "  Prefs 3", "  Demo 3"}) expected.push_back(line);
  }
  EXPECT_EQ(DumpTree(*window.Tree()), expected);
  EXPECT_EQ(window.ServerTraits().EmailChangesToUser, WithChangesReport());
  EXPECT_FALSE(window.ServerTraits().AllowMasterEdit);
  EXPECT_EQ(window.windowTitle().endsWith(" - [127.0.0.1]"), true) << window.windowTitle().toStdString();
  EXPECT_TRUE(window.windowTitle().startsWith("Ravlen Enterprise Administration "));
  EXPECT_EQ(window.Tree()->currentItem(), window.Tree()->topLevelItem(0));
  EXPECT_FALSE(window.PageArea()->isHidden());
  EXPECT_FALSE(window.Action(TAdminAction::Login)->isEnabled());
  EXPECT_TRUE(window.Action(TAdminAction::LogOff)->isEnabled());
  EXPECT_TRUE(window.Menu(TAdminMenu::Users)->isEnabled());
  // Visible in both runs: the menu does not depend on the plug-in, unlike the Changes Viewer
  // branch of the tree.
  EXPECT_TRUE(window.Menu(TAdminMenu::Changes)->menuAction()->isVisible());
  // The edition's version date is long past.
  EXPECT_TRUE(window.Action(TAdminAction::UpgradeVersion)->isVisible());
  EXPECT_EQ(window.Action(TAdminAction::UpgradeVersion)->text(), "Easy Upgrade to 2025 Version...");
  // Pictures are taken in one run only, as both runs would use the same names.
  if (WithChangesReport()) {
    window.show();
    QApplication::processEvents();
    test::SaveScreenshot(window, "admin_main_window_logged_on");
    window.Tree()->setCurrentItem(window.Tree()->findItems("dis", Qt::MatchExactly | Qt::MatchRecursive).front());
    QApplication::processEvents();
    test::SaveScreenshot(window, "admin_main_window_user");
  }

  // The settings file, as another program reads it.
  const auto ini = test::RunCommand(
      "/usr/bin/python3 -c 'import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
      "s=c[\"Connection\"]; print(s[\"LastUser\"], s[\"HostName\"], s[\"Port\"])' " +
      test::ShellQuote(admin->settings.FileName()));
  EXPECT_EQ(ini.output, "boss 127.0.0.1 " + std::to_string(server_->Port()) + "\n");
  // grep -c prints the number of matching lines even when there are none, so "0" means the
  // password was not written to the file.
  EXPECT_EQ(test::RunCommand("grep -c pw2 " + test::ShellQuote(admin->settings.FileName())).output, "0\n");

  // Diagnostics: one section per report and per log.
  const std::string diag = temp_ / "RVDiag.txt";
  // Answers in place of the file dialog, checks the name proposed and sends the report to the
  // test's folder.
  window.AskDiagnosticsFile = [&](const std::string& name) {
    EXPECT_EQ(name, "RVDiag.txt");
    return diag;
  };
  window.Diagnostics();
  for (std::string section : std::vector<std::string>{"SystemInfo", "Versions", "Server Log"}) {
    // Counts whole lines (-x) of plain text (-F), so the brackets are not read as a character set.
    // grep splits at the line feed only, so the carriage return belongs to the line and has to be
    // in the pattern.
    EXPECT_EQ(test::RunCommand("grep -cxF " + test::ShellQuote("[" + section + "]\r") + " " + test::ShellQuote(diag))
                  .output,
              "1\n")
        << section;
  }
  for (const std::string& task : tasks)
    EXPECT_EQ(test::RunCommand("grep -cxF " + test::ShellQuote("[" + task + "]\r") + " " + test::ShellQuote(diag))
                  .output,
              "1\n")
        << task;

  // Log Off ends the session on the server.
  EXPECT_TRUE(Listed("window-1"));
  // The server no longer lists the session when trigger() returns, so the log-off is complete by
  // then.
  window.Action(TAdminAction::LogOff)->trigger();
  EXPECT_FALSE(Listed("window-1"));
  EXPECT_EQ(window.Tree()->topLevelItemCount(), 0);
  EXPECT_TRUE(window.Action(TAdminAction::Login)->isEnabled());
  EXPECT_FALSE(window.Menu(TAdminMenu::Users)->isEnabled());
  EXPECT_EQ(window.windowTitle().startsWith("Ravlen Administration "), true);
  EXPECT_EQ(*admin->logoffs, 1);
}

TEST_P(AdminWindowTest, ClosingTheWindowLogsOffOnce) {
  auto admin = MakeAdmin("admin", "window-2");
  LogOnByKeys(admin->window, "boss", "pw2");
  ASSERT_TRUE(admin->window.LoggedOn());
  EXPECT_TRUE(Listed("window-2"));
  // Closing alone must end the session, so the server is asked before the window and its client
  // are destroyed.
  admin->window.close();
  EXPECT_FALSE(Listed("window-2"));
  // Copied out because the next line destroys the object that holds the counter.
  const std::shared_ptr<int> logoffs = admin->logoffs;
  admin.reset();  // the data module's end sends nothing more
  EXPECT_EQ(*logoffs, 1);
  EXPECT_FALSE(Listed("window-2"));
}

TEST_P(AdminWindowTest, ANonAdministratorIsRefusedAndLoggedOffAgain) {
  auto admin = MakeAdmin("admin", "window-3");
  LogOnByKeys(admin->window, "clerk", "pw1");
  EXPECT_EQ(admin->prompts.Texts(),
            std::vector<std::string>{"clerk does not have the necessary Administration rights to login to the server."});
  EXPECT_FALSE(admin->window.LoggedOn());
  EXPECT_TRUE(admin->window.Action(TAdminAction::Login)->isEnabled());
  EXPECT_FALSE(admin->window.Action(TAdminAction::LogOff)->isEnabled());
  EXPECT_FALSE(admin->window.Menu(TAdminMenu::Users)->isEnabled());
  // The password was right, so a session did exist until the window saw that the user is no
  // administrator and ended it with one request.
  EXPECT_EQ(*admin->logoffs, 1);
  EXPECT_FALSE(Listed("window-3"));
  // A refused log-on saves nothing, so the name and the host are not remembered.
  EXPECT_FALSE(fs::exists(admin->settings.FileName()));
}

TEST_P(AdminWindowTest, ALogOnStartsAStoppedEngineOnlyForAnAdministrator) {
  // Stops the engine but not the server process, which still answers with error codes.
  ASSERT_EQ(other_.StopSystem(), RESULT_OK);
  auto clerk = MakeAdmin("clerk", "window-4");
  try {
    LogOnByKeys(clerk->window, "clerk", "pw1");
    // Reached only if no exception came; without it the test would pass even when the clerk's
    // log-on raised nothing.
    ADD_FAILURE() << "the log-on did not fail";
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_DLL_UNINITIALIZED);
  }
  EXPECT_FALSE(clerk->window.LoggedOn());
  EXPECT_EQ(SystemInfoResult(), ERROR_SYSTEM_SUSPENDED);  // still stopped

  auto admin = MakeAdmin("admin", "window-5");
  LogOnByKeys(admin->window, "boss", "pw2");
  EXPECT_TRUE(admin->window.LoggedOn());
  // Asked through other_, so the engine itself is running again and not just the new window's view
  // of it.
  EXPECT_EQ(SystemInfoResult(), RESULT_OK);
  // Server Info, Users, Events and Logs make four, so the tree was filled in full after the
  // restart.
  EXPECT_GT(admin->window.Tree()->topLevelItemCount(), 3);
}

// Bool() supplies false and true, and the lambda gives each run a readable name in place of a
// number.
INSTANTIATE_TEST_SUITE_P(ChangesReport, AdminWindowTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithChangesReport" : "WithoutChangesReport"; });

}  // namespace
}  // namespace rv
