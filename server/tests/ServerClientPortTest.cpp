// The server program through the client port's operations: the System
// folder synchronised over its socket, single files with and without the
// local time, and a client variable the server does not have.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/data/RVConstants.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/ServerProcess.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Runs the server program on a temporary root and uses it through TRVClientPort as a logged-on
// administrator. SetUp fills the server's System folder before starting it and gives the client a
// matching set of empty folders. The tests then synchronise the whole folder in both directions,
// or fetch one file repeatedly, and compare the files on both sides.
class ServerClientPortTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* folder : {"root/Admin", "root/System/Forms", "root/System/bin", "root/System/News"})
      std::filesystem::create_directories(temp_ / folder);
    TRVUserDefList users;
    users.AddUser("boss", "pw2");
    users.FindName("boss")->Administrator = true;
    users.SaveToFile(temp_ / "root/Admin/RVUsers.bin");
    WriteFileAtomic(temp_ / "root/System/News/today.htm", "news");
    WriteFileAtomic(temp_ / "root/System/bin/Guide.PDF", "guide");
    // Excludes files by extension. Guide.PDF is in capitals and the entry is not, so the match has
    // to ignore case.
    WriteFileAtomic(temp_ / "root/Admin/nosync.txt", ".pdf\r\n");
    server_ = std::make_unique<test::TServerProcess>(RV_SERVER_PROGRAM, temp_.path());
    client_.Dirs.SetRootDir(temp_ / "client");
    for (const char* folder : {"client/System/Forms", "client/System/bin", "client/System/News"})
      std::filesystem::create_directories(temp_ / folder);
    port_.Prefs = &client_;
    port_.Port = server_->Port();
    port_.SetUserName("boss");
    port_.InstanceID = "boss-instance";
    bool administrator = false;
    ASSERT_EQ(port_.Logon("pw2", administrator), RESULT_OK);
  }

  test::TempFolder temp_{"rv_serverclientport_"};
  std::unique_ptr<test::TServerProcess> server_;
  TRVPrefs client_;
  TRVClientPort port_;
};

TEST_F(ServerClientPortTest, TheSystemFolderComesDownWithoutTheExcludedFiles) {
  // Exists on the client alone; the sync must carry it up to the server.
  WriteFileAtomic(temp_ / "client/System/News/mine.htm", "mine");
  std::vector<std::string> downloaded, errors;
  // The callback gets progress texts as well, so only those starting with "ERROR!!!" are
  // collected, to be printed if the test fails.
  EXPECT_EQ(port_.FileSync(true, &downloaded, {}, [&](int, int, bool&, const std::string& text) {
    if (text.starts_with("ERROR!!!")) errors.push_back(text);
  }), 0);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  EXPECT_EQ(ReadWholeFile(temp_ / "client/System/News/today.htm"), "news");
  EXPECT_FALSE(std::filesystem::exists(temp_ / "client/System/bin/Guide.PDF"));
  EXPECT_EQ(ReadWholeFile(temp_ / "root/System/News/mine.htm"), "mine");
}

TEST_F(ServerClientPortTest, SingleFilesAndAMissingVariable) {
  const std::string local = temp_ / "client/System/News/today.htm";
  EXPECT_EQ(port_.RetrieveFile(local, "RVSYSTEM\\System\\News\\today.htm", true), RESULT_OK);
  struct stat before {};
  ::stat(local.c_str(), &before);
  // With true the local file's time counts: it equals the server's after the first fetch, so
  // nothing is transferred.
  EXPECT_EQ(port_.RetrieveFile(local, "RVSYSTEM\\System\\News\\today.htm", true), RESULT_FILETIMES_MATCH);
  struct stat after {};
  ::stat(local.c_str(), &after);
  EXPECT_EQ(after.st_mtime, before.st_mtime);
  // An unchanged inode shows that the file was not replaced by a new one carrying the same time.
  EXPECT_EQ(after.st_ino, before.st_ino);
  // With false the equal times are ignored and the file is fetched again.
  EXPECT_EQ(port_.RetrieveFile(local, "RVSYSTEM\\System\\News\\today.htm", false), RESULT_OK);
  EXPECT_EQ(ReadWholeFile(local), "news");

  // Asked with both defaults, because an answer fixed at true or false would pass one of them.
  EXPECT_TRUE(port_.GetExtraClientVarBool("Nowhere", "Missing", true));
  EXPECT_FALSE(port_.GetExtraClientVarBool("Nowhere", "Missing", false));
  std::string value;
  EXPECT_FALSE(port_.GetExtraClientVar("Nowhere", "Missing", value, 2));
}

}  // namespace
}  // namespace rv
