// The client's System folder brought in line with the server's through the
// real engine behind a loopback server: downloads, uploads, the "nosync.txt"
// exclusions, cancel, failures that do not stop the sync, and the single
// file requests it is made of.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "EngineServer.h"
#include "core/base/FileTime.h"
#include "core/base/LocalTime.h"
#include "core/data/FileList.h"
#include "engine/protocol/ServerError.h"
#include "platform/win/Registry.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

// The sync cases lay out files in the server's and the client's System folders, log on, run the
// sync, and then judge it by the files found on disk and by the texts the port reported. The
// account matters: boss may upload, while clerk's uploads are refused.
class FileSyncTest : public ::testing::Test {
protected:
  // Holds what one run reported: one text per progress event, one per upload event, and the
  // entries the port put in its downloaded list.
  struct TRun {
    std::vector<std::string> Progress, Uploads, Downloaded;
  };
  // stopAt: the 1-based download whose progress event cancels (0: none).
  TRun Sync(TRVClientPort& port, bool allowUpload, int stopAt = 0) {
    TRun run;
    const int result = port.FileSync(
        allowUpload, &run.Downloaded,
        [&](int, int, bool&, const std::string& text) { run.Uploads.push_back(text); },
        [&](int index, int, bool& go, const std::string& text) {
          run.Progress.push_back(text);
          // Clearing go is how a caller asks the port to stop. With stopAt 0 no download matches,
          // since they are numbered from 1.
          if (index == stopAt) go = false;
        });
    // Cancelled and partly failed runs are expected to return 0 as well, so a test has to look for
    // trouble in the progress texts.
    EXPECT_EQ(result, 0);
    return run;
  }
  static std::string Read(const std::string& file) { return ReadWholeFile(file); }
  static bool Exists(const std::string& file) { return std::filesystem::exists(file); }
  static int Errors(const TRun& run) {
    int n = 0;
    // The comparison adds 1 for a text that begins with the error mark and 0 otherwise, so
    // progress lines for files that went well are not counted.
    for (const auto& text : run.Progress) n += text.starts_with("ERROR!!!");
    return n;
  }

  // Declared ahead of server_, so the capture is constructed before the server starts and
  // destroyed after it has gone.
  TTraceCapture quiet_{[](std::string_view) {}};
  test::TEngineServer server_;
};

TEST_F(FileSyncTest, EmptyListsOnBothSidesMoveNothing) {
  // This form is on the server from the start and would come down by itself, so it has to go
  // before the lists can be empty.
  std::filesystem::remove(server_.ServerSystem() + "Forms/RVMaster.rvx");
  auto port = server_.LoggedOnPort("boss", "pw2");
  const TRun run = Sync(*port, true);
  EXPECT_TRUE(run.Progress.empty());
  EXPECT_TRUE(run.Uploads.empty());
  EXPECT_TRUE(run.Downloaded.empty());
}

TEST_F(FileSyncTest, NewerServerFilesComeDownAndNewerLocalFilesGoUp) {
  test::WriteFileIn(server_.ServerSystem() + "bin/Guide.PDF", "server guide");
  test::WriteFileIn(server_.ServerSystem() + "News/today.htm", "news");
  test::WriteFileIn(server_.ClientSystem() + "bin/Local.CHM", "local help");
  auto port = server_.LoggedOnPort("boss", "pw2");
  const TRun run = Sync(*port, true);
  EXPECT_EQ(Errors(run), 0) << ::testing::PrintToString(run.Progress);
  // The three are Guide.PDF, today.htm and the RVMaster.rvx that the server starts with.
  EXPECT_EQ(run.Downloaded.size(), 3u) << ::testing::PrintToString(run.Downloaded);
  EXPECT_EQ(Read(server_.ClientSystem() + "bin/Guide.PDF"), "server guide");
  EXPECT_EQ(Read(server_.ClientSystem() + "News/today.htm"), "news");
  EXPECT_EQ(Read(server_.ClientSystem() + "Forms/RVMaster.rvx"), Read(server_.ServerSystem() + "Forms/RVMaster.rvx"));
  ASSERT_EQ(run.Uploads.size(), 1u);
  EXPECT_EQ(Read(server_.ServerSystem() + "bin/Local.CHM"), "local help");

  // Everything in line now: a second run moves nothing.
  const TRun again = Sync(*port, true);
  // This holds only if the first run left both copies of each moved file looking equally new, for
  // downloads and uploads alike.
  EXPECT_TRUE(again.Downloaded.empty()) << ::testing::PrintToString(again.Downloaded);
  EXPECT_TRUE(again.Uploads.empty()) << ::testing::PrintToString(again.Uploads);
}

TEST_F(FileSyncTest, NosyncPatternsKeepFilesFromMovingEitherWay) {
  test::WriteFileIn(server_.ServerSystem() + "bin/Server.CHM", "server help");
  test::WriteFileIn(server_.ServerSystem() + "bin/Guide.PDF", "guide");
  test::WriteFileIn(server_.ClientSystem() + "bin/Local.chm", "local help");
  // One pattern stands between an empty line and a line of two spaces. Guide.PDF must still
  // arrive, so blank lines may not act as patterns that match everything.
  test::WriteFileIn(server_.ServerRoot() + "Admin/nosync.txt", "\r\n.chm\r\n  \r\n");
  auto port = server_.LoggedOnPort("boss", "pw2");
  const TRun run = Sync(*port, true);
  // The pattern is in lower case and this file ends in .CHM, so matching has to ignore case.
  EXPECT_FALSE(Exists(server_.ClientSystem() + "bin/Server.CHM"));
  EXPECT_FALSE(Exists(server_.ServerSystem() + "bin/Local.chm"));
  EXPECT_EQ(Read(server_.ClientSystem() + "bin/Guide.PDF"), "guide");
  EXPECT_TRUE(run.Uploads.empty());
  // The client's copy of the list keeps the server's bytes, blank lines included.
  EXPECT_EQ(Read(server_.ClientRoot() + "Temp/nosync.txt"), "\r\n.chm\r\n  \r\n");

  // The list is gone from the server: the local copy goes too.
  std::filesystem::remove(server_.ServerRoot() + "Admin/nosync.txt");
  Sync(*port, true);
  EXPECT_FALSE(Exists(server_.ClientRoot() + "Temp/nosync.txt"));
  // With the list gone, the file held back in the first run comes down in the second.
  EXPECT_EQ(Read(server_.ClientSystem() + "bin/Server.CHM"), "server help");
}

TEST_F(FileSyncTest, CancelFromTheProgressEventStopsAfterTheCurrentFile) {
  test::WriteFileIn(server_.ServerSystem() + "News/a.htm", "a");
  test::WriteFileIn(server_.ServerSystem() + "News/b.htm", "b");
  auto port = server_.LoggedOnPort("boss", "pw2");
  const TRun run = Sync(*port, true, 1);
  // Three files wait on the server, but only the first gets a progress event; the second text is
  // the cancel notice.
  ASSERT_EQ(run.Progress.size(), 2u);
  EXPECT_EQ(run.Progress.back(), "CANCELLED");
  // The file whose event cancelled the run is still fetched.
  EXPECT_EQ(run.Downloaded.size(), 1u);
}

TEST_F(FileSyncTest, WithUploadsDisabledNewerLocalFilesStayLocal) {
  test::WriteFileIn(server_.ClientSystem() + "bin/Local.PDF", "local");
  EXPECT_TRUE(UploadsEnabled());
  TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Norvane\\Ravlen Enterprise", true));
  reg.WriteBool("DisableUploads", true);
  EXPECT_FALSE(UploadsEnabled());
  auto port = server_.LoggedOnPort("boss", "pw2");
  // The setting reaches the sync as the allowUpload argument, read here after the registry value
  // was written.
  const TRun run = Sync(*port, UploadsEnabled());
  EXPECT_TRUE(run.Uploads.empty());
  EXPECT_FALSE(Exists(server_.ServerSystem() + "bin/Local.PDF"));
}

TEST_F(FileSyncTest, AFailedDownloadIsReportedAndTheNextFileStillComes) {
  test::WriteFileIn(server_.ServerSystem() + "News/a.htm", "a");
  test::WriteFileIn(server_.ServerSystem() + "News/b.htm", "b");
  // The local place of a.htm is a folder: it cannot be written.
  std::filesystem::create_directories(server_.ClientSystem() + "News/a.htm/inside");
  auto port = server_.LoggedOnPort("clerk", "pw1");
  const TRun run = Sync(*port, false);
  EXPECT_EQ(Errors(run), 1) << ::testing::PrintToString(run.Progress);
  EXPECT_EQ(Read(server_.ClientSystem() + "News/b.htm"), "b");
  // The form, a.htm and b.htm make three: the download that failed is in the list too, so its size
  // does not count successes.
  EXPECT_EQ(run.Downloaded.size(), 3u);
}

TEST_F(FileSyncTest, ANonAdministratorsUploadsAreRefusedFileByFileAndTheSyncGoesOn) {
  test::WriteFileIn(server_.ClientSystem() + "bin/One.PDF", "1");
  test::WriteFileIn(server_.ClientSystem() + "bin/Two.PDF", "2");
  test::WriteFileIn(server_.ServerSystem() + "News/a.htm", "a");
  auto port = server_.LoggedOnPort("clerk", "pw1");
  const TRun run = Sync(*port, true);
  // An upload event comes for a refused file as well; the refusals show as the two error texts in
  // the progress list.
  EXPECT_EQ(run.Uploads.size(), 2u);
  EXPECT_EQ(Errors(run), 2) << ::testing::PrintToString(run.Progress);
  EXPECT_FALSE(Exists(server_.ServerSystem() + "bin/One.PDF"));
  EXPECT_EQ(Read(server_.ClientSystem() + "News/a.htm"), "a");
}

TEST_F(FileSyncTest, SingleFileRoundTrips) {
  test::WriteFileIn(server_.ServerSystem() + "News/n.htm", "news");
  auto port = server_.LoggedOnPort("clerk", "pw1");
  const std::string local = server_.ClientSystem() + "News/n.htm";
  EXPECT_EQ(port->RetrieveFile(local, "RVSYSTEM\\System\\News\\n.htm", true), RESULT_OK);
  EXPECT_EQ(Read(local), "news");
  // The fetched file takes the server's time, which is what lets the next request find the times
  // equal.
  EXPECT_EQ(Norv_GetFileTime(local), Norv_GetFileTime(server_.ServerSystem() + "News/n.htm"));

  struct stat before {};
  ::stat(local.c_str(), &before);
  WriteFileAtomic(local + ".probe", "");  // a marker: the file below is not rewritten
  EXPECT_EQ(port->RetrieveFile(local, "RVSYSTEM\\System\\News\\n.htm", true), RESULT_FILETIMES_MATCH);
  struct stat after {};
  ::stat(local.c_str(), &after);
  EXPECT_EQ(after.st_mtime, before.st_mtime);
  // An unchanged inode shows that the file was not replaced by a new one, which an equal time
  // alone would not prove.
  EXPECT_EQ(after.st_ino, before.st_ino);

  EXPECT_EQ(port->RetrieveFile(local, "RVSYSTEM\\System\\News\\n.htm", false), RESULT_OK);
  struct stat fetched {};
  ::stat(local.c_str(), &fetched);
  EXPECT_NE(fetched.st_ino, before.st_ino) << "without the local time the file always comes";

  try {
    port->RetrieveFile(local, "RVSYSTEM\\System\\News\\missing.htm", false);
    ADD_FAILURE() << "a missing file came";
  } catch (const ERVServerError& e) {
    // A missing server file arrives as an exception carrying the engine's code, not as a return
    // value, and the local copy must survive it.
    EXPECT_EQ(e.ResultCode, ERROR_INVALIDFILENAME);
  }
  EXPECT_EQ(Read(local), "news");

  TRVFileList files;
  EXPECT_EQ(port->RetrieveFileList("RVSYSTEM\\System\\News\\*.htm", false, files), RESULT_OK);
  ASSERT_EQ(files.Count(), 1);
  std::vector<std::string> versions;
  EXPECT_EQ(port->RetrieveSystemVersionList(versions), RESULT_OK);
  EXPECT_FALSE(versions.empty());

  // Asking with both defaults shows that the caller's default comes back, as a fixed answer would
  // fail one of the two.
  EXPECT_TRUE(port->GetExtraClientVarBool("Section", "Missing", true));
  EXPECT_FALSE(port->GetExtraClientVarBool("Section", "Missing", false));
  // Times are counted in days, so 1.0 / 24 / 60 allows one minute of difference.
  EXPECT_NEAR(port->GetServerTime(), Norv_UTCToLocal(Norv_NowUTC()), 1.0 / 24 / 60);
}

}  // namespace
}  // namespace rv
