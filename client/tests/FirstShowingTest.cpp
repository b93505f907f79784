/*
 * Runs the main window's start-up sequence against a recording host and compares the order of its
 * steps, and the messages shown, with the expected lists. The host's flags decide where a run
 * breaks off: the sequence calls a step, gets false back and must go no further. Steps and
 * Messages only grow, so each run takes a new host. The remaining tests call plain functions that
 * build captions, hints and image numbers, or that match updated form files to the sheets they
 * belong to.
 */
#include "client/FirstShowing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/data/SheetList.h"

namespace rv {
namespace {

// The window as the sequence sees it: every step and message recorded.
class TRecordingShowingHost : public TFirstShowingHost {
public:
  // Steps and messages go to separate lists, so a test sees the order within each list but not
  // whether a message came before or after a step.
  std::vector<std::string> Steps;
  std::vector<TClientMessage> Messages;
  // With these defaults no step fails and the session is local. A test changes only the flag it is
  // about.
  bool LogonOk = true;
  bool CompareOk = true;
  bool DatabaseOk = true;
  bool Remote = false;

  int ShowMessage(const TClientMessage& message) override {
    Messages.push_back(message);
    return 0;
  }
  // Log lines go into the same list as the steps, marked with "log ". Their position is therefore
  // checked too: "log Select First Database" has to come before "database".
  void LogProcess(const std::string& text) override { Steps.push_back("log " + text); }
  void ForceClose() override { Steps.push_back("force close"); }
  bool RunLogon() override {
    Steps.push_back("logon");
    return LogonOk;
  }
  void ResetAlternateUpdateSite() override { Steps.push_back("reset site"); }
  bool CompareOnReturn() override {
    Steps.push_back("compare");
    return CompareOk;
  }
  void SyncUserFiles() override { Steps.push_back("sync"); }
  void ShowChangeReport(bool visible) override { Steps.push_back(visible ? "change report" : "no change report"); }
  void LoadReportList() override { Steps.push_back("reports"); }
  bool SelectFirstDatabase() override {
    Steps.push_back("database");
    return DatabaseOk;
  }
  void ShowFormsUpdated() override { Steps.push_back("forms updated"); }
  void RestoreWindowPosition() override { Steps.push_back("placement"); }
  void StartTimers() override { Steps.push_back("timers"); }
  bool IsRemote() const override { return Remote; }
};

TEST(FirstShowingTest, TheStartUpStopsAtEachFailureWithItsMessage) {
  // The full order for a remote session in which nothing fails. A local session would have "no
  // change report" in place of "change report".
  const std::vector<std::string> all = {"logon", "log Client Launcher Finished", "reset site", "compare", "sync",
                                        "change report", "reports", "log Select First Database", "database",
                                        "forms updated", "placement", "timers"};
  // The permit counts only as the first argument after the program name, in upper or lower case.
  // With "--trace" ahead of it the run is refused before the log-on, so "force close" is the only
  // step. A cancelled log-on also closes the window but shows no message.
  struct TCase {
    const char* Name;
    std::vector<std::string> Arguments;
    bool LogonOk;
    bool Started;
    std::vector<std::string> Steps;
    std::string Caption;  // of the one message; "" for none
  } cases[] = {
      {"permit", {"RVClient", "-RVLaunchPermit", "--trace"}, true, true, all, ""},
      {"permit in lower case", {"RVClient", "-rvlaunchpermit"}, true, true, all, ""},
      {"no permit", {"RVClient"}, true, false, {"force close"}, "Incorrect Boot Application"},
      {"permit not first", {"RVClient", "--trace", "-RVLaunchPermit"}, true, false, {"force close"},
       "Incorrect Boot Application"},
      {"log-on cancelled", {"RVClient", "-RVLaunchPermit"}, false, false, {"logon", "force close"}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingShowingHost host;
    // Needed for the cases that run to the end, because the expected list contains "change
    // report", which a local session does not give.
    host.Remote = true;
    host.LogonOk = c.LogonOk;
    EXPECT_EQ(RunFirstShowing(c.Arguments, "Ravlen Enterprise", host), c.Started);
    EXPECT_EQ(host.Steps, c.Steps);
    if (c.Caption.empty()) {
      EXPECT_TRUE(host.Messages.empty());
    } else {
      // ASSERT rather than EXPECT, since the lines below read Messages[0] and must not run on an
      // empty list.
      ASSERT_EQ(host.Messages.size(), 1u);
      EXPECT_EQ(host.Messages[0].Caption, c.Caption);
      EXPECT_EQ(host.Messages[0].Text, "<>Please run the Ravlen Enterprise launch application");
      EXPECT_EQ(host.Messages[0].Buttons, std::vector<std::string>{"Abort"});
      EXPECT_EQ(host.Messages[0].Kind, 0);
    }
  }
}

TEST(FirstShowingTest, AnIncompleteReturnOrNoDatabaseEndsTheSequence) {
  TRecordingShowingHost compare;
  compare.CompareOk = false;
  EXPECT_FALSE(RunFirstShowing({"RVClient", "-RVLaunchPermit"}, "Ravlen Enterprise", compare));
  // The last step being "compare" shows that nothing followed it: no sync, and no "force close"
  // either, unlike a cancelled log-on.
  EXPECT_EQ(compare.Steps.back(), "compare");
  TRecordingShowingHost database;
  database.DatabaseOk = false;
  EXPECT_FALSE(RunFirstShowing({"RVClient", "-RVLaunchPermit"}, "Ravlen Enterprise", database));
  EXPECT_EQ(database.Steps.back(), "database");
  // A local session hides the change report.
  EXPECT_NE(std::find(database.Steps.begin(), database.Steps.end(), "no change report"), database.Steps.end());
}

TEST(FirstShowingTest, TheTextsOfTheWindow) {
  const TClientMessage root = RootNotFoundMessage("Ravlen Enterprise");
  EXPECT_EQ(root.Caption, "Root Folder Not Found");
  EXPECT_EQ(root.Text, "<bfs9>Cannot locate Ravlen Enterprise root folder<><fs8>The program will now exit");
  EXPECT_EQ(root.Buttons, std::vector<std::string>{"Abort"});

  // The flag chooses the form of the bracketed part: database and server when true, the database
  // alone when false, even though a server name is passed.
  EXPECT_EQ(MainWindowCaption("Ravlen Enterprise", "1.2", true, "Main", "srv"),
            "Ravlen Enterprise  Version 1.2   [Main on srv]");
  EXPECT_EQ(MainWindowCaption("Ravlen Enterprise", "1.2", false, "Main", "srv"),
            "Ravlen Enterprise  Version 1.2   [Database: Main]");
  // The host line depends on three arguments. The first flag selects "Connected to srv" or the
  // briefcase text; a true second flag or an empty server name drops the line altogether.
  EXPECT_EQ(ConnectionHint(true, false, "Main", "ann", "srv"), "Database: Main\rUser: ann\rHost: Connected to srv");
  EXPECT_EQ(ConnectionHint(false, false, "Main", "ann", "srv"),
            "Database: Main\rUser: ann\rHost: Not Connected (Briefcase Mode)");
  EXPECT_EQ(ConnectionHint(false, true, "Main", "ann", "srv"), "Database: Main\rUser: ann");
  EXPECT_EQ(ConnectionHint(false, false, "Main", "ann", ""), "Database: Main\rUser: ann");
  EXPECT_EQ(ConnectionImages(true).MenuImage, 17);
  EXPECT_EQ(ConnectionImages(true).StatusButtonImage, 0);
  EXPECT_EQ(ConnectionImages(false).MenuImage, 18);
  EXPECT_EQ(ConnectionImages(false).StatusButtonImage, 4);
}

TEST(FirstShowingTest, UpdatedFormsAreNamedByTheirCaptions) {
  TRVQuoteInfoList sheets;
  for (const char* name : {"RVMaster", "Acme", "Bolt"}) {
    TRVQuoteInfo sheet;
    sheet.FileName = name;
    sheet.Name = name;
    sheets.AddCopy(sheet);
  }
  // The expected caption comes from GetCaption on a sheet with the same names, so the test does
  // not depend on how a caption is put together.
  TRVQuoteInfo probe;
  probe.FileName = "Acme";
  probe.Name = "Acme";
  // Only one of the three files counts. "acme.RVX" matches the sheet Acme although the case
  // differs in both name and extension, "Other.rvx" has no sheet in the list, and "Bolt.suf" has a
  // sheet but not the form extension.
  const std::vector<std::string> captions = UpdatedFormCaptions(sheets, {"acme.RVX", "Other.rvx", "Bolt.suf"});
  EXPECT_EQ(captions, std::vector<std::string>{probe.GetCaption()});
}

}  // namespace
}  // namespace rv
