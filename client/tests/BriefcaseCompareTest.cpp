// The comparison on return over a recording port: no briefcase database
// shows nothing; Cancel skips a database and keeps it; a new database
// (2016) is sent without entries and removed; an answer other than 2000
// keeps the folders; the token goes unchanged to the view and the update.
// Then through the client port against the real engine: a database taken
// on the road and brought back, and one the server did not know, whose
// archive copy is checked by Python.
#include <gtest/gtest.h>

#include <algorithm>

#include "BriefcaseFakes.h"
#include "client/BriefcaseCompare.h"
#include "client/BriefcaseDownload.h"
#include "engine/clientport/tests/CartonProducts.h"
#include "engine/clientport/tests/EngineServer.h"
#include "engine/clientport/tests/MasterSheetLoader.h"
#include "platform/db/Database.h"
#include "platform/win/TraceSink.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

using test::TBriefcaseRoot;
using test::TRecordingBriefcasePort;
using test::TRecordingCompareHost;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// The match is on the whole text: "SyncExecute" is found because the fake port records that call
// bare, whereas a prepare is recorded with its name, as "SyncPrepare Alpha".
bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

constexpr char kTitle[] = "Ravlen Enterprise";

class BriefcaseCompareTest : public ::testing::Test {
protected:
  bool Run() { return RunBriefcaseComparison(host_, port_, root_.Dirs, kTitle); }
  // True only while both folders exist. A false result does not prove that both are gone, so tests
  // of removal look at the folders one by one.
  bool Kept(const std::string& name) const {
    return fs::exists(root_.Data(name)) && fs::exists(root_.Pictures(name));
  }

  // Declared ahead of port_, which keeps a reference to it; members are destroyed in reverse
  // order, so the port goes first.
  TBriefcaseRoot root_;
  TRecordingBriefcasePort port_{root_};
  TRecordingCompareHost host_;
};

TEST_F(BriefcaseCompareTest, NoBriefcaseDatabaseShowsNothing) {
  // Without the ".RV5" ending that MakeBriefcase gives a data folder, "Alpha" must not be taken
  // for a briefcase.
  fs::create_directories(root_.Dirs.DatabaseDir() + "Alpha");  // a server database, not a briefcase
  EXPECT_TRUE(Run());
  EXPECT_TRUE(host_.Calls.empty());
  EXPECT_TRUE(port_.Calls.empty());
}

TEST_F(BriefcaseCompareTest, CancelSkipsTheDatabaseSendsNothingAndEndsIncomplete) {
  root_.MakeBriefcase("Alpha");
  // Conflicts are needed to reach ResolveConflicts, where the host's false stands for Cancel. The
  // fake still fills the kept list before it returns, so this also shows that a filled list is not
  // sent after a cancel.
  port_.ConflictsFor["Alpha"] = 2;
  host_.Resolve = false;
  EXPECT_FALSE(Run());
  EXPECT_EQ(host_.StateOf("Alpha"), dcsSkipped);
  EXPECT_FALSE(Has(port_.Calls, "SyncExecute"));
  EXPECT_TRUE(Kept("Alpha"));
  EXPECT_EQ(host_.Calls.back(), "Database Compare Incomplete!");
}

TEST_F(BriefcaseCompareTest, OutcomesPerAnswer) {
  // Each row gives the two server answers and what must follow from them. A prepare answer of 2003
  // or a bad token ends before SyncExecute; an execute answer of 2003 comes after it, so the entry
  // was sent but the folders stay.
  struct Case {
    const char* what;
    int prepare, execute;
    std::string token;  // "" the well-formed one
    int state;
    bool kept;
    int executedEntries;  // -1: SyncExecute not called
  } cases[] = {
      {"taken", 2000, 2000, "", dcsDone, false, 1},
      {"a new database", 2016, 2000, "", dcsDone, false, 0},
      {"update not taken", 2000, 2003, "", dcsError, true, 1},
      {"comparison not made", 2003, 2000, "", dcsError, true, -1},
      {"a malformed token", 2000, 2000, "005Alpha", dcsError, true, -1},
  };
  for (const Case& c : cases) {
    // Root, port and host are new for each row, because a row may remove its folders and the fakes
    // add to their records without clearing them.
    TBriefcaseRoot root;
    root.MakeBriefcase("Alpha");
    TRecordingBriefcasePort port(root);
    port.PrepareAnswer["Alpha"] = c.prepare;
    port.ExecuteAnswer = c.execute;
    // One conflict, kept by the host's default, gives the executed count 1. The 2016 row gets no
    // conflict and so must send 0 entries.
    port.ConflictsFor["Alpha"] = c.prepare == 2016 ? 0 : 1;
    // "005Alpha" has the length and the name but no hex digits, so it is refused even though the
    // prepare answer is 2000.
    if (!c.token.empty()) port.TokenFor["Alpha"] = c.token;
    TRecordingCompareHost host;
    EXPECT_EQ(RunBriefcaseComparison(host, port, root.Dirs, kTitle), c.state == dcsDone) << c.what;
    EXPECT_EQ(host.StateOf("Alpha"), c.state) << c.what;
    EXPECT_EQ(fs::exists(root.Data("Alpha")), c.kept) << c.what;
    EXPECT_EQ(fs::exists(root.Pictures("Alpha")), c.kept) << c.what;
    // An empty list means SyncExecute was not called; {0} means it was called once with no
    // products.
    if (c.executedEntries < 0)
      EXPECT_TRUE(port.ExecutedCounts.empty()) << c.what;
    else
      EXPECT_EQ(port.ExecutedCounts, std::vector<int>{c.executedEntries}) << c.what;
    if (c.state == dcsError) EXPECT_TRUE(Has(host.Calls, "Error")) << c.what;
  }
}

TEST_F(BriefcaseCompareTest, TheTokenGoesUnchangedToTheViewAndTheUpdate) {
  root_.MakeBriefcase("Alpha");
  root_.MakeBriefcase("Beta");
  port_.ConflictsFor["Alpha"] = 3;
  // Two of Alpha's three conflicts keep the local version, so Alpha sends 2 entries. Beta has no
  // conflicts, sends 0 and never opens the view, which is why only Alpha's token is among the
  // resolved ones.
  host_.KeepLocal = 2;
  EXPECT_TRUE(Run());
  EXPECT_EQ(host_.ResolvedTokens, Names{port_.TokenOf("Alpha")});
  EXPECT_EQ(port_.ExecutedTokens, (Names{port_.TokenOf("Alpha"), port_.TokenOf("Beta")}));
  EXPECT_EQ(port_.ExecutedCounts, (std::vector<int>{2, 0}));
  ASSERT_EQ(port_.ArchiveCopies.size(), 2u);
  const std::string copy = fs::path(port_.ArchiveCopies[0]).filename().string();
  // The length is 47: "Alpha_" is 6, the middle part 32 and "_SYNC.rvz" 9. Only the length of the
  // middle part is checked, not its characters.
  EXPECT_TRUE(copy.starts_with("Alpha_") && copy.ends_with("_SYNC.rvz") && copy.size() == 6 + 32 + 9) << copy;
}

TEST_F(BriefcaseCompareTest, AbortStopsBeforeTheNextDatabaseAndRemovesTheDoneOnes) {
  root_.MakeBriefcase("Alpha");
  root_.MakeBriefcase("Beta");
  // The flag turns false once Alpha's update has been sent. Alpha is therefore finished and
  // removed, while Beta must stay untouched and the run must return false.
  host_.Continue = [this] { return !Has(port_.Calls, "SyncExecute"); };
  EXPECT_FALSE(Run());
  EXPECT_FALSE(fs::exists(root_.Data("Alpha")));
  EXPECT_TRUE(Kept("Beta"));
  EXPECT_EQ(host_.StateOf("Beta"), dcsNotCompared);
}

TEST(SyncToken, Form) {
  // Three digits give the name's length, then come the name and 32 hex digits: 3 + 5 + 32 = 40
  // characters here. With "006" the name would take in the first "0" and leave only 31 digits. The
  // other bad forms lack the digits, hold a "G" or start with a letter.
  EXPECT_TRUE(IsSyncToken("005Alpha0123456789abcdef0123456789ABCDEF"));
  for (const char* bad : {"", "005Alpha", "006Alpha0123456789abcdef0123456789ABCDEF",
                          "005Alpha0123456789abcdef0123456789ABCDEG", "x05Alpha0123456789abcdef0123456789ABCDEF"})
    EXPECT_FALSE(IsSyncToken(bad)) << bad;
}

// Through the client port against the real engine.
class BriefcaseEngineTest : public ::testing::Test {
protected:
  // Declared first, so it is in place before the server starts and outlives it; its handler drops
  // what it is given.
  TTraceCapture quiet_{[](std::string_view) {}};
  test::TMasterSheetLoader loader_{{"Carton"}};
  test::TEngineServer server_;
};

TEST_F(BriefcaseEngineTest, ADownloadedDatabaseComesBackAndANewOneBecomesAServerDatabase) {
  auto port = server_.LoggedOnPort("boss", "pw2");
  TClientBriefcasePort briefcase(*port);
  const TRVDirs& dirs = server_.ClientPrefs.Dirs;
  const TDownloadRun run = DownloadBriefcases(briefcase, {"Alpha"}, true, [](auto&&...) {}, [] { return true; });
  ASSERT_TRUE(run.Succeeded()) << (run.Messages.empty() ? "" : run.Messages[0]);
  ASSERT_TRUE(fs::exists(dirs.DatabaseDir() + "Alpha.RV5"));
  ASSERT_EQ(FindBriefcaseDatabases(dirs), Names{"Alpha"});

  // A second briefcase the server does not know.
  fs::copy(dirs.DatabaseDir() + "Alpha.RV5", dirs.DatabaseDir() + "Beta.RV5", fs::copy_options::recursive);
  std::vector<std::string> released;
  port->OnReleaseBriefcase = [&released](const std::string& folder) { released.push_back(folder); };
  TRecordingCompareHost host;
  EXPECT_TRUE(RunBriefcaseComparison(host, briefcase, dirs, kTitle)) << (host.Texts.empty() ? "" : host.Texts[0]);
  EXPECT_EQ(host.StateOf("Alpha"), dcsDone);
  // Beta was copied without a picture folder and must still end as done.
  EXPECT_EQ(host.StateOf("Beta"), dcsDone);
  EXPECT_FALSE(fs::exists(dirs.DatabaseDir() + "Alpha.RV5"));
  EXPECT_FALSE(fs::exists(dirs.DatabaseDir() + "Beta.RV5"));
  EXPECT_FALSE(fs::exists(dirs.PictureDir() + "Alpha.PC5"));
  // One release for each of the two databases; the folder names are collected but not compared.
  EXPECT_EQ(released.size(), 2u);
  EXPECT_TRUE(fs::exists(server_.ServerRoot() + "Databases/Beta.RV5"));

  std::vector<std::string> copies;
  // The directory iterator gives no fixed order, so the checks below treat the copies alike.
  for (const auto& entry : fs::directory_iterator(dirs.GetBackupsDir()))
    copies.push_back(entry.path().string());
  ASSERT_EQ(copies.size(), 2u);
  for (const std::string& copy : copies) {
    EXPECT_TRUE(copy.ends_with("_SYNC.rvz")) << copy;
    // Python exits with 0 only if the first four bytes are RVBK, a check that does not go through
    // the program's own archive code.
    const auto check = test::RunCommand("/usr/bin/python3 -c \"import sys; sys.exit(0 if open(sys.argv[1],'rb').read(4) "
                                      "== b'RVBK' else 1)\" '" + copy + "'");
    EXPECT_EQ(check.exitCode, 0) << copy;
  }
}

}  // namespace
}  // namespace rv

namespace rv {
namespace {

TEST_F(BriefcaseEngineTest, AProductChangedOnBothSidesTakesTheLocalVersionWhenChosen) {
  auto port = server_.LoggedOnPort("boss", "pw2");
  ASSERT_EQ(port->ChangeDatabase("Alpha"), RESULT_OK);
  // Saved before the download, so that both sides start from the same "Home box".
  test::SaveCarton(*port, "R1", "Home box");
  TClientBriefcasePort briefcase(*port);
  const TRVDirs& dirs = server_.ClientPrefs.Dirs;
  ASSERT_TRUE(DownloadBriefcases(briefcase, {"Alpha"}, true, [](auto&&...) {}, [] { return true; }).Succeeded());
  {
    db::Database copy(dirs.DatabaseDir() + "Alpha.RV5");
    copy.Open();
    // The road edit goes straight into the downloaded copy and not through the port, so the
    // statement itself has to set the edit version, revision date and author next to the value.
    copy.Execute("UPDATE Master_General SET Carton = 'Road box', stdEditVersion = stdEditVersion + 100, "
                 "stdLastRevised = 46100, stdLastAuthor = 'ROAD' WHERE ModelNumber = 'R1'",
                 {}, {"Master_General"});
    // Closed before the comparison works on the folder and removes it.
    copy.Close();
  }
  // This must come after the download. Saved earlier, the text would already be in the copy and
  // only the road side would have changed, which is no conflict.
  test::SaveCarton(*port, "R1", "New home box");

  TRecordingCompareHost host;  // keeps every local version
  EXPECT_TRUE(RunBriefcaseComparison(host, briefcase, dirs, kTitle));
  // Exactly one recorded call may precede the resolve; a further message before it would shift the
  // index and fail here.
  EXPECT_EQ(host.Calls[1], "resolve Alpha");
  EXPECT_EQ(test::ServerCarton(*port, "R1"), "Road box");
  EXPECT_FALSE(fs::exists(dirs.DatabaseDir() + "Alpha.RV5"));
}

}  // namespace
}  // namespace rv
