// The administration requests against the real server program on a root of
// its own: the task requests in the order the tasks page uses them, the
// server's port, disconnections, variables written and read back, the
// system report, stopping, starting and restarting the engine, and the
// administrator's right the server checks for every request it answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "core/codes/RequestCodes.h"
#include "engine/clientport/ClientPort.h"
#include "engine/protocol/ServerError.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/AsciiCase.h"
#include "testsupport/ServerProcess.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// With Folder set to "wait" the task stays busy after its start. The tasks test counts on this: it
// expects the task to be still running at a second start, and to end after a cancel.
const char* const kWaitValues =
    "<?xml version=\"1.0\"?><TaskParams Name=\"Test Task\">"
    "<Param Name=\"Folder\" ParamType=\"tptString\">wait</Param></TaskParams>";
const char* const kSchedule = "<TaskTimer TaskName=\"Test Task\"></TaskTimer>";

// The result code a call raised, or 2000 when it raised nothing.
int Raised(const std::function<void()>& call) {
  // Only ERVServerError becomes a code; another exception passes through and fails the test. The
  // call's own return value is dropped, so a request that returned an error code without raising
  // it would count here as RESULT_OK.
  try {
    call();
  } catch (const ERVServerError& e) {
    return e.ResultCode;
  }
  return RESULT_OK;
}

class AdminServerRequestsTest : public ::testing::Test {
protected:
  // Runs before each test, so no test sees another's tasks, variables or sessions. The programs
  // and the user list are on disk before the server process starts, and the logon comes last
  // because it needs the port of the running server.
  void SetUp() override {
    // The server runs task plug-ins from its own folder.
    const fs::path programs = temp_ / "programs";
    fs::create_directories(programs);
    fs::copy_file(RV_SERVER_PROGRAM, programs / "RVEnterpriseServer");
    fs::copy_file(RV_ENGINE_LIBRARY, programs / fs::path(RV_ENGINE_LIBRARY).filename());
    fs::copy_file(RV_TASK_PLUGIN, programs / "rv_task_complete.rtp");
    fs::create_directories(temp_ / "root/Admin");
    TRVUserDefList users;
    // The two accounts differ in the Administrator flag: boss gets it, clerk keeps the default.
    // The test of refused requests rests on that difference.
    users.AddUser("boss", "pw2");
    users.FindName("boss")->Administrator = true;
    users.AddUser("clerk", "pw1");
    users.SaveToFile(temp_ / "root/Admin/RVUsers.bin");
    server_ = std::make_unique<test::TServerProcess>(programs / "RVEnterpriseServer", temp_.path());
    LogOn(boss_, "boss", "pw2", "boss-1");
  }

  // The ASSERT leaves this helper only, not its caller. When it fails inside SetUp, googletest
  // skips the test body; after a failed logon inside a test body the test would run on. The
  // instance name matters too, as DisconnectUser names a session by user, address and instance.
  void LogOn(TRVClientPort& port, const std::string& user, const std::string& password, const std::string& instance) {
    port.Port = server_->Port();
    port.SetUserName(user);
    port.InstanceID = instance;
    bool administrator = false;
    ASSERT_EQ(port.Logon(password, administrator), RESULT_OK);
  }

  // Polls at a pace the server's log can bear.
  static bool WaitFor(const std::function<bool()>& condition) {
    return test::WaitUntil(condition, test::kWaitLimit,
                           [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
  }

  // Asks the server anew at each call and ignores the result code. An empty name stands for no
  // running task, so the same helper serves to wait for a start and for an end.
  std::string Running(TRVClientPort& port) {
    std::string name;
    std::vector<std::string> messages;
    port.TasksGetRunning(name, &messages);
    return name;
  }

  // Members are destroyed in reverse order: the client port first, then the server process, then
  // the folder. Moving temp_ below server_ would take the folder away from under a live server.
  test::TempFolder temp_{"rv_adminrequests_"};
  std::unique_ptr<test::TServerProcess> server_;
  TRVClientPort boss_;
};

// The steps build on one another: the saved parameters keep the started task busy, the busy task
// makes the second start fail, and the cancel ends it so that its log can be read.
TEST_F(AdminServerRequestsTest, TasksRunInTheOrderOfTheTasksPage) {
  std::vector<std::string> names;
  EXPECT_EQ(boss_.TasksGetAvailable(names), RESULT_OK);
  EXPECT_EQ(names, std::vector<std::string>{"Test Task"});
  std::string descriptions, values, schedule;
  EXPECT_EQ(boss_.TasksGetInfo("Test Task", descriptions, values, schedule), RESULT_OK);
  EXPECT_NE(descriptions.find("Name=\"Folder\""), std::string::npos);
  EXPECT_EQ(boss_.TasksChangeInfo("Test Task", kWaitValues, kSchedule), RESULT_OK);
  EXPECT_EQ(boss_.TasksGetInfo("Test Task", descriptions, values, schedule), RESULT_OK);
  // Searching for the element's content, not the whole text, leaves the server free to format the
  // stored XML its own way.
  EXPECT_NE(values.find(">wait<"), std::string::npos);

  // The old content lets the check after the start prove that the call empties the text, not
  // merely that it left an empty string alone.
  std::string text = "old";
  EXPECT_EQ(boss_.TasksStart("Test Task", text), RESULT_OK);
  EXPECT_EQ(text, "");
  // A successful start does not mean that the task already shows as running. Without this wait the
  // next start could come too early to be answered with RESULT_TASK_DELAYED.
  EXPECT_TRUE(WaitFor([&] { return !Running(boss_).empty(); }));
  EXPECT_EQ(boss_.TasksStart("Test Task", text), RESULT_TASK_DELAYED);
  std::string name;
  EXPECT_EQ(boss_.TasksGetRunning(name, nullptr), RESULT_OK);
  EXPECT_EQ(LowerCase(name), "test task");

  EXPECT_EQ(boss_.TasksGetLog("Server Log", text), RESULT_OK);
  EXPECT_NE(text.find("Task Started: TEST TASK"), std::string::npos) << text;
  // The search that found the line before must now fail. Looking for that one line, not for an
  // empty log, allows for other lines the server may write in between.
  EXPECT_EQ(boss_.TasksClearLog("Server Log"), RESULT_OK);
  EXPECT_EQ(boss_.TasksGetLog("Server Log", text), RESULT_OK);
  EXPECT_EQ(text.find("Task Started: TEST TASK"), std::string::npos) << text;

  // The result covers the request to cancel, not the end of the task, hence the wait before the
  // task's own log is read.
  EXPECT_EQ(boss_.TasksCancel("Test Task"), RESULT_OK);
  EXPECT_TRUE(WaitFor([&] { return Running(boss_).empty(); }));
  EXPECT_EQ(boss_.TasksGetLog("Test Task", text), RESULT_OK);
  EXPECT_NE(text.find("cancel requested"), std::string::npos) << text;
  EXPECT_EQ(Raised([&] { boss_.TasksGetLog("No Such Task", text); }), ERROR_NONEXISTENT_TASK);
}

TEST_F(AdminServerRequestsTest, PortDisconnectionsAndVariables) {
  std::int32_t port = 0;
  EXPECT_EQ(boss_.GetServerPort(port), RESULT_OK);
  EXPECT_EQ(port, server_->Port());
  // Caught by hand because Raised gives back only the result code, while the request code and the
  // message are checked here as well.
  try {
    boss_.ChangeServerPort(12001);
    ADD_FAILURE() << "the port changed while running";
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_INVALIDREQUEST);
    EXPECT_EQ(e.RequestCode, REQUEST_CHANGE_SERVERPORT);
    EXPECT_NE(std::string(e.what()).find("3004"), std::string::npos) << e.what();
  }

  TRVClientPort clerk;
  LogOn(clerk, "clerk", "pw1", "clerk-1");
  EXPECT_EQ(Raised([&] { boss_.DisconnectUser("boss", "127.0.0.1", "boss-1"); }), ERROR_CANNOT_DISCONNECT_SELF);
  EXPECT_EQ(boss_.DisconnectUser("clerk", "127.0.0.1", "clerk-1"), RESULT_OK);
  std::string value;
  // The clerk's port has no OnNotLoggedOn handler, so the lost session shows as an error instead
  // of a fresh logon.
  EXPECT_EQ(Raised([&] { clerk.GetServerVar("ServerPrefs.ServerPort", value); }), ERROR_USER_NOTLOGGEDON);
  EXPECT_EQ(boss_.DisconnectOrphans(), RESULT_OK);

  EXPECT_EQ(boss_.SetServerVar("ServerPrefs.UseCommonDefaults", "True"), RESULT_OK);
  EXPECT_TRUE(boss_.UseCommonDefaults());
  EXPECT_EQ(Raised([&] { boss_.SetServerVar("NoKey.Value", "x"); }), ERROR_CANNOT_SET_SERVER_VAR);
  EXPECT_EQ(boss_.SetExtraClientVar("Quotes", "Footer", 1, "Thank you"), RESULT_OK);
  EXPECT_TRUE(boss_.GetExtraClientVar("Quotes", "Footer", value, 1));
  EXPECT_EQ(value, "Thank you");
  EXPECT_EQ(boss_.SetExtraClientVarBool("Quotes", "ShowLogo", true), RESULT_OK);
  // The default passed in is the opposite of the stored value, here and in the second read below.
  // A getter that fell back to its default would fail in both.
  EXPECT_TRUE(boss_.GetExtraClientVarBool("Quotes", "ShowLogo", false));
  EXPECT_EQ(boss_.SetExtraClientVarBool("Quotes", "ShowLogo", false), RESULT_OK);
  EXPECT_FALSE(boss_.GetExtraClientVarBool("Quotes", "ShowLogo", true));
  // A name that would add a line to the engine's INI file is refused, and
  // the refusal reaches the caller.
  EXPECT_EQ(Raised([&] { boss_.SetExtraClientVar("Quotes", "Footer\r\n[Evil]\r\nx", 1, "v"); }),
            ERROR_INVALID_PARAMS);
  // The break sits in the first argument this time, where the closing bracket would end one
  // section header and begin another.
  EXPECT_EQ(Raised([&] { boss_.SetExtraClientVar("Quotes]\r\n[Evil", "Footer", 1, "v"); }), ERROR_INVALID_PARAMS);
}

TEST_F(AdminServerRequestsTest, SystemReportStopStartAndRestart) {
  std::vector<std::string> lines;
  EXPECT_EQ(boss_.GetSystemInfo(lines, 0), RESULT_OK);
  EXPECT_FALSE(lines.empty());
  std::vector<std::string> xml;
  // Type 0 above gives plain lines and type 4 gives XML, which is joined again so that xmllint can
  // check that it is well formed. Type 7 further down is refused.
  EXPECT_EQ(boss_.GetSystemInfo(xml, 4), RESULT_OK);
  std::string document;
  for (const std::string& line : xml) document += line + "\n";
  EXPECT_NE(document.find("<RVSysInfo"), std::string::npos) << document;
  EXPECT_NE(document.find("<Name>BOSS</Name>"), std::string::npos) << document;
  WriteFileAtomic(temp_ / "sysinfo.xml", document);
  const auto checked = test::RunCommand("xmllint --noout " + test::ShellQuote(temp_ / "sysinfo.xml"));
  EXPECT_EQ(checked.exitCode, 0) << checked.output;
  EXPECT_EQ(Raised([&] { boss_.GetSystemInfo(xml, 7); }), ERROR_UNHANDLED_INFOTYPE);

  // The connection whose check passed before the stop gets through.
  EXPECT_EQ(boss_.StopSystem(), RESULT_OK);
  std::string name = "old";
  EXPECT_EQ(boss_.TasksGetRunning(name, nullptr), RESULT_OK);
  EXPECT_EQ(name, "");
  EXPECT_EQ(boss_.StartSystem(), RESULT_OK);
  // The restarted engine has forgotten the caller: the port logs on again.
  boss_.OnNotLoggedOn = [](TRVBaseClientPort&, std::string& password) { password = "pw2"; };
  // The handler above has to be in place before the restart: the next request finds no session,
  // and the handler's password lets the port log on and still return RESULT_OK.
  EXPECT_EQ(boss_.RebootSystem(), RESULT_OK);
  std::int32_t port = 0;
  EXPECT_EQ(boss_.GetServerPort(port), RESULT_OK);
  std::vector<std::string> names;
  EXPECT_EQ(boss_.TasksGetAvailable(names), RESULT_OK);
  EXPECT_EQ(names, std::vector<std::string>{"Test Task"});
}

TEST_F(AdminServerRequestsTest, OnlyAnAdministratorReachesTheServersRequests) {
  TRVClientPort clerk;
  LogOn(clerk, "clerk", "pw1", "clerk-1");
  std::vector<std::string> list;
  std::string a, b, c;
  std::int32_t port = 0;
  struct TCase {
    int Code;
    std::function<void()> Call;
  };
  // Code is only the label shown when a row fails; the check itself is the error raised by Call.
  // The stop, start and restart rows may stand first because a refused request must change
  // nothing, which the request by boss after the loop confirms.
  const TCase cases[] = {
      {1040, [&] { clerk.StopSystem(); }},
      {1041, [&] { clerk.StartSystem(); }},
      {1071, [&] { clerk.RebootSystem(); }},
      {1089, [&] { clerk.TasksGetAvailable(list); }},
      {1090, [&] { clerk.TasksGetRunning(a, &list); }},
      {1091, [&] { clerk.TasksGetInfo("Test Task", a, b, c); }},
      {1092, [&] { clerk.TasksChangeInfo("Test Task", kWaitValues, kSchedule); }},
      {1093, [&] { clerk.TasksStart("Test Task", a); }},
      {1094, [&] { clerk.TasksGetLog("Server Log", a); }},
      {1095, [&] { clerk.TasksClearLog("Server Log"); }},
      {1096, [&] { clerk.TasksCancel("Test Task"); }},
      {1099, [&] { clerk.ChangeServerPort(12001); }},
      {1100, [&] { clerk.GetServerPort(port); }},
  };
  // This c hides the string c declared above. The lambdas were bound to the string before the
  // loop, so TasksGetInfo still writes to it.
  for (const TCase& c : cases) EXPECT_EQ(Raised(c.Call), ERROR_NOADMINRIGHTS) << c.Code;
  // The system still runs and the administrator still gets through.
  EXPECT_EQ(boss_.GetServerPort(port), RESULT_OK);
}

}  // namespace
}  // namespace rv
