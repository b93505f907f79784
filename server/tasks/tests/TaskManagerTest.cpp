// The task manager with the test plug-ins on a main loop of the test's own
// thread: runs, reports, cancelling, the end of a run, shutting down while a
// task runs, and staged plug-ins.
#include "server/tasks/TaskManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "core/base/FileCopy.h"
#include "platform/win/Digest.h"
#include "platform/win/SignedFileList.h"
#include "platform/win/TraceSink.h"
#include "platform/win/VersionStamp.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/SignedSiteList.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
using test::ShellQuote;

// Runs plug-ins through the task manager on a task thread, while the test's own thread serves
// loop_. A typical run copies the test plug-in into a programs folder, has SetProgramsDir list it,
// starts it by index with RunTask and serves the loop until RunningTask is empty. The manager's
// callbacks turn reports and completions into text in logs_ and completed_, which the tests
// compare whole. The shutdown test leaves the loop unserved, so that the destructor meets a task
// still waiting for an answer. The staging test works on files alone and starts no task.
std::string Plugin(const std::string& name) { return std::string(RV_TEST_PLUGIN_DIR) + "/" + name + ".rtp"; }

// A nonzero exit is recorded as a nonfatal failure, so the caller still gets the output and
// carries on.
std::string Shell(const std::string& command) {
  const auto r = test::RunCommand(command);
  EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.output;
  return r.output;
}

class TaskManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(programs_);
    manager_.OnTaskLog = [this](std::int32_t pos, std::int32_t max, const std::string& msg, std::uint8_t kind) {
      logs_.push_back(std::to_string(pos) + "/" + std::to_string(max) + " " + msg + " #" + std::to_string(kind));
    };
    manager_.OnTaskComplete = [this](const std::string& task, std::int32_t result) {
      completed_.push_back(task + " " + std::to_string(result));
    };
  }

  // Serves the task thread until the run has ended.
  void WaitForEnd() { ServeUntil([&] { return manager_.RunningTask().empty(); }, "the task did not end"); }
  // Serves the task thread until done answers true, within the tests' limit.
  void ServeUntil(const std::function<bool()>& done, const char* what) {
    // The loop also stops at the deadline, so done is asked once more afterwards to tell success
    // from a timeout. The ASSERT leaves this helper alone; the calling test continues after a
    // failure.
    const test::TDeadline deadline;
    loop_.ServeUntil([&] { return done() || deadline.Passed(); });
    ASSERT_TRUE(done()) << what;
  }

  TTraceCapture quiet_{[](std::string_view) {}};
  test::TempFolder temp_{"rv_tasks_"};
  const std::string programs_ = temp_ / "Programs/";
  const std::string staging_ = temp_ / "System/bin/";
  TRVMainLoop loop_;
  std::vector<std::string> traces_;
  // Built from loop_ and with a callback that appends to traces_, so both are declared above it
  // and are destroyed after it.
  TTaskManager manager_{loop_, temp_ / "public.pem", [this](const std::string& line) { traces_.push_back(line); }};
  std::vector<std::string> logs_, completed_;
};

TEST_F(TaskManagerTest, ListsCompletePluginsAndRunsOneAtATime) {
  fs::copy_file(Plugin("rv_task_complete"), programs_ + "test.rtp");
  // This plug-in lies in the same folder but must not show up in the list, which is why the list
  // below has one entry.
  fs::copy_file(Plugin("rv_task_no_trigger"), programs_ + "half.rtp");
  manager_.SetProgramsDir(programs_, staging_);
  ASSERT_EQ(manager_.TaskList(), std::vector<std::string>{"Test Task=" + programs_ + "test.rtp"});
  // The lookup ignores case; a name that is not listed gives -1.
  EXPECT_EQ(manager_.IndexOfTask("TEST task"), 0);
  EXPECT_EQ(manager_.IndexOfTask("No Trigger"), -1);
  EXPECT_NE(manager_.GetParameterDescriptions(0).find("<TaskParams"), std::string::npos);

  // Zero means started. The "wait" keeps the task alive until Cancel, so the second RunTask below
  // meets a running task and gets -1.
  ASSERT_EQ(manager_.RunTask(0, "lines=2 wait result=4", TTaskPriority::Lower, "<Prefs/>"), 0);
  EXPECT_EQ(manager_.RunningTask(), "Test Task");
  EXPECT_EQ(manager_.RunTask(0, "", TTaskPriority::Normal, ""), -1);
  // Let it report, then stop it: the next question is answered "no".
  ServeUntil([&] { return logs_.size() >= 2; }, "the task did not report");
  manager_.Cancel();
  WaitForEnd();
  // Both lines count up to lines=2, then comes the stop line without a position. The cancelled
  // task still completes with its own result, 4.
  EXPECT_EQ(logs_, (std::vector<std::string>{"1/2 line 1 #3", "2/2 line 2 #3", "-1/-1 stopped #1"}));
  EXPECT_EQ(completed_, std::vector<std::string>{"Test Task 4"});

  // A second run starts again with Continue set.
  logs_.clear();
  // Without "result=" the plug-in completes with 0. completed_ still holds the first run's entry,
  // hence back() below.
  ASSERT_EQ(manager_.RunTask(0, "lines=1", TTaskPriority::Idle, ""), 0);
  WaitForEnd();
  EXPECT_EQ(logs_, std::vector<std::string>{"1/1 line 1 #3"});
  EXPECT_EQ(completed_.back(), "Test Task 0");

  // Set once nothing is running, so the -2 comes from this flag and cannot be confused with the -1
  // for a busy manager.
  manager_.AllowRun = false;
  EXPECT_EQ(manager_.RunTask(0, "", TTaskPriority::Normal, ""), -2);
}

TEST_F(TaskManagerTest, APluginGoneBeforeItsRunIsAnErrorLineAndCompletesWithZero) {
  fs::copy_file(Plugin("rv_task_complete"), programs_ + "test.rtp");
  manager_.SetProgramsDir(programs_, staging_);
  // Removed after SetProgramsDir has built the list, so entry 0 still exists and RunTask can start
  // it. The failure shows up during the run, as a line of kind 4, and the completion carries 0 and
  // not the requested 9.
  fs::remove(programs_ + "test.rtp");
  ASSERT_EQ(manager_.RunTask(0, "result=9", TTaskPriority::Normal, ""), 0);
  WaitForEnd();
  EXPECT_EQ(logs_, std::vector<std::string>{"-1/-1 Cannot execute " + programs_ + "test.rtp #4"});
  EXPECT_EQ(completed_, std::vector<std::string>{"Test Task 0"});
}

TEST(TaskManagerShutdown, DestroyStopsAWaitingTaskWithoutCompletion) {
  TTraceCapture quiet{[](std::string_view) {}};
  test::TempFolder temp{"rv_tasks_"};
  fs::copy_file(Plugin("rv_task_complete"), temp / "test.rtp");
  TRVMainLoop loop;
  std::vector<std::string> debug;
  std::vector<std::string> completed;
  // Declared outside the inner block so that it outlives the manager, yet filled at the block's
  // end, so it captures the destructor's lines and none from the start of the run.
  std::optional<TTraceCapture> capture;
  {
    TTaskManager manager(loop, "");
    manager.OnTaskComplete = [&](const std::string& task, std::int32_t) { completed.push_back(task); };
    manager.SetProgramsDir(temp.path(), temp / "nothing");
    // Work queued for the main thread wakes it.
    std::atomic<bool> asked{false};
    loop.SetWakeHook([&] { asked = true; });
    ASSERT_EQ(manager.RunTask(0, "wait", TTaskPriority::Normal, ""), 0);
    // The task thread now waits for the main thread to answer its question,
    // which only the destructor's wait will serve.
    ASSERT_TRUE(test::WaitUntil([&] { return asked.load(); }));
    capture.emplace([&](std::string_view line) { debug.emplace_back(line); });
  }
  capture.reset();
  EXPECT_TRUE(completed.empty());
  std::vector<std::string> destroyLines;
  // rfind with position 0 tests for a prefix; trace lines from elsewhere are left out of the
  // comparison.
  for (const std::string& line : debug)
    if (line.rfind("TTaskManager.Destroy", 0) == 0) destroyLines.push_back(line);
  // The order matters: the thread is told to stop, then waited for, and freed last.
  EXPECT_EQ(destroyLines, (std::vector<std::string>{"TTaskManager.Destroy: Terminate", "TTaskManager.Destroy: WaitFor",
                                                    "TTaskManager.Destroy: Free"}));
}

// The test plug-in under a name, stamped with the given build number.
void PlaceStamped(const std::string& file, std::uint16_t build, const std::string& work) {
  fs::copy_file(Plugin("rv_task_complete"), file, fs::copy_options::overwrite_existing);
  const std::string stamp = work + "/stamp.bin";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before objcopy reads it.
  std::ofstream(stamp, std::ios::binary) << EncodeVersionStamp({5, 0, 0, build});
  Shell("objcopy --update-section rv_version=" + ShellQuote(stamp) + " " + ShellQuote(file));
}

TEST_F(TaskManagerTest, StagedPluginsAreTakenWhenNewerAndSigned) {
  fs::create_directories(staging_);
  Shell("openssl genpkey -algorithm ed25519 -out " + ShellQuote(temp_ / "key.pem") + " 2>&1");
  // manager_ was constructed with this path before the file existed, so the key must be written
  // before SetProgramsDir has a staged plug-in to check.
  Shell("openssl pkey -in " + ShellQuote(temp_ / "key.pem") + " -pubout -out " + ShellQuote(temp_ / "public.pem"));
  // Hashes the staged file as it is now, so PlaceStamped has to come first.
  auto signList = [&](const std::string& name) {
    ASSERT_TRUE(test::WriteSignedSiteList(staging_, temp_.path(), {{name, FileSha256Hex(staging_ + name)}}));
  };
  struct Case {
    const char* what;
    std::uint16_t installedBuild;  // 0: none installed
    std::uint16_t stagedBuild;
    bool listed;
    // Zero means that no plug-in may be installed afterwards. For example, installed 3 and staged
    // 4 give 4 when listed, but stay at 3 when not.
    std::uint16_t expectedBuild;
  } cases[] = {
      {"same version", 3, 3, true, 3},
      {"newer and listed", 3, 4, true, 4},
      {"newer, not listed", 3, 4, false, 3},
      {"missing, listed", 0, 2, true, 2},
      {"missing, not listed", 0, 2, false, 0},
      {"older", 5, 4, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left, since a copied plug-in or an old list would decide the
    // next case.
    fs::remove(programs_ + "task.rtp");
    fs::remove(staging_ + kSignedListName);
    if (c.installedBuild) PlaceStamped(programs_ + "task.rtp", c.installedBuild, temp_.path());
    PlaceStamped(staging_ + "task.rtp", c.stagedBuild, temp_.path());
    signList(c.listed ? "task.rtp" : "other.rtp");
    // Takes over the staged plug-in, if it qualifies, and then lists the folder, so one call
    // yields both the file and the count checked below.
    manager_.SetProgramsDir(programs_, staging_);
    if (!c.expectedBuild) {
      EXPECT_FALSE(fs::exists(programs_ + "task.rtp"));
      EXPECT_EQ(manager_.TaskCount(), 0);
      continue;
    }
    const auto stamp = ReadVersionStamp(programs_ + "task.rtp");
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->Build, c.expectedBuild);
    EXPECT_EQ(manager_.TaskCount(), 1);
  }
}

}  // namespace
}  // namespace rv
