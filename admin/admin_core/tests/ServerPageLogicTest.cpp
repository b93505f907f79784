// The server and log pages' plain logic: the file-listing rule, the
// "RVSysInfo" reader, the log's day blocks and bold runs, and the requests
// of the page's commands through a scripted port.
#include <gtest/gtest.h>

#include "admin/admin_core/FileListing.h"
#include "admin/admin_core/LogDayBlocks.h"
#include "admin/admin_core/ServerControl.h"
#include "admin/admin_core/ServerInfoReport.h"
#include "admin/admin_core/tests/ScriptedAdminPort.h"
#include "engine/protocol/CommonBodies.h"
#include "engine/protocol/ServerError.h"
#include "engine/protocol/SessionBodies.h"
#include "engine/protocol/TaskBodies.h"
#include "testsupport/TestClock.h"

namespace rv {
namespace {

// The extension decides how the text in brackets is read. For libraries, programs and RTP files,
// 16 hex digits are four groups of four: 0005000A00000010 gives 5.10.0.16. For rvx and rvt the
// first four digits are a day number: B0D5 is 45269, Dec 09, 2023. Other extensions show the
// bracket's text unchanged.
TEST(FileListingTest, LinesAreRewrittenByTheKindOfTheirExtension) {
  const struct {
    const char* Listed;
    const char* Shown;
  } cases[] = {
      {"libRVSystem(0001000200030004).so", "libRVSystem.so ............ 1.2.3.4"},
      {"RVEnterpriseServer(0005000A00000010)", "RVEnterpriseServer ........ 5.10.0.16"},
      {"Backup(00010000000000FF).RTP", "Backup.RTP ................ 1.0.0.255"},
      {"X(B0D50000).rvx", "X.rvx ..................... Dec 09, 2023"},
      {"Quote(B0D5).rvt", "Quote.rvt ................. Dec 09, 2023"},
      // Name and extension of 26 characters and more are not padded.
      {"AVeryLongLibraryNameForIt(0001000000000000).so", "AVeryLongLibraryNameForIt.so  1.0.0.0"},
      {"Readme(anything).txt", "Readme.txt ................ anything"},
      // Lines that cannot be read stay as listed.
      {"no version here.so", "no version here.so"},
      {"Bad(12345).so", "Bad(12345).so"},
      {"Bad(000100020003000G).so", "Bad(000100020003000G).so"},
      {"Sheet(XYZ1).rvx", "Sheet(XYZ1).rvx"},
      {"closed).so(", "closed).so("},
  };
  for (const auto& c : cases) EXPECT_EQ(RewriteFileListingLine(c.Listed), c.Shown) << c.Listed;
  // Name, blank and dots together fill this column, so the values of padded lines stand below each
  // other.
  EXPECT_EQ(std::string("libRVSystem.so ............").size(), kFileListingColumn);
}

// Users become rows and the databases and sheets in use become nodes. A document without users
// still gives one empty row below the headings, and a list that is missing gives no node.
TEST(ServerInfoReportTest, UsersDatabasesAndSheetsBecomeRowsAndNodes) {
  // The whole part counts days and the fraction is the time of day, so .5 is noon. The text is
  // checked once here and then used as the expected cell below.
  const std::string dec9 = FormatLastAccess("45269.5");
  EXPECT_EQ(dec9, "Dec 9, 2023 12:00:00");
  const struct {
    const char* Name;
    const char* Document;
    std::vector<TServerUserRow> Rows;  // after the heading row
    std::vector<TServerInfoNode> Nodes;
  } cases[] = {
      {"no users", "<RVSysInfo><Users/></RVSysInfo>", {TServerUserRow{}}, {}},
      {"one user without LastAccess",
       "<RVSysInfo><Users><User><Name>ANN</Name><IPAddress>10.0.0.2</IPAddress><InstanceID>a-1</InstanceID>"
       "<CurrentDB>Demo</CurrentDB><CurrentRetailForm>Retail.rvx</CurrentRetailForm></User></Users></RVSysInfo>",
       {{"ANN", "10.0.0.2", "a-1", "Demo", "Retail.rvx", ""}},
       {}},
      {"a LastAccess that is no number, then a good one",
       "<RVSysInfo><Users><User><Name>A</Name><LastAccess>soon</LastAccess></User>"
       "<User><Name>B</Name><LastAccess>45269.5</LastAccess></User></Users></RVSysInfo>",
       {{"A", "", "", "", "", ""}, {"B", "", "", "", "", dec9}},
       {}},
      {"a database and a sheet",
       "<RVSysInfo><Users/><Databases><Database Name=\"Demo\"><Form>Retail.rvx</Form></Database></Databases>"
       "<Forms><Form>(Retail.rvx) - Retail</Form></Forms></RVSysInfo>",
       {TServerUserRow{}},
       {{"1 Databases in use", {"Demo"}}, {"1 Quotesheets in use", {"(Retail.rvx) - Retail"}}}},
  };
  for (const auto& c : cases) {
    TServerInfoReport report = EmptyServerInfoReport();
    ReadServerInfoReport(c.Document, report);
    // The extra one is the heading row. The check is fatal because the loop below indexes the
    // rows.
    ASSERT_EQ(report.Rows.size(), c.Rows.size() + 1) << c.Name;
    EXPECT_EQ(report.Rows[0], (TServerUserRow{"User", "IP", "ID", "DB", "QuoteSheet", "Last Access"})) << c.Name;
    // An unreadable LastAccess such as "soon" leaves only its own cell empty; the user after it is
    // still read in full.
    for (std::size_t i = 0; i < c.Rows.size(); ++i) EXPECT_EQ(report.Rows[i + 1], c.Rows[i]) << c.Name << " " << i;
    ASSERT_EQ(report.Nodes.size(), c.Nodes.size()) << c.Name;
    for (std::size_t i = 0; i < c.Nodes.size(); ++i) {
      EXPECT_EQ(report.Nodes[i].Text, c.Nodes[i].Text) << c.Name;
      EXPECT_EQ(report.Nodes[i].Children, c.Nodes[i].Children) << c.Name;
    }
  }
  TServerInfoReport report = EmptyServerInfoReport();
  // The closing tags do not match, and such a document must throw rather than pass for a server
  // without users.
  EXPECT_ANY_THROW(ReadServerInfoReport("<RVSysInfo><Users></Forms></RVSysInfo>", report));
}

// A blank line is put in wherever the date at the start of a line changes. Lines may end in CR LF
// or in a bare LF, and blank lines at the log's ends are dropped.
TEST(LogDayBlocksTest, DaysAreSeparatedAndMessagesBold) {
  const std::string log =
      "\r\n20231208 10:00:00:000 First\r\n20231208 11:00:00:000 Second\r\n"
      "20231209 09:00:00:000 Third\n20231210 08:00:00:000 Fourth\r\n\r\n";
  const std::vector<std::string> lines = LogDayBlocks(log);
  EXPECT_EQ(lines, (std::vector<std::string>{"20231208 10:00:00:000 First", "20231208 11:00:00:000 Second", "",
                                             "20231209 09:00:00:000 Third", "", "20231210 08:00:00:000 Fourth"}));
  // A run's start counts characters from the beginning of the whole text, with one for each line
  // end. The date and time take 22, so the first run starts at 22; the first line is 27 long, so
  // the second starts at 27 + 1 + 22 = 50.
  const std::vector<TLogBoldRun> runs = LogBoldRuns(lines);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0], (TLogBoldRun{22, 5}));
  EXPECT_EQ(runs[1], (TLogBoldRun{28 + 22, 6}));
  // The separator's one character and the third line's prefix.
  EXPECT_EQ(runs[2].Start, 28u + 29 + 1 + 22);

  EXPECT_TRUE(LogDayBlocks(" \r\n ").empty());
  // A line too short for a message stays plain.
  EXPECT_TRUE(LogBoldRuns({"20231208 10:00:00:000 ab"}).empty());
  // Three characters of message are the least that turn bold; the two of the line above are not
  // enough.
  EXPECT_EQ(LogBoldRuns({"20231208 10:00:00:000 abc"}), (std::vector<TLogBoldRun>{{22, 3}}));
}

class ServerControlTest : public ::testing::Test {
protected:
  test::TScriptedAdminPort script_;
  // A reference into script_, which therefore has to be declared first.
  TRVClientPort& port_ = script_.Port;
};

// While the engine is stopped, a request goes out after each full 60 seconds: none at 59, the
// first at 60, and two more in the next 120. Before the stop and after the restart nothing is
// sent.
TEST_F(ServerControlTest, AStoppedEngineKeepsItsConnectionAliveOnTheInjectedClock) {
  test::TTestClock clock;
  TStoppedEngineKeepAlive keepAlive(port_, clock);
  // Moves the clock one second at a time with a tick after each, as a timer would. One large jump
  // would give a single tick and could not show the spacing.
  const auto advance = [&](int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock.SleepFor(std::chrono::seconds(1));
      keepAlive.Tick();
    }
  };
  advance(120);
  EXPECT_TRUE(script_.Sent.empty());
  keepAlive.SetStopped(true);
  advance(59);
  EXPECT_TRUE(script_.Sent.empty());
  advance(1);
  EXPECT_EQ(script_.Codes(), (std::vector<std::uint16_t>{REQUEST_GET_SERVERPORT}));
  advance(120);
  EXPECT_EQ(script_.Sent.size(), 3u);
  // A failing request does not stop the next one.
  script_.Answer(REQUEST_GET_SERVERPORT, ERROR_INVALIDREQUEST);
  // The fourth request is answered with an error, and no exception may come out of Tick, since it
  // would end the test here.
  advance(60);
  EXPECT_EQ(script_.Sent.size(), 4u);
  keepAlive.SetStopped(false);
  script_.Sent.clear();
  advance(300);
  EXPECT_TRUE(script_.Sent.empty());
}

// An unchanged value returns false without asking, and a refused question returns false without
// sending. Only after the server has accepted the change does the last known port take the new
// value.
TEST_F(ServerControlTest, ThePortChangesOnlyForADifferentConfirmedValue) {
  std::int32_t last = 11000;
  std::vector<std::string> asked;
  // Records each question, so the count below shows that the unchanged port was not asked about.
  const auto yes = [&](const std::string& question) {
    asked.push_back(question);
    return true;
  };
  EXPECT_FALSE(ChangeServerPort(port_, last, 11000, yes));
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(ChangeServerPort(port_, last, 12000, [](const std::string&) { return false; }));
  EXPECT_TRUE(script_.Sent.empty());

  // The port is signed in the code but shown as an unsigned 32-bit number, so -1 appears in the
  // question as 4294967295.
  EXPECT_TRUE(ChangeServerPort(port_, last, -1, yes));
  EXPECT_EQ(last, -1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0],
            "Are you sure you want to change the server port to 4294967295?\r\n\r\n"
            "Any connected users will no longer be able to access the server until their ports are changed!");
  EXPECT_EQ(script_.Codes(), (std::vector<std::uint16_t>{REQUEST_CHANGE_SERVERPORT}));

  // The server's refusal reaches the caller, and the port stays as read.
  script_.Answer(REQUEST_CHANGE_SERVERPORT, ERROR_INVALIDREQUEST);
  try {
    ChangeServerPort(port_, last, 12000, yes);
    ADD_FAILURE() << "the refusal was lost";
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_INVALIDREQUEST);
  }
  EXPECT_EQ(last, -1);
}

// "-1" and "True" read as on; "0", "False" and an empty value as off. A refused request also reads
// as off and does not throw.
TEST_F(ServerControlTest, TrackHistoryReadsAndWritesTheServerVariable) {
  const struct {
    std::uint16_t Result;
    const char* Value;
    bool Tracked;
  } cases[] = {
      {RESULT_OK, "-1", true}, {RESULT_OK, "True", true}, {RESULT_OK, "0", false},
      {RESULT_OK, "False", false}, {RESULT_OK, "", false}, {ERROR_INVALIDREQUEST, "", false},
  };
  for (const auto& c : cases) {
    if (c.Result == RESULT_OK)
      script_.AnswerBody(REQUEST_GET_SERVER_VAR, TGetServerVarReply{.Value = c.Value});
    else
      script_.Answer(REQUEST_GET_SERVER_VAR, c.Result);
    EXPECT_EQ(ReadTrackHistory(port_), c.Tracked) << c.Value << " " << c.Result;
  }
  // Drops the reads made so far, so that entries 0 and 1 below are the two writes.
  script_.Sent.clear();
  WriteTrackHistory(port_, true);
  WriteTrackHistory(port_, false);
  ASSERT_EQ(script_.Codes(), (std::vector<std::uint16_t>{REQUEST_SET_SERVER_VAR, REQUEST_SET_SERVER_VAR}));
  EXPECT_NE(script_.Sent[0].Body.find("ServerPrefs.TrackHistory"), std::string::npos);
  EXPECT_NE(script_.Sent[0].Body.find("-1"), std::string::npos);
  // On is written as -1 and off as 0, both of which the reading above understands.
  EXPECT_EQ(script_.Sent[1].Body.find("-1"), std::string::npos);
  EXPECT_NE(script_.Sent[1].Body.find("0"), std::string::npos);
}

// Each part of the page is read by a request of its own, so what was read before a failure stays
// on show.
TEST_F(ServerControlTest, TheServerPageReadsWhatItCanAndKnowsAStoppedEngine) {
  script_.AnswerBody(REQUEST_GET_SERVERPORT, TGetServerPortReply{.Port = 11000});
  script_.AnswerBody(REQUEST_GETVERSION, TGetVersionReply{.Text = "5.1"});
  // The document arrives as lines and is joined before it is parsed: the first line alone leaves
  // Users open.
  script_.AnswerBody(REQUEST_GETSYSTEMINFO,
                     TLinesReply{.Lines = {"<RVSysInfo><Users><User><Name>ANN</Name></User>", "</Users></RVSysInfo>"}});
  TServerPageContent content = ReadServerPage(port_);
  EXPECT_EQ(ServerPortText(content), "Server Port: 11000");
  EXPECT_EQ(content.Title, "Server Information: 5.1");
  // Row 0 holds the headings, so the first user is at 1.
  EXPECT_EQ(content.Report.Rows.at(1)[0], "ANN");
  EXPECT_FALSE(content.Stopped);

  // A failed version hides the title and the reading goes on.
  script_.Answer(REQUEST_GETVERSION, ERROR_INVALIDREQUEST);
  content = ReadServerPage(port_);
  EXPECT_EQ(content.Title, "");
  EXPECT_EQ(content.Report.Rows.at(1)[0], "ANN");

  // Another server error ends the reading quietly.
  script_.Answer(REQUEST_GETSYSTEMINFO, ERROR_UNHANDLED_INFOTYPE);
  content = ReadServerPage(port_);
  // The headings and one empty row are what a report without users holds.
  EXPECT_EQ(content.Report.Rows.size(), 2u);
  EXPECT_TRUE(content.Memo.empty());

  // This one code is told apart from other errors: it marks the engine as stopped and writes the
  // memo, while the port read earlier is still shown.
  script_.Answer(REQUEST_GETSYSTEMINFO, ERROR_SYSTEM_SUSPENDED);
  content = ReadServerPage(port_);
  EXPECT_TRUE(content.Stopped);
  EXPECT_EQ(content.Memo, std::vector<std::string>{"Server is stopped."});
  EXPECT_EQ(ServerPortText(content), "Server Port: 11000");
}

// The button's caption chooses the command, and the return value is the caption to show next.
// Declining leaves "Stop" in place and sends nothing.
TEST_F(ServerControlTest, StopAsksStopsThePollAndSends1040AndStartSends1041) {
  std::vector<std::string> steps;
  // The Confirm step captures this by reference, so changing it below changes the next answer.
  bool agree = false;
  const TServerStopSteps stop{.Confirm = [&] { steps.push_back("ask"); return agree; },
                              .StopTaskPoll = [&] { steps.push_back("poll"); },
                              .ShowStopping = [&] { steps.push_back("stopping"); }};
  EXPECT_EQ(RunStopStartButton(port_, "Stop", stop), "Stop");
  EXPECT_TRUE(script_.Sent.empty());
  agree = true;
  EXPECT_EQ(RunStopStartButton(port_, "Stop", stop), "Start");
  // The first "ask" is the declined try, which went no further. The agreed one asks, ends the task
  // poll and then shows the stopping state.
  EXPECT_EQ(steps, (std::vector<std::string>{"ask", "ask", "poll", "stopping"}));
  EXPECT_EQ(RunStopStartButton(port_, "Start", stop), "Stop");
  EXPECT_EQ(script_.Codes(), (std::vector<std::uint16_t>{REQUEST_STOP_RVSYSTEM, REQUEST_START_RVSYSTEM}));
  // Starting runs none of the steps, so the count is still four.
  EXPECT_EQ(steps.size(), 4u);
  EXPECT_EQ(DisconnectQuestion("ANN", "10.0.0.2"), "Are you sure you want to disconnect \"ANN (10.0.0.2)\"?");
}

}  // namespace
}  // namespace rv
