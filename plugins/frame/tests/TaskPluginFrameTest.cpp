/*
 * Checks both halves of the plug-in frame: copying text into a host buffer, and running a task
 * with parameters, preferences and call-backs. TCapture plays the host, recording each report and
 * asking the task to stop. The result -5 stands for failure throughout, so it cannot be mistaken
 * for an answer of the task.
 */
#include "plugins/frame/TaskPluginFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "plugins/frame/tests/TestTaskHost.h"

namespace rv {
namespace {

// The address of a TCapture travels through the frame as user data, and the static Log casts it
// back; it must therefore outlive the run.
struct TCapture {
  std::vector<test::TTaskReport> Reports;
  static void Log(std::int32_t pos, std::int32_t max, const char* msg, void* self, std::uint8_t kind) {
    static_cast<TCapture*>(self)->Reports.push_back({pos, max, msg, kind});
  }
  static void Stop(std::uint8_t* flag, void*) { *flag = 0; }
};

TEST(TaskPluginFrameTest, TextsFitTheBufferOrAreRefused) {
  struct Case {
    std::string text;
    std::uint32_t maxLen;
    std::int32_t result;
  } cases[] = {{"Update", 6, RV_TASK_DONE}, {"Update", 255, RV_TASK_DONE}, {"Update", 5, RV_TASK_TOO_LONG},
               {"", 0, RV_TASK_DONE}, {std::string(255, 'n'), 255, RV_TASK_DONE},
               {std::string(256, 'n'), 255, RV_TASK_TOO_LONG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    // One byte more than maxLen for the terminating zero, and filled with "x" so that any write
    // can be seen.
    std::vector<char> buffer(c.maxLen + 1, 'x');
    EXPECT_EQ(CopyTaskText(c.text, buffer.data(), c.maxLen), c.result);
    const std::string expected = c.result == RV_TASK_DONE ? c.text : std::string(c.maxLen + 1, 'x');
    // A copied text is read up to its zero, which proves that the zero was written over an "x". A
    // refused one is compared over the whole buffer, which must still be all "x".
    EXPECT_EQ(c.result == RV_TASK_DONE ? std::string(buffer.data()) : std::string(buffer.begin(), buffer.end()),
              expected);
  }
  EXPECT_EQ(CopyTaskText("x", nullptr, 10), RV_TASK_TOO_LONG);
}

TEST(TaskPluginFrameTest, ParamsAndPrefsReachTheTask) {
  TRVPrefs prefs;
  prefs.UseRegistry = false;
  prefs.Dirs.SetRootDir("/srv/ravlen");
  const std::string params =
      "<TaskParams Name=\"T\"><Param Name=\"Count\" ParamType=\"tptInteger\">7</Param></TaskParams>";
  TCapture capture;
  const std::int32_t result =
      RunTaskFrame(params.c_str(), prefs.GetXMLText().c_str(), &TCapture::Stop, &TCapture::Log, &capture, -5,
                   [](TTaskRun& run) {
                     run.Reporter.Log(1, 2, run.Prefs.Dirs.GetAdminDir(), RV_TASK_LOG_LINE | RV_TASK_PROGRESS);
                     run.Reporter.Log(run.Reporter.Continue() ? "go on" : "stopped");
                     // Count is 7 in the XML and Absent falls back to its default of 100, which
                     // makes the 107 expected below.
                     return run.Params.GetInt("Count", 0) + run.Params.GetInt("Absent", 100);
                   });
  EXPECT_EQ(result, 107);
  ASSERT_EQ(capture.Reports.size(), 2u);
  EXPECT_EQ(capture.Reports[0].Msg, "/srv/ravlen/Admin/");
  EXPECT_EQ(capture.Reports[0].Pos, 1);
  EXPECT_EQ(capture.Reports[1].Msg, "stopped");
  EXPECT_EQ(capture.Reports[1].Pos, -1);
  EXPECT_EQ(capture.Reports[1].Max, -1);
}

TEST(TaskPluginFrameTest, NothingThrowsAcrossTheExport) {
  struct Case {
    const char* what;
    const char* params;
    bool throws;
    const char* line;
  } cases[] = {
      {"the task throws", "", true, "disk full"},
      {"malformed parameters", "<TaskParams><Param", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCapture capture;
    bool ran = false;
    // Only the log call-back is given. With malformed parameters the loading fails before the task
    // is called, so ran stays false, yet one error line is still reported.
    const std::int32_t result = RunTaskFrame(c.params, nullptr, nullptr, &TCapture::Log, &capture, -5, [&](TTaskRun&) {
      ran = true;
      if (c.throws) throw std::runtime_error("disk full");
      return 0;
    });
    EXPECT_EQ(result, -5);
    EXPECT_EQ(ran, c.throws);
    ASSERT_EQ(capture.Reports.size(), 1u);
    EXPECT_EQ(capture.Reports[0].Kind, RV_TASK_ERROR);
    // The parser's own message is not pinned down; only the text thrown by the task is compared.
    if (c.line) {
      EXPECT_EQ(capture.Reports[0].Msg, c.line);
    }
  }
  // Null call-backs: the run is silent and never stopped.
  EXPECT_EQ(RunTaskFrame(nullptr, nullptr, nullptr, nullptr, nullptr, -5,
                         [](TTaskRun& run) {
                           run.Reporter.Log("unheard");
                           return run.Reporter.Continue() ? 0 : 1;
                         }),
            0);
  // An int is not a std::exception, so this goes through the catch-all handler, which must also
  // cope with having no log call-back.
  EXPECT_EQ(RunTaskFrame(nullptr, nullptr, nullptr, nullptr, nullptr, -5,
                         [](TTaskRun&) -> std::int32_t { throw 42; }),
            -5);
}

}  // namespace
}  // namespace rv
