// The tasks page's sequences against a scripted server: the titles, what a
// start's result shows, the poll's intervals and log refreshes, and the
// upgrade that always empties the alternate site again.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "admin/admin_core/AdminSettings.h"
#include "admin/admin_core/TaskPageLogic.h"
#include "core/codes/RequestCodes.h"
#include "core/settings/TaskParams.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Plays the task server for these tests. A test fills the public fields first, hands the object to
// the code under test, then compares Sent and Cancelled with what it expects.
class TScriptedTasks : public TTaskRequests {
public:
  std::deque<std::string> Running;  // one per poll; "!" fails the request
  std::vector<std::string> Messages;
  std::vector<std::string> Sent;    // AltUpdateSite of each 1092
  std::vector<std::string> Cancelled;
  bool FailChange = false;
  // Site is the bystander: the code under test may change only AltUpdateSite, and ChangeInfo
  // checks that Site comes back with this same value.
  std::string Values = "<TaskParams Name=\"Update\"><Param Name=\"AltUpdateSite\" ParamType=\"tptString\"></Param>"
                       "<Param Name=\"Site\" ParamType=\"tptString\">https://a.example/</Param></TaskParams>";

  // The front entry is removed before the "!" test, so a failed poll uses up its entry as well. An
  // exhausted queue answers like an idle server. The messages are filled in only when a task runs;
  // otherwise the caller's list keeps what it had.
  std::string RunningTask(std::vector<std::string>& messages) override {
    std::string name = Running.empty() ? std::string() : Running.front();
    if (!Running.empty()) Running.pop_front();
    if (name == "!") throw std::runtime_error("lost");
    if (!name.empty()) messages = Messages;
    return name;
  }
  void GetInfo(const std::string&, std::string& d, std::string& v, std::string& s) override {
    d.clear();
    v = Values;
    s = "<TaskTimer/>";
  }
  void ChangeInfo(const std::string& task, const std::string& values, const std::string& schedule) override {
    EXPECT_EQ(task, "Update");
    EXPECT_EQ(schedule, "<TaskTimer/>");
    TTaskParamList params;
    params.LoadFromXML(values);
    // The default "?" tells a missing parameter from an empty one: a cleared site is recorded as
    // "", a dropped parameter as "?".
    Sent.push_back(params.GetString("AltUpdateSite", "?"));
    EXPECT_EQ(params.GetString("Site", ""), "https://a.example/");
    // Thrown after the push_back, so the refused change still shows in Sent. The size test limits
    // the refusal to the first change; the one that empties the site afterwards goes through.
    if (FailChange && Sent.size() == 1) throw std::runtime_error("refused");
  }
  int Start(const std::string&) override { return RESULT_OK; }
  void Cancel(const std::string& task) override { Cancelled.push_back(task); }
};

TEST(TaskPageLogicTest, TitlesAndStartOutcomes) {
  const TDateTime when = EncodeDateTime(2026, 3, 5, 14, 7, 0, 0);
  EXPECT_EQ(TaskPageTitle("Update", when), "Update - LastUpdated: Mar 5, 2026 2:07 pm");
  // A value of 0.5 is half a day with no whole day before it, and -1 / 86400000.0 is one
  // millisecond below zero, a day having 86,400,000 milliseconds. Both must read as no run at all.
  EXPECT_EQ(TaskPageTitle("Update", 0.5), "Update - Never run");
  EXPECT_EQ(TaskPageTitle("Update", -1 / 86400000.0), "Update - Never run");
  EXPECT_EQ(TaskStartedTitle("Update", when), "Update - Last Updated: Mar 5, 2026 2:07 pm");

  struct Case {
    int result;
    bool started, error;
    const char* text;
  } cases[] = {
      {RESULT_OK, true, false, "Test Task started on server."},
      {RESULT_TASK_DELAYED, false, false, "Test Task has been delayed by another running task."},
      {2001, false, true, "Untrapped ERROR number 2001"},
  };
  // A delayed task is neither started nor an error, so the two flags are checked separately. 2001
  // stands for a result without a text of its own, which is reported by its number.
  for (const Case& c : cases) {
    const TTaskStartOutcome o = TaskStartOutcome("Test Task", c.result);
    EXPECT_EQ(o.Started, c.started);
    EXPECT_EQ(o.Error, c.error);
    EXPECT_EQ(o.Text, c.text);
  }
}

TEST(TaskPageLogicTest, ThePollSpeedsUpWhileATaskRunsAndRefreshesItsLogOnceAfter) {
  TScriptedTasks server;
  server.Messages = {"first", "chunk 2"};
  // One entry for each row of steps below, in the same order; adding a row means adding an entry
  // here.
  server.Running = {"Test Task", "Test Task", "", "", "!", "Other"};
  int interval = TTaskStatusPoll::kLogOnInterval;
  std::vector<std::string> panels(2);
  int refreshes = 0;
  TTaskStatusPoll poll;
  poll.SetInterval = [&](int ms) { interval = ms; };
  poll.Interval = [&] { return interval; };
  poll.SetStatus = [&](int panel, const std::string& text) { panels[static_cast<std::size_t>(panel)] = text; };
  // Differs from "Test Task" in case alone, so the refreshes below happen only if names are
  // compared without regard to case.
  poll.ShownLog = [] { return std::string("TEST task"); };
  poll.RefreshLog = [&] { ++refreshes; };

  // What must hold after each poll. Panel 0 shows the last of the messages, not "first"; panel 1
  // shows a space and the task's name in capitals. The refresh count is a running total, so a
  // repeated 3 means that the poll refreshed nothing.
  struct Step {
    int interval;
    const char* panel0;
    const char* panel1;
    int refreshes;
  } steps[] = {
      {2500, "chunk 2", " TEST TASK", 1},
      {2500, "chunk 2", " TEST TASK", 2},
      {10000, "", "", 3},   // ended: one more refresh
      {10000, "", "", 3},   // still idle: none
      {10000, "", "", 3},   // a failed poll changes nothing and raises nothing
      {2500, "chunk 2", " OTHER", 3},  // another task's log is not refreshed
  };
  for (const Step& s : steps) {
    poll.Poll(server);
    EXPECT_EQ(interval, s.interval);
    EXPECT_EQ(panels[0], s.panel0);
    EXPECT_EQ(panels[1], s.panel1);
    EXPECT_EQ(refreshes, s.refreshes);
  }
  // The last poll left Other running. Cancelled must hold its name in capitals without the leading
  // space of the panel, and the blank name is turned down without a request.
  EXPECT_TRUE(CancelShownTask(server, poll.RunningPanel()));
  EXPECT_FALSE(CancelShownTask(server, "  "));
  EXPECT_EQ(server.Cancelled, (std::vector<std::string>{"OTHER"}));
}

TEST(TaskPageLogicTest, TheUpgradeEmptiesTheSiteAgainAlsoAfterAFailure) {
  {
    TScriptedTasks server;
    int runs = 0;
    UpgradeVersion(server, "https://next.example/list", [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(server.Sent, (std::vector<std::string>{"https://next.example/list", ""}));
  }
  {
    TScriptedTasks server;
    // The error of the upgrade step must reach the caller, but only after the second change has
    // emptied the site.
    EXPECT_THROW(UpgradeVersion(server, "http://next.example/", [] { throw std::runtime_error("3047"); }),
                 std::runtime_error);
    EXPECT_EQ(server.Sent, (std::vector<std::string>{"http://next.example/", ""}));
  }
  {
    TScriptedTasks server;
    // The first change is refused, so the upgrade step must not run. The site is emptied all the
    // same, since a refused request does not prove that the server kept the old value.
    server.FailChange = true;
    int runs = 0;
    EXPECT_THROW(UpgradeVersion(server, "http://next.example/", [&] { ++runs; }), std::runtime_error);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(server.Sent, (std::vector<std::string>{"http://next.example/", ""}));
  }
  // An empty text, two foreign schemes, two addresses without a host and one with a space. Each
  // must be refused before the first change, hence the empty Sent.
  for (const char* bad : {"", "file:///etc/passwd", "ftp://x/", "http://", "https:///x", "http://a b/"}) {
    TScriptedTasks server;
    EXPECT_THROW(UpgradeVersion(server, bad, [] {}), std::runtime_error) << bad;
    EXPECT_TRUE(server.Sent.empty()) << bad;
  }
}

TEST(TaskPageLogicTest, TheUpgradeSiteIsASettingEmptyByDefault) {
  test::TempFolder temp("rv_upgradesite_");
  TAdminSettings settings(temp.path() + "/");
  EXPECT_EQ(settings.UpgradeSiteAddress(), "");
  // Written after the settings object was made and had answered once, so the second answer shows
  // that the address is read from the file at each call.
  WriteFileAtomic(settings.FileName(), "[Upgrade]\r\nSiteAddress=https://next.example/\r\n");
  EXPECT_EQ(settings.UpgradeSiteAddress(), "https://next.example/");
}

}  // namespace
}  // namespace rv
