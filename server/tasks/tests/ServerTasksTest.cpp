// The server's task operations and requests over the test plug-in: the
// fixture is an install with the plug-in in its programs folder and a main
// loop on the test's thread.
#include "server/tasks/ServerTasks.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/base/PackedStrings.h"
#include "core/settings/FolderRegistry.h"
#include "core/settings/Prefs.h"
#include "core/settings/TaskParams.h"
#include "core/codes/RequestCodes.h"
#include "platform/text/DateText.h"
#include "platform/win/TraceSink.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// RV_TEST_PLUGIN_DIR comes from the build and names the folder of the built test plug-ins.
std::string Plugin(const std::string& name) { return std::string(RV_TEST_PLUGIN_DIR) + "/" + name + ".rtp"; }

// Names the task and sets neither a time nor Enabled, for the tests that start the task by
// request.
constexpr const char* kPlainSchedule = "<TaskTimer TaskName=\"Test Task\"></TaskTimer>";

// Both texts go into the XML unescaped, so they must not contain characters such as < or &. The
// two parameters have the same ParamType, so nothing in this text marks the second one as a
// secret.
std::string Values(const std::string& folder, const std::string& secret) {
  return "<?xml version=\"1.0\"?><TaskParams Name=\"Test Task\"><Param Name=\"Folder\" ParamType=\"tptString\">" +
         folder + "</Param><Param Name=\"MailPassword\" ParamType=\"tptString\">" + secret +
         "</Param></TaskParams>";
}

class ServerTasksTest : public ::testing::Test {
protected:
  // The order matters: the registry variable is set before the prefs are opened, the plug-ins are
  // in place before InitTasks looks for them, and the prefs exist before GetPluginsDir is asked.
  // System/bin stays empty, so TakeStagedPlugins finds nothing to check and the host needs no
  // PublicKeyFile.
  void SetUp() override {
    ::setenv("RAVLEN_REGISTRY", (temp_ / "registry.ini").c_str(), 1);
    fs::create_directories(temp_ / "root/Programs");
    fs::create_directories(temp_ / "root/System/bin");
    fs::copy_file(Plugin("rv_task_complete"), temp_ / "root/Programs/test.rtp");
    // The second plug-in must not show up as a task: the init test expects a count of 1 with both
    // files in the programs folder.
    fs::copy_file(Plugin("rv_task_no_trigger"), temp_ / "root/Programs/half.rtp");
    // A failure here leaves SetUp with tasks_ still null. GoogleTest then skips the test body but
    // still runs TearDown, where resetting a null pointer does no harm.
    ASSERT_EQ(InitRVPrefsAt("", temp_ / "root"), "");
    TRVServerTasksHost host;
    host.ProgramsDir = temp_ / "root/Programs/";
    host.BinDir = temp_ / "root/System/bin/";
    host.PluginsDir = RVPrefs()->Dirs.GetPluginsDir();
    host.ServerLogsDir = temp_ / "root/Admin/Server Logs/";
    // The callbacks and the ServerLog pointer refer to members of the fixture, so these must
    // outlive tasks_.
    host.Message = [this](const std::string& msg) { messages_.push_back(msg); };
    host.RebootWhenIdle = [this] { ++reboots_; };
    host.ServerLog = &serverLog_;
    tasks_ = std::make_unique<TRVServerTasks>(loop_, std::move(host));
    tasks_->InitTasks();
  }
  void TearDown() override {
    // The task objects go first, while the prefs and loop_ still exist: destroying the manager
    // with a task still running serves loop_ until the task thread has finished.
    tasks_.reset();
    FreeRVPrefs();
    ::unsetenv("RAVLEN_REGISTRY");
  }

  // A request with word strings; the result, the reply at its start.
  int Request(std::uint16_t code, const std::vector<std::string>& texts, TMemoryStream& reply) {
    TMemoryStream request;
    for (const std::string& t : texts) Norv_WriteWordStr(t, request);
    // Writing leaves the position at the end, so without the rewind HandleRequest would find
    // nothing to read.
    request.SetPosition(0);
    reply.Clear();
    const int result = tasks_->HandleRequest(code, request, reply);
    reply.SetPosition(0);
    return result;
  }
  int Request(std::uint16_t code, const std::vector<std::string>& texts) {
    TMemoryStream reply;
    return Request(code, texts, reply);
  }
  // The task thread hands its reports and its end to the main loop and waits for them, so this
  // thread has to serve the loop; merely sleeping would leave the task stuck. RunningTask_ is
  // cleared after OnTaskComplete returns, so the completion message and log line are already there
  // when this returns. The 20 seconds keep a stuck task from hanging the test.
  void WaitForEnd() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    loop_.ServeUntil([&] { return !tasks_->TaskRunning() || std::chrono::steady_clock::now() > until; });
    ASSERT_FALSE(tasks_->TaskRunning());
  }
  // Reads the file through a log object of its own, so it sees what has really reached the disk.
  std::string TaskLogText() { return TRVServerLog(temp_ / "root/Admin/Server Logs/Test Task.log").ReadAll(); }
  // Matches a whole message, not a part of it, among those collected since SetUp; messages_ is not
  // cleared in between.
  bool Said(const std::string& msg) const { return std::find(messages_.begin(), messages_.end(), msg) != messages_.end(); }
  void SetDebugLogging(bool on) {
    RVPrefs()->ServerPrefs.IncludeDebugInfoInLogs = on;
    RVPrefs()->ServerPrefs.Save();
  }

  // Members are destroyed in reverse order. The trace capture comes first so that it outlasts the
  // others, temp_ precedes the log whose path it supplies, and tasks_ comes last because it uses
  // the loop, the log and the message list.
  TTraceCapture quiet_{[](std::string_view) {}};
  test::TempFolder temp_{"rv_srvtasks_"};
  TRVMainLoop loop_;
  TRVServerLog serverLog_{temp_ / "root/Admin/Server Logs/Server.log"};
  std::vector<std::string> messages_;
  int reboots_ = 0;
  std::unique_ptr<TRVServerTasks> tasks_;
};

TEST_F(ServerTasksTest, InitListsCompletePluginsAndStoresTheirSettings) {
  EXPECT_TRUE(Said("Init Tasks"));
  EXPECT_TRUE(Said("...Init Test Task"));
  TMemoryStream reply;
  ASSERT_EQ(Request(REQUEST_TASKS_GETAVAILABLE, {}, reply), RESULT_OK);
  // The reply is a 32-bit count followed by the names.
  ASSERT_EQ(reply.ReadI32(), 1);
  EXPECT_EQ(Norv_ReadWordStr(reply), "Test Task");
  // Each setting is a file of its own in a folder named after the task: Enabled belongs to the
  // schedule, Folder to the parameters. Both exist after InitTasks alone, before any change
  // request.
  EXPECT_TRUE(fs::exists(RVPrefs()->Dirs.GetPluginsDir() + "Test Task/Enabled.rgf"));
  EXPECT_TRUE(fs::exists(RVPrefs()->Dirs.GetPluginsDir() + "Test Task/Folder.rgf"));
}

TEST_F(ServerTasksTest, StartDelayCancelAndTheRunningTaskLog) {
  // The test plug-in takes its orders from the Folder value: here it logs two lines and then keeps
  // running until it is cancelled.
  ASSERT_EQ(Request(REQUEST_TASKS_CHANGEINFO, {"Test Task", Values("wait lines=2", ""), kPlainSchedule}), RESULT_OK);
  ASSERT_EQ(Request(REQUEST_TASKS_START, {"test task"}), RESULT_OK);
  // Compares the start of the message only, because the plug-in's version follows it.
  EXPECT_TRUE(std::any_of(messages_.begin(), messages_.end(),
                          [](const std::string& m) { return m.rfind("Task Started: TEST TASK vers. ", 0) == 0; }));
  EXPECT_EQ(Request(REQUEST_TASKS_START, {"Test Task"}), RESULT_TASK_DELAYED);
  EXPECT_TRUE(Said("Task Delayed: TEST TASK by running task: TEST TASK"));
  // The log lines reach RunningTaskLog only while the loop is served, so both must be in before
  // the next request asks for them.
  loop_.ServeUntil([&] { return tasks_->RunningTaskLog().size() >= 2; });

  TMemoryStream reply;
  TMemoryStream request;
  // This request carries a byte instead of word strings, so the Request helper cannot build it.
  request.WriteU8(1);
  request.SetPosition(0);
  ASSERT_EQ(tasks_->HandleRequest(REQUEST_TASKS_GETRUNNING, request, reply), RESULT_OK);
  reply.SetPosition(0);
  EXPECT_EQ(Norv_ReadWordStr(reply), "Test Task");
  std::vector<std::string> lines;
  Norv_ReadWordStrings(reply, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"1/2 - line 1", "2/2 - line 2"}));

  EXPECT_EQ(Request(REQUEST_TASKS_CANCEL, {"  Other  "}), RESULT_OK);  // not running: nothing happens
  EXPECT_TRUE(tasks_->TaskRunning());
  // The name is matched without its outer blanks and ignoring case. Cancelling only sets a flag on
  // the main thread; the plug-in learns of it when its next ContinueProc call is served, which
  // happens in WaitForEnd.
  EXPECT_EQ(Request(REQUEST_TASKS_CANCEL, {" test TASK "}), RESULT_OK);
  WaitForEnd();
  // A cancelled task still reports its completion, unlike one stopped by ShutDownTasks.
  EXPECT_TRUE(Said("Task Completed: Test Task - 0"));
  const std::string log = TaskLogText();
  for (const char* line : {"1/2 - line 1", "test TASK cancel requested.", "stopped", "Completed: (0)"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  // The task's own log through 1094, and the server log by its name.
  ASSERT_EQ(Request(REQUEST_TASKS_GETLOG, {"TEST TASK"}, reply), RESULT_OK);
  EXPECT_EQ(Norv_ReadWordStr(reply), log);
  serverLog_.Append("a server line");
  ASSERT_EQ(Request(REQUEST_TASKS_GETLOG, {"server log"}, reply), RESULT_OK);
  EXPECT_NE(Norv_ReadWordStr(reply).find("a server line"), std::string::npos);
  EXPECT_EQ(Request(REQUEST_TASKS_GETLOG, {"No such log"}), ERROR_NONEXISTENT_TASK);
  ASSERT_EQ(Request(REQUEST_TASKS_CLEARLOG, {"Test Task"}), RESULT_OK);
  EXPECT_EQ(TaskLogText(), "");
  EXPECT_EQ(Request(REQUEST_TASKS_START, {"Nothing"}), ERROR_NONEXISTENT_TASK);
  EXPECT_TRUE(Said("WARNING! Cannot find task: Nothing"));
}

TEST_F(ServerTasksTest, KindsAgainstDebugLogging) {
  ASSERT_EQ(Request(REQUEST_TASKS_CHANGEINFO, {"Test Task", Values("kinds", ""), kPlainSchedule}), RESULT_OK);
  // The lists are compared whole, so the second run also proves that a start empties the log of
  // the previous one: it expects 4 lines, not 3 + 4. The "2/2 - " prefix appears only on the line
  // logged with a progress position.
  struct Case {
    bool debug;
    std::vector<std::string> lines;
  } cases[] = {
      {false, {"log line", "error line", "2/2 - log with progress"}},
      {true, {"log line", "error line", "debug line", "2/2 - log with progress"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.debug);
    SetDebugLogging(c.debug);
    ASSERT_EQ(Request(REQUEST_TASKS_START, {"Test Task"}), RESULT_OK);
    WaitForEnd();
    EXPECT_EQ(tasks_->RunningTaskLog(), c.lines);
  }
}

TEST_F(ServerTasksTest, ProgramFilesReplacedStopsFurtherRunsAndAsksForAReboot) {
  // The plug-in returns -3 as its result, which reports replaced program files.
  ASSERT_EQ(Request(REQUEST_TASKS_CHANGEINFO, {"Test Task", Values("result=-3", ""), kPlainSchedule}), RESULT_OK);
  ASSERT_EQ(Request(REQUEST_TASKS_START, {"Test Task"}), RESULT_OK);
  WaitForEnd();
  EXPECT_TRUE(Said("Task Completed: Test Task - -3"));
  EXPECT_NE(TaskLogText().find("Completed: (-3)"), std::string::npos);
  EXPECT_EQ(reboots_, 1);
  // RunTask now answers -2 because AllowRun is off, and the request reports this as a delay as
  // well. No task is running, so the message below ends without a name.
  EXPECT_EQ(Request(REQUEST_TASKS_START, {"Test Task"}), RESULT_TASK_DELAYED);
  EXPECT_TRUE(Said("Task Delayed: TEST TASK by running task: "));
}

TEST_F(ServerTasksTest, SecretsNeverLeaveAndAnEmptyOneKeepsTheStoredValue) {
  ASSERT_EQ(Request(REQUEST_TASKS_CHANGEINFO, {"Test Task", Values("out", "s3cret"), kPlainSchedule}), RESULT_OK);
  const std::string secretFile = RVPrefs()->Dirs.GetPluginsDir() + "Test Task/MailPassword.rgf";
  struct stat st {};
  ASSERT_EQ(::stat(secretFile.c_str(), &st), 0);
  // No permission bit for group or others may be set: 0600 & 077 is 0, while 0644 & 077 would give
  // 044.
  EXPECT_EQ(st.st_mode & 077, 0u);
  auto info = [&] {
    TMemoryStream reply;
    EXPECT_EQ(Request(REQUEST_TASKS_GETINFO, {"Test Task"}, reply), RESULT_OK);
    Norv_ReadWordStr(reply);
    TTaskParamList values;
    values.LoadFromXML(Norv_ReadWordStr(reply));
    // The default "?" tells a missing parameter from a blanked one: the expected empty text means
    // that MailPassword is still listed, without its value.
    return std::make_pair(values.GetString("Folder", ""), values.GetString("MailPassword", "?"));
  };
  EXPECT_EQ(info(), std::make_pair(std::string("out"), std::string("")));
  // A client that sends back what GETINFO gave it sends an empty password, which must not wipe the
  // stored one. Folder is no secret and takes its new value.
  ASSERT_EQ(Request(REQUEST_TASKS_CHANGEINFO, {"Test Task", Values("again", ""), kPlainSchedule}), RESULT_OK);
  TTaskParamList stored;
  // The XML supplies the task name and the parameter names; LoadValues then fills in what is
  // stored under them.
  stored.LoadFromXML(Values("", ""));
  stored.LoadValues(RVPrefs()->Dirs.GetPluginsDir());
  EXPECT_EQ(stored.GetString("MailPassword", ""), "s3cret");
  EXPECT_EQ(stored.GetString("Folder", ""), "again");
  EXPECT_EQ(Request(REQUEST_TASKS_GETINFO, {"Unknown"}), ERROR_NONEXISTENT_TASK);
}

TEST_F(ServerTasksTest, ChangeInfoKeepsLastFiredAndStoresNothingFromBadXml) {
  TNorvRegFolder folder;
  folder.SetRootFolder(RVPrefs()->Dirs.GetPluginsDir());
  TNorvTaskTimer before;
  before.TaskName = "Test Task";
  ASSERT_TRUE(before.ExistsInRegFolder(folder));
  before.LoadFromRegFolder(folder);
  // Three fields here must not be taken as sent: the foreign TaskName, since the name in the
  // request decides where the schedule is stored, the LastFired date, and the CheckInterval of 0,
  // which comes back as 60000.
  const std::string schedule =
      "<TaskTimer TaskName=\"../Elsewhere\"><TimeSpecific>07:30</TimeSpecific><Enabled>True</Enabled>"
      "<LastFired>Jan 5 2030 10:00:00</LastFired><CheckInterval>0</CheckInterval></TaskTimer>";
  ASSERT_EQ(Request(REQUEST_TASKS_CHANGEINFO, {"Test Task", Values("x", ""), schedule}), RESULT_OK);
  TNorvTaskTimer back;
  back.TaskName = "Test Task";
  EXPECT_TRUE(back.LoadFromRegFolder(folder));
  EXPECT_EQ(back.LastFired, before.LastFired);
  // Times are fractions of a day: 07:30 is 7.5 / 24 = 0.3125.
  EXPECT_NEAR(back.TimeSpecific(), EncodeTime(7, 30, 0, 0), 1e-9);
  EXPECT_EQ(back.CheckInterval(), 60000);
  EXPECT_FALSE(fs::exists(RVPrefs()->Dirs.GetPluginsDir() + "../Elsewhere"));

  // A schedule that does not parse: the values are not stored either.
  EXPECT_ANY_THROW(Request(REQUEST_TASKS_CHANGEINFO, {"Test Task", Values("changed", ""), "<TaskTimer><Enabled>maybe"
                                                                                         "</Enabled></TaskTimer>"}));
  TTaskParamList stored;
  stored.LoadFromXML(Values("", ""));
  stored.LoadValues(RVPrefs()->Dirs.GetPluginsDir());
  // The values come before the schedule in the request and are valid by themselves, yet Folder
  // keeps the "x" of the earlier change: both texts have to parse before either is stored.
  EXPECT_EQ(stored.GetString("Folder", ""), "x");
}

TEST_F(ServerTasksTest, ADueScheduleStartsItsTaskAndStoresTheFiring) {
  // Midnight has passed at whatever hour the test runs, so the schedule is due at once.
  const std::string schedule =
      "<TaskTimer TaskName=\"Test Task\"><TimeSpecific>00:00</TimeSpecific><Enabled>True</Enabled></TaskTimer>";
  ASSERT_EQ(Request(REQUEST_TASKS_CHANGEINFO, {"Test Task", Values("lines=1", ""), schedule}), RESULT_OK);
  const double now = Now();
  tasks_->CheckTimers(now);
  EXPECT_TRUE(tasks_->TaskRunning() || Said("Task Completed: Test Task - 0"));
  WaitForEnd();
  TNorvRegFolder folder;
  folder.SetRootFolder(RVPrefs()->Dirs.GetPluginsDir());
  TNorvTaskTimer back;
  back.TaskName = "Test Task";
  back.LoadFromRegFolder(folder);
  // Read back through a fresh timer, so this checks the stored firing and not the one in memory.
  // The tolerance of 1/86400 day is one second.
  EXPECT_NEAR(back.LastFired, now, 1.0 / 86400);
}

TEST_F(ServerTasksTest, WhileStoppedOnlyTheRunningTaskRequestAnswers) {
  tasks_->ShutDownTasks();
  EXPECT_TRUE(Said("Stopping Tasks"));
  EXPECT_TRUE(Said("Freeing TaskMgr"));
  TMemoryStream reply;
  // With no manager there is no running task, so the request succeeds with an empty name instead
  // of raising.
  ASSERT_EQ(Request(REQUEST_TASKS_GETRUNNING, {}, reply), RESULT_OK);
  EXPECT_EQ(Norv_ReadWordStr(reply), "");
  for (std::uint16_t code : {REQUEST_TASKS_GETAVAILABLE, REQUEST_TASKS_GETINFO, REQUEST_TASKS_CHANGEINFO,
                             REQUEST_TASKS_START, REQUEST_TASKS_GETLOG, REQUEST_TASKS_CLEARLOG, REQUEST_TASKS_CANCEL}) {
    SCOPED_TRACE(code);
    EXPECT_THROW(Request(code, {"Test Task"}), std::runtime_error);
  }
}

}  // namespace
}  // namespace rv
