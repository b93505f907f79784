/*
 * Runs TTaskLibrary and ListTaskLibraries against real plug-in files built for these tests. Each
 * test captures the debug trace, which shows when a module is loaded and freed, then loads a
 * plug-in and checks its texts, its result or its reports. The parameter text given to TriggerTask
 * steers what the plug-in does. Call-backs get a Reports object through the user data pointer, so
 * a run can be stopped and its lines compared afterwards.
 */
#include "engine/tasklib/TaskLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win/TraceSink.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using test::TempFolder;

std::string Plugin(const std::string& name) { return std::string(RV_TEST_PLUGIN_DIR) + "/" + name + ".rtp"; }

// Collects the debug trace while a test runs.
struct TraceLines {
  // Declared before capture, so it is built first and destroyed last: the capture's call-back
  // never meets a dead vector.
  std::vector<std::string> lines;
  TTraceCapture capture{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST(TaskLibraryTest, CompletePluginLoadsAndFreesWithItsTraces) {
  TraceLines trace;
  const std::string file = Plugin("rv_task_complete");
  {
    // The inner block ends the library's life before the trace is compared; the two freeing lines
    // come from that.
    TTaskLibrary library(file);
    ASSERT_TRUE(library.Loaded());
    EXPECT_EQ(library.GetTaskName(), "Test Task");
    EXPECT_NE(library.GetParameterDescriptions().find("<TaskParams Name=\"Test Task\">"), std::string::npos);
    EXPECT_NE(library.Version(), 0u);
  }
  EXPECT_EQ(trace.lines,
            (std::vector<std::string>{file + " Module Loaded", file + " Module Freeing", file + " Module Freed"}));
}

TEST(TaskLibraryTest, MissingExportUnloadsAtOnceAndNothingRuns) {
  TraceLines trace;
  const std::string file = Plugin("rv_task_no_trigger");
  TTaskLibrary library(file);
  EXPECT_FALSE(library.Loaded());
  EXPECT_EQ(library.Handle(), nullptr);
  // The library is still in scope here, so all three lines come from its constructor: it unloaded
  // the module itself.
  EXPECT_EQ(trace.lines,
            (std::vector<std::string>{file + " Module Loaded", file + " Module Freeing", file + " Module Freed"}));
  EXPECT_EQ(library.GetTaskName(), "");
  EXPECT_EQ(library.GetParameterDescriptions(), "");
  EXPECT_EQ(library.TriggerTask("result=5", ""), -1);
}

TEST(TaskLibraryTest, FilesThatAreNoPluginsStayUnloaded) {
  TempFolder dir;
  // A complete plug-in lies in this folder, but the loop also names it as plain "task.rtp" without
  // the folder, and that must not load.
  std::filesystem::copy_file(Plugin("rv_task_complete"), dir / "task.rtp");
  const std::string notLibrary = dir / "text.rtp";
  { std::ofstream(notLibrary) << "not a library"; }
  for (const std::string& file : {notLibrary, dir / "missing.rtp", std::string("task.rtp")}) {
    SCOPED_TRACE(file);
    TraceLines trace;
    TTaskLibrary library(file);
    EXPECT_FALSE(library.Loaded());
    EXPECT_EQ(library.TriggerTask("", ""), -1);
  }
}

// Names and descriptions exactly at the hosts' allowance come through whole;
// one character more and the plug-in refuses, which leaves the text empty.
TEST(TaskLibraryTest, TextsAtAndBeyondTheBuffers) {
  // A length of 0 means the plug-in refused and the text is empty. The 9 is the length of "Test
  // Task". For the two name plug-ins the description is fetched but not compared.
  struct Case {
    const char* plugin;
    std::size_t nameLength;
    std::size_t descriptionLength;
  } cases[] = {
      {"rv_task_name_255", 255, 0},
      {"rv_task_name_256", 0, 0},
      {"rv_task_desc_65535", 9, 65535},
      {"rv_task_desc_65536", 9, 0},
  };
  TraceLines trace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    TTaskLibrary library(Plugin(c.plugin));
    ASSERT_TRUE(library.Loaded());
    const std::string name = library.GetTaskName();
    EXPECT_EQ(name.size(), c.nameLength);
    const std::string description = library.GetParameterDescriptions();
    if (c.descriptionLength) {
      EXPECT_EQ(description, std::string(c.descriptionLength, 'd'));
    } else if (std::string(c.plugin).find("desc") != std::string::npos) {
      EXPECT_EQ(description, "");
    }
  }
}

TEST(TaskLibraryTest, ListOfAFolderHoldsOnlyCompletePlugins) {
  TempFolder dir;
  // Only this file and the link e.rtp are to be listed. The upper-case extension counts, a.rtp
  // lacks an export, c.so has another extension, and sub/d.rtp lies one level down.
  std::filesystem::copy_file(Plugin("rv_task_complete"), dir / "b.RTP");
  std::filesystem::copy_file(Plugin("rv_task_no_trigger"), dir / "a.rtp");
  std::filesystem::copy_file(Plugin("rv_task_complete"), dir / "c.so");
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::copy_file(Plugin("rv_task_complete"), dir / "sub/d.rtp");
  std::filesystem::create_symlink(dir / "sub/d.rtp", dir / "e.rtp");
  TraceLines trace;
  std::vector<std::string> lines;
  ListTaskLibraries(dir.path(), lines);
  // A link to a plug-in elsewhere counts as the file it names.
  EXPECT_EQ(lines, (std::vector<std::string>{"Test Task=" + (dir / "b.RTP"), "Test Task=" + (dir / "e.rtp")}));
  // Every plug-in was freed again.
  EXPECT_EQ(trace.lines.back(), (dir / "e.rtp") + " Module Freed");
}

struct Reports {
  struct Line {
    int32_t pos, max;
    std::string msg;
    uint8_t kind;
    // Lets whole vectors of lines be compared in a single EXPECT_EQ.
    bool operator==(const Line&) const = default;
  };
  std::vector<Line> lines;
  int continueCalls = 0;
  int stopAfter = 3;
};

void CollectLog(int32_t pos, int32_t max, const char* msg, void* userData, uint8_t kind) {
  // userData must be the Reports pointer that was given to TriggerTask. The message is copied into
  // a string, so it need not outlive the call.
  static_cast<Reports*>(userData)->lines.push_back({pos, max, msg, kind});
}

void StopAfterSomeCalls(uint8_t* goOn, void* userData) {
  auto* reports = static_cast<Reports*>(userData);
  // The plug-in sets the flag to 1 before each call, so it is written only to stop: with stopAfter
  // 3 the third call clears it.
  if (++reports->continueCalls >= reports->stopAfter) *goOn = 0;
}

TEST(TaskLibraryTest, TriggerPassesReportsAndStopsWhenTold) {
  TraceLines trace;
  TTaskLibrary library(Plugin("rv_task_complete"));
  ASSERT_TRUE(library.Loaded());
  Reports reports;
  EXPECT_EQ(library.TriggerTask("lines=2 wait result=-3", "<Prefs/>", StopAfterSomeCalls, CollectLog, &reports), -3);
  EXPECT_EQ(reports.continueCalls, 3);
  // Kind 3 is a log line (1) with progress (2). "stopped" comes last because the plug-in reports
  // it only after its wait loop has ended.
  EXPECT_EQ(reports.lines, (std::vector<Reports::Line>{{1, 2, "line 1", 3}, {2, 2, "line 2", 3}, {-1, -1, "stopped", 1}}));
}

// The client's in-process form: no call-backs and no user data.
TEST(TaskLibraryTest, InProcessRunWithoutCallBacksAnswersItsResult) {
  TraceLines trace;
  TTaskLibrary library(Plugin("rv_task_complete"));
  ASSERT_TRUE(library.Loaded());
  // The test plug-in answers 7 more when it was given no call-backs.
  EXPECT_EQ(library.TriggerTask("lines=5 kinds wait result=-5", ""), 2);
  // No parameters mean result 0, so the answer is 0 + 7; the run above gave -5 + 7 = 2. Its "wait"
  // could not hang, as the plug-in skips that loop without a continue call-back.
  EXPECT_EQ(library.TriggerTask("", ""), 7);
}

}  // namespace
}  // namespace rv
