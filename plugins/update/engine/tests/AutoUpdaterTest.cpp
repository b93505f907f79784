/*
 * Runs the updater against a local HTTP server with freshly signed lists, and checks what ends up
 * on disk, in the reports and in the server's log. Most tests publish a list through the fixture,
 * make an updater and call Update or DownloadSingleFile. The server log shows what was really
 * fetched, which the disk alone cannot tell. The last test needs no server and feeds list text
 * straight to the parser.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/SignedFileList.h"
#include "plugins/update/engine/AutoUpdater.h"
#include "plugins/update/engine/DiskStamp.h"
#include "plugins/update/engine/SiteFileList.h"
#include "plugins/update/engine/tests/UpdateSiteFixture.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::Shell;
using test::TSiteFile;
using test::UpdateSite;
using test::WriteAll;

// Seven entries cover one outcome each: a packed sheet, a plain file, a file for the root, a
// "master" folder, an equal stamp, bytes that are refused and a name that is refused. One bad
// entry must not keep the others from being installed.
TEST_F(UpdateSite, InstallsNewerFilesAndRefusesBadOnes) {
  WriteAll(Root() + "same.txt", "unchanged");
  // The stamp is taken from the file on disk and published unchanged, so both sides compare equal
  // whatever the stamp is made from.
  const std::string sameStamp = DiskFileStamp(Root() + "same.txt");
  ASSERT_FALSE(sameStamp.empty());
  // With 20000 bytes the sheet spans several 4096-byte unpacking blocks.
  const std::string sheet(20000, 's');
  Publish({
      {"Quote", ".rvx.apz", "7FFF0000", "x/2024/forms/", sheet, true},
      {"good", ".txt", "7FFFFFFF00000000", "x/2024/bin/", "good file"},
      {"top", ".txt", "7FFFFFFF00000000", "bin/", "top file"},
      {"Mlist", ".txt", "7FFFFFFF00000000", "x/2024/masterlists/", "master"},
      {"same", ".txt", sameStamp, "x/2024/", "must not come"},
      {"tampered", ".dll", "7FFFFFFF00000000", "x/2024/bin/", "bad bytes", false, std::string(64, '0')},
      {"..", ".txt", "7FFFFFFF00000000", "x/2024/bin/", "escape"},
  });
  auto updater = MakeUpdater();
  std::vector<std::string> downloadReport, uploadReport;
  updater->Update(false, &MakeDiskUpdateFile, &downloadReport, &uploadReport);

  // A report line is the site path followed by the versioned name, with the stamp in parentheses
  // before the extension.
  EXPECT_NE(std::find(downloadReport.begin(), downloadReport.end(), "x/2024/bin/good(7FFFFFFF00000000).txt"),
            downloadReport.end());
  // Seven published less the equal "same" gives six. The two entries refused later still count, as
  // the report tells what the comparison wanted, not what was installed.
  EXPECT_EQ(downloadReport.size(), 6u);
  EXPECT_TRUE(uploadReport.empty()) << (uploadReport.empty() ? std::string() : uploadReport.front());
  EXPECT_EQ(ReadAll(Root() + "forms/Quote.rvx"), sheet);
  EXPECT_EQ(ReadAll(Root() + "bin/good.txt"), "good file");
  // The site path "bin/" has a single folder, which is dropped, so the file lands in the root and
  // not in "bin/".
  EXPECT_EQ(ReadAll(Root() + "top.txt"), "top file");
  // "masterlists/" begins with "master" and is therefore mapped to "forms/".
  EXPECT_EQ(ReadAll(Root() + "forms/Mlist.txt"), "master");
  EXPECT_EQ(ReadAll(Root() + "same.txt"), "unchanged");
  EXPECT_FALSE(fs::exists(Root() + "bin/tampered.dll"));
  EXPECT_FALSE(fs::exists(dir_ / "escape"));
  // Neither the installed downloads nor the refused ones may stay behind in the download folder.
  EXPECT_TRUE(fs::is_empty(Temp()));
  // Quote, good, top and Mlist; the equal file and the two refused ones are left out.
  EXPECT_EQ(updater->InstalledFiles().size(), 4u);
  EXPECT_TRUE(Said("5 Error getting tampered.dll"));
  // The name ".." and the extension ".txt" print as "...txt".
  EXPECT_TRUE(Said("5 Error getting ...txt"));
  EXPECT_TRUE(Said("1 Auto-update has been successfully completed."));
  // Files are requested by versioned name, so a fetch would show in the log as "same(" and the
  // stamp.
  EXPECT_EQ(server_->Log().find("same("), std::string::npos) << "a file with an equal stamp was fetched";
  // The verified list stays beside the programs.
  EXPECT_EQ(ReadAll(Root() + "bin/files.xml"), ReadAll(dir_ / "www/_lists/App/files.xml"));
  EXPECT_EQ(ReadAll(Root() + "bin/files.xml.sig"), ReadAll(dir_ / "www/_lists/App/files.xml.sig"));
  // The kept pair vouches for what it installed beside the programs, and
  // for nothing that does not match it.
  std::string why;
  EXPECT_TRUE(IsSignedStagedFile(Root() + "bin/", "good.txt", PublicKey(), why)) << why;
  // other.txt lies in the right folder but is not in the signed list, while tampered.dll is in the
  // list but was never installed; both must be denied.
  WriteAll(Root() + "bin/other.txt", "not from the site");
  EXPECT_FALSE(IsSignedStagedFile(Root() + "bin/", "other.txt", PublicKey(), why));
  EXPECT_FALSE(IsSignedStagedFile(Root() + "bin/", "tampered.dll", PublicKey(), why));
}

// The published content differs from the disk's, so an unwanted installation would show in the
// file as well as in the log.
TEST_F(UpdateSite, EqualStampsFetchNothing) {
  WriteAll(Root() + "same.txt", "unchanged");
  Publish({{"same", ".txt", DiskFileStamp(Root() + "same.txt"), "x/2024/", "other"}});
  auto updater = MakeUpdater();
  updater->Update(false, &MakeDiskUpdateFile);
  EXPECT_TRUE(Said("1 All Files Are Current."));
  EXPECT_EQ(server_->Log().find("same("), std::string::npos);
  EXPECT_EQ(ReadAll(Root() + "same.txt"), "unchanged");
}

TEST_F(UpdateSite, AListSignedWithAnotherKeyFailsTheRun) {
  // The key is valid in itself but is not the one the updater checks against, so only the
  // signature check can fail.
  Shell("openssl genpkey -algorithm ed25519 -out " + dir_ / "other.pem" + " 2>&1");
  Publish({{"good", ".txt", "7F", "x/2024/bin/", "good file"}}, dir_ / "other.pem");
  auto updater = MakeUpdater();
  // The failure is both reported as a message and raised to the caller. No listed file is
  // installed and no list is kept, since a kept list would vouch for files later.
  EXPECT_THROW(updater->Update(false, &MakeDiskUpdateFile), EUpdateListError);
  EXPECT_TRUE(Said("4 Download cancelled due to an Error."));
  EXPECT_FALSE(fs::exists(Root() + "bin/good.txt"));
  EXPECT_FALSE(fs::exists(Root() + "bin/files.xml"));
}

// Nothing is published and the application type has no list, so the run ends with the transfer's
// error and not with EUpdateListError.
TEST_F(UpdateSite, AMissingListFailsTheRun) {
  auto updater = MakeUpdater();
  updater->AppType = "Nothing";
  EXPECT_THROW(updater->Update(false, &MakeDiskUpdateFile), EHttpFetchError);
  EXPECT_TRUE(Said("4 Download cancelled due to an Error."));
}

// An unset folder stays unset rather than becoming the file system's root,
// and a run without one fails before it fetches anything.
TEST_F(UpdateSite, AnUnsetFolderFailsTheRun) {
  Publish({{"good", ".txt", "7FFFFFFF00000000", "bin/", "good file"}});
  // Each case gives the text handed to a setter and the folder it must keep: blanks around it go,
  // a run of closing slashes shrinks to one, and blank text stays empty.
  const struct {
    const char* given;
    const char* kept;
  } cases[] = {{"", ""}, {"  ", ""}, {" /srv/rv ", "/srv/rv/"}, {"/srv/rv//", "/srv/rv/"}};
  for (const auto& c : cases) {
    auto updater = MakeUpdater();
    updater->SetDiskRootDir(c.given);
    EXPECT_EQ(updater->DiskRootDir(), c.kept) << '"' << c.given << '"';
    updater->SetDiskUpdateDir(c.given);
    EXPECT_EQ(updater->DiskUpdateDir(), c.kept) << '"' << c.given << '"';
    // Only the cases that keep nothing are run. The others name a real path outside the test's own
    // folder.
    if (*c.kept == '\0') {
      EXPECT_THROW(updater->Update(false, &MakeDiskUpdateFile), std::invalid_argument);
    }
  }
  EXPECT_EQ(server_->Log().find("good("), std::string::npos) << "a run without a folder fetched a file";
}

TEST_F(UpdateSite, CancelStopsAfterTheFileInHand) {
  Publish({{"a", ".txt", "7F", "x/2024/bin/", "a"}, {"b", ".txt", "7F", "x/2024/bin/", "b"}});
  auto updater = MakeUpdater();
  int asked = 0;
  // The first three questions are answered with yes and the fourth with no, by which time one file
  // is installed. The number depends on how often Update asks, so adding or removing a question
  // there changes this test.
  updater->OnContinue = [&](bool& go) { go = ++asked < 4; };
  // A cancelled run returns normally; unlike a failed one it does not throw.
  updater->Update(false, &MakeDiskUpdateFile);
  EXPECT_TRUE(Said("1 Download cancelled at user's request."));
  EXPECT_EQ(updater->InstalledFiles().size(), 1u);
  EXPECT_TRUE(fs::is_empty(Temp()));
}

TEST_F(UpdateSite, SingleFileMode) {
  WriteAll(dir_ / "www/parts/one.txt", "payload");
  WriteAll(dir_ / "www/parts/empty.txt", "");
  auto updater = MakeUpdater();
  const std::string site = "127.0.0.1:" + std::to_string(server_->Port());
  // The answer is the number of bytes received, 7 for "payload".
  EXPECT_EQ(updater->DownloadSingleFile(site, "parts/one.txt", dir_ / "out/one.txt"), 7);
  EXPECT_EQ(ReadAll(dir_ / "out/one.txt"), "payload");
  // An empty file is no error: the answer is 0 and no output file is made.
  EXPECT_EQ(updater->DownloadSingleFile(server_->Url(), "parts/empty.txt", dir_ / "out/empty.txt"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "out/empty.txt"));
  EXPECT_THROW(updater->DownloadSingleFile(site, "parts/missing.txt", dir_ / "out/m.txt"), EHttpFetchError);
}

TEST_F(UpdateSite, TheClientTracesStatusRedirectsAndDisconnects) {
  fs::create_directories(dir_ / "www/folder");
  std::vector<std::string> lines;
  // A folder without its '/' is redirected to the folder's listing.
  HttpGet(server_->Url("folder"), {}, {}, {}, [&](const std::string& line) { lines.push_back(line); });
  // One status line for each of the two answers, the redirect between them, and a single
  // disconnect at the end.
  ASSERT_EQ(lines.size(), 4u);
  // rfind with position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(lines[0].rfind("HTTP Status (5): HTTP/1.", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" 301 "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "HTTP Redirect: Dest = /folder/ NumRedirect = 1");
  EXPECT_NE(lines[2].find(" 200 "), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], "HTTP Disconnected");
  // The updater hands them on as debug lines.
  WriteAll(dir_ / "www/parts/one.txt", "payload");
  auto updater = MakeUpdater();
  std::vector<std::string> debug;
  // The callback is set before the transfer, since the lines are handed over while it runs.
  updater->OnDebugReport = [&](const std::string& line, TDebugPriorityLevel) { debug.push_back(line); };
  updater->DownloadSingleFile(server_->Url(), "parts/one.txt", dir_ / "out/one.txt");
  EXPECT_NE(std::find(debug.begin(), debug.end(), "HTTP Disconnected"), debug.end());
}

// The proxy points at a port that refuses connections, so a transfer that succeeds went direct and
// one that fails went through the proxy. The three steps share one updater and must keep their
// order, as each builds on the proxy state left by the one before.
TEST_F(UpdateSite, ProxyValuesTakeEffectWhenAnnouncedEnabled) {
  WriteAll(dir_ / "www/parts/one.txt", "payload");
  auto updater = MakeUpdater();
  const std::string site = server_->Url();
  TProxyInfo proxy;
  proxy.Enabled = true;
  proxy.Host = "127.0.0.1";
  const test::TRefusingLoopbackPort nobody;
  proxy.Port = nobody.Port();  // nobody listens there
  proxy.UserID = "user";
  proxy.Password = "secret";
  // Set without Assign: nothing is announced, the transfer goes direct.
  updater->ProxyInfo.Enabled = true;
  updater->ProxyInfo.Host = proxy.Host;
  updater->ProxyInfo.Port = proxy.Port;
  EXPECT_EQ(updater->DownloadSingleFile(site, "parts/one.txt", dir_ / "out/a.txt"), 7);
  updater->ProxyInfo.Assign(proxy);
  // The values are the same as those set by hand above; only Assign makes the client take them
  // over.
  EXPECT_THROW(updater->DownloadSingleFile(site, "parts/one.txt", dir_ / "out/b.txt"), EHttpFetchError);
  // A disabled announcement leaves the client's proxy as it was.
  proxy.Enabled = false;
  updater->ProxyInfo.Assign(proxy);
  EXPECT_THROW(updater->DownloadSingleFile(site, "parts/one.txt", dir_ / "out/c.txt"), EHttpFetchError);
}

// The shared head has one path, one URL and two extensions, the second without a value. The path
// "bin" lacks its '/' on purpose.
TEST(SiteList, TableNumbersMustBeIntegersInRange) {
  const std::string head = "<Filelist><Paths><Path value=\"bin\"/></Paths><URLs><URL value=\"u\"/></URLs>"
                           "<Extensions><Extension value=\".txt\"/><Extension/></Extensions><Files>";
  TRVUpdateFileList list;
  LoadSiteList(head + "<File name=\"a\" version=\"1\" path=\"0\" url=\"0\" ext=\"1\"/></Files></Filelist>", list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).Path, "bin/");
  EXPECT_EQ(list.Items(0).Ext, "???");
  // In turn: one past the end of a one-entry table, a text that is no number, a negative number,
  // and no ext attribute at all.
  for (const char* bad : {"path=\"1\" url=\"0\" ext=\"0\"", "path=\"x\" url=\"0\" ext=\"0\"",
                          "path=\"0\" url=\"-1\" ext=\"0\"", "path=\"0\" url=\"0\""})
    EXPECT_THROW(LoadSiteList(head + "<File name=\"a\" " + bad + "/></Files></Filelist>", list), EUpdateListError)
        << bad;
  EXPECT_THROW(LoadSiteList("<Filelist><Files>", list), EUpdateListError);
  // The archive is opened before the key is needed, so the missing key file plays no part in this
  // error.
  EXPECT_THROW(ReadSignedSiteList("not a zip", "/nonexistent.pem"), EUpdateListError);
}

}  // namespace
}  // namespace rv
