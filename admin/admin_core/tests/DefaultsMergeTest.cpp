// Merging defaults files and moving rate files against the real server
// program on a root of its own: the merge's key rule and counter read back
// by an independent reader (read_ini.py), the users the listing offers, and
// the rate loops' database matching, skipping and selection reset.
#include <gtest/gtest.h>

#include <filesystem>

#include "admin/admin_core/DefaultsMerge.h"
#include "admin/admin_core/RateFiles.h"
#include "client/ClientOptions.h"
#include "core/data/FileList.h"
#include "core/data/RateDataGrid.h"
#include "engine/clientport/ClientPort.h"
#include "engine/protocol/ServerError.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/PathGuard.h"
#include "testsupport/ServerProcess.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// The user is what stands before the "_Defaults.ini" ending, which is matched in any case, so
// "first_last_defaults.INI" gives "first_last" with its inner underscore kept. An entry may be a
// bare name or carry the server's Preferences folder. An empty result means the entry is no usable
// user, as with a parent folder, a slash, a question mark or nothing before the ending.
TEST(DefaultsFileUserTest, OnlyNamesFitForAFileNameBecomeUsers) {
  const struct {
    const char* listed;
    const char* user;
  } cases[] = {
      {"ann_Defaults.ini", "ann"},
      {"RVSYSTEM\\System\\Preferences\\ann_Defaults.ini", "ann"},
      {"Bob Lee_Defaults.ini", "Bob Lee"},
      {"first_last_defaults.INI", "first_last"},
      {"../x_Defaults.ini", ""},
      {"a b/c_Defaults.ini", ""},
      {"RVSYSTEM\\System\\Preferences\\..\\x_Defaults.ini", ""},
      {".._Defaults.ini", ""},
      {"_Defaults.ini", ""},
      {"what?_Defaults.ini", ""},
      {"ann_Options.ini", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultsFileUser(c.listed), c.user) << c.listed;
  EXPECT_EQ(DefaultsRemoteName("ann"), "RVSYSTEM\\System\\Preferences\\ann_Defaults.ini");
}

// Overflow alone does not decide the wrap. 2147483637 + 10 still reaches 2147483647, and
// 2147483640 + 10 restarts at 1, but with step 1 the value 2147483641 restarts as well although
// its sum would fit. A negative counter also restarts: -3 + 10 gives 1, not 7.
TEST(DefaultsFileUserTest, TheCounterWrapsAsTheClientsExpect) {
  const struct {
    std::int64_t current;
    std::int32_t step;
    std::int32_t next;
  } cases[] = {
      {0, 10, 10}, {7, 10, 17}, {2147483630, 10, 2147483640}, {2147483637, 10, 2147483647},
      {2147483640, 10, 1}, {2147483640, 1, 2147483641}, {2147483641, 1, 1}, {-3, 10, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(AdvanceVersionNumber(c.current, c.step), c.next) << c.current;
}

// The file's name is compared with the database list without regard to case, and the answer is the
// list's spelling, not the file's. Both kinds of path separator work, and ".srt" has to be the
// last extension.
TEST(RateFileNameTest, AFileNamesADatabaseInTheServersSpelling) {
  const std::vector<std::string> databases = {"Demo", "Beta"};
  EXPECT_EQ(RateFileDatabase("/x/demo.srt", databases), "Demo");
  EXPECT_EQ(RateFileDatabase("C:\\rates\\BETA.SRT", databases), "Beta");
  EXPECT_EQ(RateFileDatabase("/x/Nope.srt", databases), std::nullopt);
  EXPECT_EQ(RateFileDatabase("/x/Demo.srt.bak", databases), std::nullopt);
  EXPECT_EQ(RateFileName("/out", "Demo"), "/out/Demo.srt");
  // A database name becomes part of a path here, so one that climbs out of the folder or is itself
  // absolute has to throw instead of yielding a path.
  for (const char* outside : {"../Demo", "..\\..\\Demo", "/etc/Demo"})
    EXPECT_THROW(RateFileName("/out", outside), EPathRefused) << outside;
  EXPECT_EQ(RateFileSkippedText("Nope"), "Nope does not exist on this server.  Skipping.");
}

// Each test gets a server process of its own on a fresh root, and an administrator already logged
// on through port_.
class DefaultsMergeServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(temp_ / "root/Admin");
    fs::create_directories(Preferences());
    // The user file is saved before the process starts, so that the logon below finds "boss" with
    // his administrator mark in place.
    TRVUserDefList users;
    users.AddUser("boss", "Boss-pw1");
    users.FindName("boss")->Administrator = true;
    users.SaveToFile(temp_ / "root/Admin/RVUsers.bin");
    server_ = std::make_unique<test::TServerProcess>(RV_SERVER_PROGRAM, temp_.path());
    port_.Port = server_->Port();
    port_.SetUserName("boss");
    port_.InstanceID = "merge";
    bool administrator = false;
    // A fatal failure in SetUp keeps the test body from running, so no merge is tried without a
    // session.
    ASSERT_EQ(port_.Logon("Boss-pw1", administrator), RESULT_OK);
    fs::create_directories(temp_ / "work");
  }

  fs::path Preferences() const { return temp_ / "root/System/Preferences"; }
  // Files are put straight into the server's folder, past the port, so a test's starting state
  // does not depend on the transfer code it exercises.
  void WriteDefaults(const std::string& user, const std::string& text) {
    WriteFileAtomic(Preferences() / (user + "_Defaults.ini"), text);
  }
  // The script's output comes back as one "Section.Key=value" string per line, in the order
  // printed, and the tests compare that order too. Reading with a separate program keeps a mistake
  // in the project's own ini code from hiding itself.
  std::vector<std::string> ReadBack(const std::string& user) {
    const auto run = test::RunCommand("/usr/bin/python3 " +
                                      test::ShellQuote(fs::path(__FILE__).parent_path() / "read_ini.py") + " " +
                                      test::ShellQuote(Preferences() / (user + "_Defaults.ini")));
    // ASSERT_EQ cannot be used in a function that returns a value, so a failed run is reported
    // here with its output and the caller's comparison still follows.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> lines;
    std::string line;
    for (char c : run.output) {
      if (c != '\n') line += c;
      else lines.push_back(std::exchange(line, {}));
    }
    return lines;
  }

  // Members are destroyed in reverse order: first the port, then the server process, and the
  // folder last, so the root outlives the server working in it.
  test::TempFolder temp_{"rv_defaultsmerge_"};
  std::unique_ptr<test::TServerProcess> server_;
  TRVClientPort port_;
};

// A key missing from the target is added, a key it has keeps its value, and the target's own
// counter goes up by 10. New keys go to the end of their section and new sections to the end of
// the file.
TEST_F(DefaultsMergeServerTest, MissingKeysAreAddedAndTheCounterRaised) {
  WriteDefaults("src", "[Quote]\r\nMarkup=12\r\nTerms=Net 30\r\n\r\n[Print]\r\nCopies=2\r\n\r\n"
                       "[INCREMENTING_VERSION]\r\nVERSION_NUMBER=500\r\n");
  // "Terms=" is present though empty, so it must stay empty and not become "Net 30". The counter
  // goes from 7 to 17; the source's 500 plays no part.
  WriteDefaults("has", "[Quote]\r\nTerms=\r\nOwn=yes\r\n\r\n[INCREMENTING_VERSION]\r\nVERSION_NUMBER=7\r\n");
  // This counter is close enough to the limit that a step of 10 restarts it at 1.
  WriteDefaults("top", "[INCREMENTING_VERSION]\r\nVERSION_NUMBER=2147483640\r\n");
  const struct {
    const char* target;
    std::vector<std::string> expected;
  } cases[] = {
      {"none",
       {"Quote.Markup=12", "Quote.Terms=Net 30", "Print.Copies=2", "INCREMENTING_VERSION.VERSION_NUMBER=10"}},
      {"has",
       {"Quote.Terms=", "Quote.Own=yes", "Quote.Markup=12", "INCREMENTING_VERSION.VERSION_NUMBER=17",
        "Print.Copies=2"}},
      {"top",
       {"INCREMENTING_VERSION.VERSION_NUMBER=1", "Quote.Markup=12", "Quote.Terms=Net 30", "Print.Copies=2"}},
  };
  for (const auto& c : cases) {
    // "none" has no file beforehand. The merge then starts from nothing, takes over the source's
    // keys and counts 0 + 10 = 10.
    MergeUserDefaults(port_, c.target, "src", temp_ / "work/");
    EXPECT_EQ(ReadBack(c.target), c.expected) << c.target;
  }
  // The source is never changed.
  EXPECT_EQ(ReadBack("src").back(), "INCREMENTING_VERSION.VERSION_NUMBER=500");
}

// "Target" must be missing from the result although the call says "target", so the user's own name
// is left out whatever its case. "notes.ini" lacks the defaults ending and is no user.
TEST_F(DefaultsMergeServerTest, TheListOffersEveryOtherUserOfTheServersFiles) {
  for (const char* user : {"ann", "Bob Lee", "Target", "x_y"}) WriteDefaults(user, "[A]\r\nk=1\r\n");
  WriteFileAtomic(Preferences() / "notes.ini", "[A]\r\n");
  TRVFileList files;
  port_.RetrieveFileList(kDefaultsMask, false, files);
  std::vector<std::string> users = MergeSourceUsers(files, "target");
  // Sorting frees the test from the order of the server's listing. The comparison is by bytes,
  // which puts the capital B of "Bob Lee" before "ann".
  std::sort(users.begin(), users.end());
  EXPECT_EQ(users, (std::vector<std::string>{"Bob Lee", "ann", "x_y"}));
}

TEST_F(DefaultsMergeServerTest, AMissingSourceFailsAndSendsNothing) {
  WriteDefaults("has", "[A]\r\nk=1\r\n");
  // A try block instead of EXPECT_THROW lets the test look at the result code; ADD_FAILURE covers
  // the case that nothing is thrown.
  try {
    MergeUserDefaults(port_, "has", "nobody", temp_ / "work/");
    ADD_FAILURE() << "a missing source merged";
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_INVALIDFILENAME);
  }
  // The target still has its one key and has gained no counter section, so the failure came before
  // anything was written to it.
  EXPECT_EQ(ReadBack("has"), std::vector<std::string>{"A.k=1"});
}

}  // namespace
}  // namespace rv
