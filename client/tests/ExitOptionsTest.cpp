// The exit options over a recording port: which option a close offers,
// the download with its retry pass, the undoing of a download that failed
// or was aborted (no folder of any chosen database left), the user's own
// option files, names from the server that would lead out of the folders,
// and the backup question.
#include <gtest/gtest.h>

#include <algorithm>

#include "BriefcaseFakes.h"
#include "core/base/CommunicationMode.h"

namespace rv {
namespace {

using test::TBriefcaseRoot;
using test::TRecordingBriefcasePort;
using test::TRecordingExitHost;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Member order matters: port_ is built on root_. context_ holds pointers to the members, so a test
// that changes user_ or port_ after construction still reaches the code under test.
class ExitOptionsTest : public ::testing::Test {
protected:
  ExitOptionsTest() {
    port_.Databases = {"Alpha", "Beta", "Gamma"};
    // A database is offered only with rights for it, so the user gets an entry for each name the
    // server lists.
    for (const std::string& name : port_.Databases) user_.Rights.AddDatabase(name);
    context_.Port = &port_;
    context_.Dirs = &root_.Dirs;
    context_.User = &user_;
    context_.Title = "Ravlen Enterprise";
    context_.Database = "Alpha";
  }
  // No folder of any chosen database is left.
  void ExpectNoBriefcase() {
    for (const std::string& name : port_.Databases) {
      EXPECT_FALSE(fs::exists(root_.Data(name))) << name;
      EXPECT_FALSE(fs::exists(root_.Pictures(name))) << name;
    }
  }

  TBriefcaseRoot root_;
  TRecordingBriefcasePort port_{root_};
  TRecordingExitHost host_;
  TRVUserDef user_;
  TExitContext context_;
};

// A remote port offers going on the road in mode cmBoth but nothing in cmRemote. A local port
// offers the backup in either mode tried, as long as it is enabled.
TEST(ExitOptionChoice, FollowsThePortAndTheMode) {
  struct Case {
    bool remote;
    int mode;
    bool backupEnabled;
    TExitOption expected;
  } cases[] = {
      {true, cmBoth, true, TExitOption::GoOnTheRoad},  {true, cmRemote, true, TExitOption::None},
      {false, cmStandAlone, true, TExitOption::Backup}, {false, cmBoth, true, TExitOption::Backup},
      {false, cmStandAlone, false, TExitOption::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseExitOption(c.remote, c.mode, c.backupEnabled), c.expected) << c.remote << c.mode;
}

TEST_F(ExitOptionsTest, NoOptionAsksNothingAndCloses) {
  // With no option to offer, the window closes without a call on host or port.
  EXPECT_EQ(RunExitOptions(ChooseExitOption(true, cmRemote, true), host_, context_), TExitOutcome::Close);
  EXPECT_EQ(RunExitOptions(ChooseExitOption(false, cmStandAlone, false), host_, context_), TExitOutcome::Close);
  EXPECT_TRUE(host_.Calls.empty());
  EXPECT_TRUE(port_.Calls.empty());
}

TEST_F(ExitOptionsTest, AllDownloadedFetchesTheUsersOwnOptionFilesAndCloses) {
  port_.FailuresLeft["Beta"] = 1;  // the retry pass fetches it
  // Only the first two fit: the clerk prefix matches without regard to case, while the rest fail
  // for another user, a path part and an ending other than .ini.
  port_.ServerFiles = {"clerk_Options.ini", "CLERK_Sheets.ini", "boss_Options.ini", "..\\clerk_x.ini", "clerk_notes.txt"};
  EXPECT_EQ(GoOnTheRoad(host_, context_), TExitOutcome::Close);

  EXPECT_EQ(host_.Offered, (Names{"Alpha", "Beta", "Gamma"}));
  // Two calls come before the downloads. Beta's second try follows Gamma, so a failed database
  // waits until the first pass is through.
  const Names downloads(port_.Calls.begin() + 2, port_.Calls.begin() + 6);
  EXPECT_EQ(downloads, (Names{"Download Alpha +pictures", "Download Beta +pictures", "Download Gamma +pictures",
                             "Download Beta +pictures"}));
  EXPECT_TRUE(Has(port_.Calls, "RetrieveFile RVSystem\\System\\Preferences\\clerk_Options.ini"));
  EXPECT_TRUE(Has(port_.Calls, "RetrieveFile RVSystem\\System\\Preferences\\CLERK_Sheets.ini"));
  EXPECT_FALSE(Has(port_.Calls, "RetrieveFile RVSystem\\System\\Preferences\\boss_Options.ini"));
  // The blank after RetrieveFile keeps the RetrieveFileNames listing out of the count.
  EXPECT_EQ(std::count_if(port_.Calls.begin(), port_.Calls.end(),
                          [](const std::string& c) { return c.starts_with("RetrieveFile RVSystem\\System\\Pref"); }),
            2);
  EXPECT_TRUE(fs::exists(root_.Dirs.GetPreferencesDir() + "clerk_Options.ini"));
  EXPECT_TRUE(Has(host_.Calls, "Got Databases"));
  EXPECT_NE(host_.Texts.back().find("3 databases loaded"), std::string::npos);
  EXPECT_TRUE(Has(host_.Progressed, "Retrying Beta"));
  for (const std::string& name : port_.Databases) EXPECT_TRUE(fs::exists(root_.Data(name))) << name;
}

TEST_F(ExitOptionsTest, ADatabaseFailingTwiceUndoesEveryChosenDatabaseAndKeepsTheWindowOpen) {
  // Fails in the first pass and again in the retry. Alpha and Gamma are removed along with it,
  // since a briefcase is kept whole or not at all.
  port_.FailuresLeft["Beta"] = 2;
  EXPECT_EQ(GoOnTheRoad(host_, context_), TExitOutcome::KeepOpen);
  ExpectNoBriefcase();
  EXPECT_EQ(host_.ErrorNames, Names{"Beta"});
  EXPECT_EQ(host_.ErrorMessages, Names{"lost connection getting Beta"});
  EXPECT_TRUE(Has(host_.Calls, "Could Not Get Databases"));
  EXPECT_TRUE(Has(host_.Calls, "No Briefcase Databases"));
  EXPECT_FALSE(Has(host_.Calls, "Got Databases"));
  // The user's option files are looked up only after the chosen databases have arrived.
  EXPECT_FALSE(Has(port_.Calls, "RetrieveFileNames RVSystem\\System\\Preferences\\clerk_*.ini"));
}

TEST_F(ExitOptionsTest, AbortAfterTheFirstOfThreeRollsBackWithoutSuccess) {
  int downloads = 0;
  port_.AfterDownload = [&downloads] { ++downloads; };
  // Goes false once Alpha is in, so Beta and Gamma are not downloaded; they are still reported by
  // name, and Alpha's folders are taken away again.
  host_.Continue = [&downloads] { return downloads == 0; };
  EXPECT_EQ(GoOnTheRoad(host_, context_), TExitOutcome::KeepOpen);
  EXPECT_EQ(downloads, 1);
  EXPECT_FALSE(Has(host_.Calls, "Got Databases"));
  EXPECT_TRUE(Has(host_.Calls, "No Briefcase Databases"));
  EXPECT_EQ(host_.ErrorNames, (Names{"Beta", "Gamma"}));
  ExpectNoBriefcase();
}

TEST_F(ExitOptionsTest, NothingCheckedClosesAndMakesNothing) {
  // An accepted list with nothing checked closes the window, unlike a cancelled one, which keeps
  // it open.
  host_.Check = {false, false, false};
  EXPECT_EQ(GoOnTheRoad(host_, context_), TExitOutcome::Close);
  EXPECT_FALSE(std::any_of(port_.Calls.begin(), port_.Calls.end(),
                           [](const std::string& c) { return c.starts_with("Download"); }));
  ExpectNoBriefcase();
  EXPECT_TRUE(fs::is_empty(root_.Dirs.DatabaseDir()));
}

// The rows stop the run at different points. Missing user information forces the close, while a
// missing users file or a cancelled dialog leaves the window open.
TEST_F(ExitOptionsTest, FailuresBeforeTheDownload) {
  struct Case {
    const char* what;
    std::function<void(TRecordingBriefcasePort&, TRecordingExitHost&)> arrange;
    TExitOutcome expected;
    const char* message;  // shown, or "" for none
  } cases[] = {
      {"cancelled connection", [](auto&, auto& h) { h.ConnectionOk = false; }, TExitOutcome::KeepOpen, ""},
      {"stays connected", [](auto&, auto& h) { h.Briefcase = false; }, TExitOutcome::Close, ""},
      {"no user information", [](auto& p, auto&) { p.FailUserInfo = true; }, TExitOutcome::ForceClose,
       "No User Information"},
      {"no users file", [](auto& p, auto&) { p.FailUsersFile = true; }, TExitOutcome::KeepOpen,
       "Error Getting User Information"},
      {"cancelled check-list", [](auto&, auto& h) { h.ChecklistOk = false; }, TExitOutcome::KeepOpen, ""},
  };
  for (const Case& c : cases) {
    // Port and host are new for each row, because failure flags and recorded calls would otherwise
    // carry over.
    TRecordingBriefcasePort port(root_);
    port.Databases = port_.Databases;
    TRecordingExitHost host;
    c.arrange(port, host);
    // The copy redirects the port alone; Dirs and User still point at the fixture's.
    TExitContext context = context_;
    context.Port = &port;
    EXPECT_EQ(GoOnTheRoad(host, context), c.expected) << c.what;
    if (*c.message) EXPECT_TRUE(Has(host.Calls, c.message)) << c.what;
    EXPECT_FALSE(std::any_of(port.Calls.begin(), port.Calls.end(),
                             [](const std::string& call) { return call.starts_with("Download"); }))
        << c.what;
  }
}

TEST_F(ExitOptionsTest, OnlyFitNamesWithAccessAreOfferedAndRemoved) {
  // The three refused names all get a rights entry, so each fails for its own reason: ../x for its
  // path, Hidden for Access 0, and the last for its 31 characters, one above the limit.
  port_.Databases = {"Alpha", "../x", "Hidden", "A name of thirty one characters"};
  user_.Rights.AddDatabase("../x");
  user_.Rights.AddDatabase("A name of thirty one characters");
  user_.Rights.AddDatabase("Hidden");
  user_.Rights.GetItem(user_.Rights.IndexOfDatabase("Hidden")).Access = 0;
  EXPECT_EQ(OfferedDatabases(port_.Databases, user_.Rights), Names{"Alpha"});

  // A folder beside the database folder that "../x" would name.
  const std::string outside = root_.Dirs.DatabaseDir() + "../x.RV5";
  TBriefcaseRoot::WriteFileIn(outside + "/keep", "mine");
  // The call must refuse the name: joined to the database folder it would lead to the folder made
  // above and remove it.
  EXPECT_FALSE(RemoveBriefcase(root_.Dirs, "../x"));
  EXPECT_TRUE(fs::exists(outside + "/keep"));
}

// The folders differ from Alpha in case, endings included, so removal has to compare directory
// entries; a path built from the name would miss them on a case-sensitive file system.
TEST_F(ExitOptionsTest, RemovalFindsTheFoldersIgnoringCase) {
  TBriefcaseRoot::WriteFileIn(root_.Dirs.DatabaseDir() + "alpha.rv5/t.db", "x");
  TBriefcaseRoot::WriteFileIn(root_.Dirs.PictureDir() + "ALPHA.pc5/p.jpg", "x");
  EXPECT_TRUE(RemoveBriefcase(root_.Dirs, "Alpha"));
  EXPECT_TRUE(fs::is_empty(root_.Dirs.DatabaseDir()));
  EXPECT_TRUE(fs::is_empty(root_.Dirs.PictureDir()));
}

TEST_F(ExitOptionsTest, BackupQuestionAndItsAnswers) {
  EXPECT_NE(BackupQuestion("Alpha", "", "Ravlen Enterprise").Text.find("Backups\" on your desktop."),
            std::string::npos);
  EXPECT_NE(BackupQuestion("Alpha", "/media/usb", "Ravlen Enterprise").Text.find("on /media/usb."),
            std::string::npos);
  // An answer of -1 keeps the window open, 1 closes without a backup, and 0 backs up first and
  // then closes.
  struct Case {
    int answer;
    TExitOutcome expected;
    int backups;
  } cases[] = {{-1, TExitOutcome::KeepOpen, 0}, {1, TExitOutcome::Close, 0}, {0, TExitOutcome::Close, 1}};
  for (const Case& c : cases) {
    TRecordingExitHost host;
    host.Answer = c.answer;
    EXPECT_EQ(RunExitOptions(ChooseExitOption(false, cmStandAlone, true), host, context_), c.expected);
    EXPECT_EQ(host.Backups, c.backups);
    // The progress display has to be ended once the backup is done, as the last call on the host.
    if (c.backups) EXPECT_EQ(host.Calls.back(), "progress end");
  }
}

}  // namespace
}  // namespace rv
