// The user's event log: the rolling 500 lines and their tags in the file
// (read back with wc and cut), the kinds kept, user names that cannot name
// a file, a local write that fails, the road that is down, and the client
// error's message.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/ClientError.h"
#include "client/ClientLogEvents.h"
#include "core/data/ProgramSettings.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/DateText.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Runs a user's event log against a temporary install root, with a fixed clock and user name so
// that the file name and the date in each line are known beforehand. Lines are added in memory;
// Save writes them to the user's file under Admin/UserEventLogs and Load reads them back in place
// of those held. The tests compare Lines with the file on disk, partly through shell tools that
// share no code with the log. Port stays unset except in the road test.
class ClientLogEventsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Only Admin is made here; the UserEventLogs folder below it is left to Save.
    std::filesystem::create_directories(temp_ / "root/Admin");
    dirs_.SetRootDir(temp_ / "root");
    log_.Dirs = &dirs_;
    log_.UserName = "Pat Smith (east)_2";
    log_.Clock = [] { return EncodeDateTime(2024, 3, 7, 14, 5, 9, 0); };
  }
  std::string LogFile() const { return temp_ / "root/Admin/UserEventLogs/Pat Smith (east)_2.log"; }

  test::TempFolder temp_{"rv_clientlog_"};
  TRVDirs dirs_{"Directories", nullptr};
  // Declared after dirs_, which it points to, so it is destroyed first.
  TClientLogEvents log_;
};

TEST_F(ClientLogEventsTest, KeepsTheNewestFiveHundredLinesWithTheirTags) {
  // The remainder cycles through the three kinds, 167 lines each. Step 1 is the line pushed out
  // and has kind 1, which is why the ERROR tag counts 166 below.
  for (int i = 1; i <= 501; ++i) log_.Add("step " + std::to_string(i), i % 3);
  ASSERT_EQ(log_.Lines.size(), 500u);
  EXPECT_TRUE(log_.Lines.front().ends_with("step 501"));
  EXPECT_TRUE(log_.Lines.back().ends_with("step 2"));  // the first line went
  log_.Save();
  EXPECT_EQ(test::RunCommand("wc -l < " + test::ShellQuote(LogFile())).output, "500\n");

  // The date in the line's pattern, then the 14 characters of the tag.
  const std::size_t date = FormatDateTime(ProgramSettings().RVDateFormat + " tt", log_.Clock(),
                                          UserFormatSettings()).size();
  const std::string range = std::to_string(date + 1) + "-" + std::to_string(date + 14);
  // uniq merges neighbours only, hence the sort; the C locale fixes the order of the three tags.
  const auto tags = test::RunCommand("cut -c" + range + " " + test::ShellQuote(LogFile()) + " | LC_ALL=C sort | uniq -c");
  EXPECT_EQ(tags.output, "    167     Event:    \n    167   Process:    \n    166  ** ERROR: ** \n");
  EXPECT_EQ(log_.Lines.front().substr(0, 10), "07-Mar-24 ");
}

TEST_F(ClientLogEventsTest, OnlyTheKindsThatAreKeptAreAdded) {
  struct TCase {
    int Kind;
    bool LogEvents, LogErrors, LogProcesses;
    bool Added;
  } cases[] = {
      {lkProcess, true, true, false, false}, {lkEvent, true, true, false, true},
      {lkError, true, true, false, true},    {lkEvent, false, true, true, false},
      {lkError, true, false, true, false},   {3, true, true, true, false},
      {-1, true, true, true, false},
  };
  for (const TCase& c : cases) {
    TClientLogEvents log;
    log.LogEvents = c.LogEvents, log.LogErrors = c.LogErrors, log.LogProcesses = c.LogProcesses;
    EXPECT_EQ(log.Add("x", c.Kind), c.Added) << "kind " << c.Kind;
    EXPECT_EQ(log.Lines.size(), c.Added ? 1u : 0u);
  }
}

TEST_F(ClientLogEventsTest, AUserNameThatCannotNameAFileBuildsNoPath) {
  // The last name is Latin-1 bytes, which are not valid UTF-8.
  for (const char* name : {"../evil", "..", "a/b", "a\\b", "bob.log", "tab\tname", "\xE9t\xE9"}) {
    SCOPED_TRACE(name);
    log_.UserName = name;
    EXPECT_FALSE(IsLogFileUserName(name));
    EXPECT_THROW(log_.LocalFile(), std::runtime_error);
    log_.Add("Client Close", lkProcess);
    EXPECT_THROW(log_.Save(), std::runtime_error);
    log_.Load();  // reads nothing
    // Load returns without throwing and leaves the added lines alone, unlike a load with a usable
    // name.
    EXPECT_FALSE(log_.Lines.empty());
  }
  // This is where "../evil" would have landed, one level above the log folder.
  EXPECT_FALSE(std::filesystem::exists(temp_ / "root/Admin/evil.log"));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "root/Admin/UserEventLogs"));
}

TEST_F(ClientLogEventsTest, LoadReplacesTheLinesAndAFailedLocalWriteIsReported) {
  std::filesystem::create_directories(temp_ / "root/Admin/UserEventLogs");
  WriteFileAtomic(LogFile(), "two\r\none\r\n");
  log_.Add("gone", lkEvent);
  log_.Load();
  EXPECT_EQ(log_.Lines, (std::vector<std::string>{"two", "one"}));

  // The log folder is a file: nothing can be written there.
  std::filesystem::remove_all(temp_ / "root/Admin/UserEventLogs");
  // A file in the folder's place makes the write fail even for root, whom permissions would not
  // stop.
  WriteFileAtomic(temp_ / "root/Admin/UserEventLogs", "");
  EXPECT_ANY_THROW(log_.Save());
}

TEST_F(ClientLogEventsTest, OnTheRoadTheLocalLogIsWrittenAndNothingIsSent) {
  TRVClientPort port;  // remote, not connected
  port.Port = 1;       // nothing listens there
  log_.Port = &port;
  log_.Add("Client Close", lkProcess);
  log_.Save();
  EXPECT_TRUE(std::filesystem::exists(LogFile()));
  EXPECT_FALSE(port.Connected());
}

TEST(ClientErrorTest, TheMessageKeepsTheTextAsGivenAndTheFieldTrimmed) {
  const ERVClientError error(3017, "  no such sheet ", kSubCodeSheetDeleted);
  // Three blanks follow the equals sign: one from the pattern and two from the text.
  EXPECT_STREQ(error.what(), "Error Code: 3017 =   no such sheet ");
  EXPECT_EQ(error.Text, "no such sheet");
  EXPECT_EQ(error.Code, 3017);
  EXPECT_EQ(error.SubCode, 5001);
}

}  // namespace
}  // namespace rv
