/*
 * Runs TvknAutoHTTPUpdater from end to end against a web server on the loopback address, with one
 * temporary folder holding both the site and the target disk. Publish writes the files, lists them
 * with their hashes, then signs and zips the list; MakeUpdater returns an updater that trusts the
 * fixture's key and collects its messages. The tests then compare the disk, the messages and the
 * server's log. Publish and MakeUpdater both need the server that SetUp starts, since they ask it
 * for its address. The last test feeds XML straight to the list parser.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/SignedFileList.h"
#include "plugins/updater/AutoUpdater.h"
#include "plugins/updater/DiskStamp.h"
#include "plugins/updater/SiteFileList.h"
#include "testsupport/LocalWebServer.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison. Binary mode keeps the bytes exact.
std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& name, const std::string& bytes) {
  fs::create_directories(fs::path(name).parent_path());
  std::ofstream(name, std::ios::binary) << bytes;
}

void Shell(const std::string& command) {
  // ASSERT_EQ leaves this function only: the test is marked as failed, but the caller's next
  // statement still runs.
  const test::TCommandResult r = test::RunCommand(command);
  ASSERT_EQ(r.exitCode, 0) << command << "\n" << r.output;
}

// The tests fill this by position, so a new field belongs at the end. A sha256 other than "*" goes
// into the list as given, which lets a test publish a hash that does not fit the file.
struct TSiteFile {
  std::string name, ext, version, path, content;
  bool packed = false;       // published as a 4-byte length and a zlib stream
  std::string sha256 = "*";  // "*": the published bytes' own
};

// An update site on disk, served over loopback: the published files under
// 2024/ and _lists/App/files.zip with a signed files.xml.
class UpdateSite : public ::testing::Test {
protected:
  void SetUp() override {
    Shell("openssl genpkey -algorithm ed25519 -out " + Key() + " 2>&1");
    Shell("openssl pkey -in " + Key() + " -pubout -out " + PublicKey() + " 2>&1");
    server_ = std::make_unique<test::LocalWebServer>(dir_ / "www", dir_ / "server.log");
  }

  std::string Key() const { return dir_ / "key.pem"; }
  std::string PublicKey() const { return dir_ / "key.pub"; }
  std::string Root() const { return dir_ / "System/"; }
  std::string Temp() const { return dir_ / "Temp/"; }

  // Publishes files and the list (signed with signingKey, the site's own by default).
  void Publish(const std::vector<TSiteFile>& files, std::string signingKey = {}) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Filelist>\n<Paths>";
    // Each file gets its own path and extension entry, repeats included, so the file's index i
    // serves for both tables. The URL table has a single entry, index 0.
    for (const auto& f : files) xml += "<Path value=\"" + f.path + "\"/>";
    xml += "</Paths>\n<URLs><URL value=\"" + server_->Url("2024") + "\"/></URLs>\n<Extensions>";
    for (const auto& f : files) xml += "<Extension value=\"" + f.ext + "\"/>";
    xml += "</Extensions>\n<Files>\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
      const TSiteFile& f = files[i];
      // The version is part of the published name, as in
      // www/2024/x/2024/bin/good(7FFFFFFF00000000).txt.
      const std::string published = dir_ / ("www/2024/" + f.path + f.name + "(" + f.version + ")" + f.ext);
      WriteAll(published + ".plain", f.content);
      // "<i" writes the length as four little-endian bytes: 20000 becomes 20 4E 00 00 in hex,
      // followed by the zlib stream.
      if (f.packed)
        Shell("python3 -c \"import struct,zlib,sys; d=open(sys.argv[1],'rb').read(); "
            "open(sys.argv[2],'wb').write(struct.pack('<i',len(d))+zlib.compress(d))\" " +
            test::ShellQuote(published + ".plain") + " " + test::ShellQuote(published));
      else
        fs::copy_file(published + ".plain", published, fs::copy_options::overwrite_existing);
      fs::remove(published + ".plain");
      // Taken over the published bytes, so for a packed file it covers the length and the
      // compressed stream, not the content.
      const std::string hash = f.sha256 == "*" ? FileSha256Hex(published) : f.sha256;
      xml += "<File name=\"" + f.name + "\" version=\"" + f.version + "\" path=\"" + std::to_string(i) +
             "\" url=\"0\" ext=\"" + std::to_string(i) + "\" sha256=\"" + hash + "\"/>\n";
    }
    xml += "</Files>\n</Filelist>\n";
    const std::string lists = dir_ / "www/_lists/App/";
    WriteAll(lists + "files.xml", xml);
    // The signature covers the exact bytes of files.xml, so nothing may change that file after
    // this step. Ed25519 signs the message itself and not a digest, hence -rawin.
    Shell("openssl pkeyutl -sign -rawin -inkey " + (signingKey.empty() ? Key() : signingKey) + " -in " + lists +
        "files.xml -out " + lists + "files.xml.sig 2>&1");
    Shell("cd " + lists + " && rm -f files.zip && python3 -m zipfile -c files.zip files.xml files.xml.sig");
  }

  std::unique_ptr<TvknAutoHTTPUpdater> MakeUpdater() {
    auto u = std::make_unique<TvknAutoHTTPUpdater>();
    u->UpdateSite = server_->Url();
    u->AppType = "App";
    u->SetDiskRootDir(Root());
    u->SetDiskUpdateDir(Temp());
    u->ForceDirs = true;
    u->PublicKeyFile = PublicKey();
    // Kept as the kind, a space and the text, which is the form Said compares in full. The lambda
    // holds this, so the updater must not outlive the fixture; the tests keep it in a local.
    u->OnProgress = [this](int, int, const std::string& msg, int kind) {
      if (kind != kProgressDebug) messages_.push_back(std::to_string(kind) + " " + msg);
    };
    return u;
  }

  bool Said(const std::string& message) const {
    return std::find(messages_.begin(), messages_.end(), message) != messages_.end();
  }

  // Members are destroyed in reverse order, so the server goes before the folder it serves and
  // logs into.
  test::TempFolder dir_{"rv_update_"};
  std::unique_ptr<test::LocalWebServer> server_;
  std::vector<std::string> messages_;
};

TEST_F(UpdateSite, InstallsNewerFilesAndRefusesBadOnes) {
  WriteAll(Root() + "same.txt", "unchanged");
  // The stamp comes from the file on disk, so the list's version for it is equal by construction.
  const std::string sameStamp = DiskFileStamp(Root() + "same.txt");
  ASSERT_FALSE(sameStamp.empty());
  // The installed copy can equal this text only if the length was stripped and the stream
  // unpacked.
  const std::string sheet(20000, 's');
  // Five rows are well formed, one of them already current on disk. The last two must be refused:
  // "tampered" lists a hash that does not fit its bytes, and ".." is not acceptable as a file
  // name.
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

  EXPECT_NE(std::find(downloadReport.begin(), downloadReport.end(), "x/2024/bin/good(7FFFFFFF00000000).txt"),
            downloadReport.end());
  // Seven files are listed and only "same" is left out, so the report also counts the two that are
  // refused later.
  EXPECT_EQ(downloadReport.size(), 6u);
  EXPECT_TRUE(uploadReport.empty()) << (uploadReport.empty() ? std::string() : uploadReport.front());
  EXPECT_EQ(ReadAll(Root() + "forms/Quote.rvx"), sheet);
  EXPECT_EQ(ReadAll(Root() + "bin/good.txt"), "good file");
  // Site folders are mapped, not copied: "bin/" lands in the root, "x/2024/bin/" in bin/ and
  // "x/2024/masterlists/" in forms/.
  EXPECT_EQ(ReadAll(Root() + "top.txt"), "top file");
  EXPECT_EQ(ReadAll(Root() + "forms/Mlist.txt"), "master");
  EXPECT_EQ(ReadAll(Root() + "same.txt"), "unchanged");
  EXPECT_FALSE(fs::exists(Root() + "bin/tampered.dll"));
  EXPECT_FALSE(fs::exists(dir_ / "escape"));
  // Refused downloads must not leave anything behind here either.
  EXPECT_TRUE(fs::is_empty(Temp()));
  // Quote, good, top and Mlist; neither the refused files nor the current one count as installed.
  EXPECT_EQ(updater->InstalledFiles().size(), 4u);
  EXPECT_TRUE(Said("5 Error getting tampered.dll"));
  EXPECT_TRUE(Said("5 Error getting ...txt"));
  // A refused file is reported by name, yet the run goes on and ends as completed.
  EXPECT_TRUE(Said("1 Auto-update has been successfully completed."));
  EXPECT_EQ(server_->Log().find("same("), std::string::npos) << "a file with an equal stamp was fetched";
  // The verified list stays beside the programs.
  EXPECT_EQ(ReadAll(Root() + "bin/files.xml"), ReadAll(dir_ / "www/_lists/App/files.xml"));
  EXPECT_EQ(ReadAll(Root() + "bin/files.xml.sig"), ReadAll(dir_ / "www/_lists/App/files.xml.sig"));
}

TEST_F(UpdateSite, EqualStampsFetchNothing) {
  WriteAll(Root() + "same.txt", "unchanged");
  // The published content differs from the disk on purpose: the equal stamp alone must decide that
  // nothing is fetched.
  Publish({{"same", ".txt", DiskFileStamp(Root() + "same.txt"), "x/2024/", "other"}});
  auto updater = MakeUpdater();
  updater->Update(false, &MakeDiskUpdateFile);
  EXPECT_TRUE(Said("1 All Files Are Current."));
  EXPECT_EQ(server_->Log().find("same("), std::string::npos);
  EXPECT_EQ(ReadAll(Root() + "same.txt"), "unchanged");
}

TEST_F(UpdateSite, AListSignedWithAnotherKeyFailsTheRun) {
  Shell("openssl genpkey -algorithm ed25519 -out " + dir_ / "other.pem" + " 2>&1");
  // The updater still holds the fixture's public key, so the list is well formed but its signature
  // does not verify.
  Publish({{"good", ".txt", "7F", "x/2024/bin/", "good file"}}, dir_ / "other.pem");
  auto updater = MakeUpdater();
  EXPECT_THROW(updater->Update(false, &MakeDiskUpdateFile), EUpdateListError);
  // The message must be sent although the exception also reaches the caller.
  EXPECT_TRUE(Said("4 Download cancelled due to an Error."));
  EXPECT_FALSE(fs::exists(Root() + "bin/good.txt"));
  // An unverified list must not be stored beside the programs, just as its files must not be
  // installed.
  EXPECT_FALSE(fs::exists(Root() + "bin/files.xml"));
}

TEST_F(UpdateSite, AMissingListFailsTheRun) {
  auto updater = MakeUpdater();
  // Nothing has been published under this name, so the request for the list itself fails.
  updater->AppType = "Nothing";
  EXPECT_THROW(updater->Update(false, &MakeDiskUpdateFile), EHttpFetchError);
  EXPECT_TRUE(Said("4 Download cancelled due to an Error."));
}

TEST_F(UpdateSite, CancelStopsAfterTheFileInHand) {
  Publish({{"a", ".txt", "7F", "x/2024/bin/", "a"}, {"b", ".txt", "7F", "x/2024/bin/", "b"}});
  auto updater = MakeUpdater();
  int asked = 0;
  // Answers yes to the first three questions and no from the fourth on, which has to fall after
  // the first file is installed and before the second. Asking more or less often in Update shifts
  // that point and the count below. Unlike an error, a cancel returns normally.
  updater->OnContinue = [&](bool& go) { go = ++asked < 4; };
  updater->Update(false, &MakeDiskUpdateFile);
  EXPECT_TRUE(Said("1 Download cancelled at user's request."));
  EXPECT_EQ(updater->InstalledFiles().size(), 1u);
  EXPECT_TRUE(fs::is_empty(Temp()));
}

TEST_F(UpdateSite, SingleFileMode) {
  WriteAll(dir_ / "www/parts/one.txt", "payload");
  WriteAll(dir_ / "www/parts/empty.txt", "");
  auto updater = MakeUpdater();
  // Host and port without a scheme, a form the call must accept as well as the one Url() gives.
  const std::string site = "127.0.0.1:" + std::to_string(server_->Port());
  EXPECT_EQ(updater->DownloadSingleFile(site, "parts/one.txt", dir_ / "out/one.txt"), 7);
  EXPECT_EQ(ReadAll(dir_ / "out/one.txt"), "payload");
  // An empty reply returns 0 and creates no file, whereas "payload" returns its 7 bytes.
  EXPECT_EQ(updater->DownloadSingleFile(server_->Url(), "parts/empty.txt", dir_ / "out/empty.txt"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "out/empty.txt"));
  EXPECT_THROW(updater->DownloadSingleFile(site, "parts/missing.txt", dir_ / "out/m.txt"), EHttpFetchError);
}

TEST(SiteList, TableNumbersMustBeIntegersInRange) {
  const std::string head = "<Filelist><Paths><Path value=\"bin\"/></Paths><URLs><URL value=\"u\"/></URLs>"
                           "<Extensions><Extension value=\".txt\"/><Extension/></Extensions><Files>";
  TRVUpdateFileList list;
  LoadSiteList(head + "<File name=\"a\" version=\"1\" path=\"0\" url=\"0\" ext=\"1\"/></Files></Filelist>", list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).Path, "bin/");
  EXPECT_EQ(list.Items(0).Ext, "???");
  // In turn: an index past the one-entry path table, text in place of a number, a negative index
  // and a missing ext.
  for (const char* bad : {"path=\"1\" url=\"0\" ext=\"0\"", "path=\"x\" url=\"0\" ext=\"0\"",
                          "path=\"0\" url=\"-1\" ext=\"0\"", "path=\"0\" url=\"0\""})
    EXPECT_THROW(LoadSiteList(head + "<File name=\"a\" " + bad + "/></Files></Filelist>", list), EUpdateListError)
        << bad;
  EXPECT_THROW(LoadSiteList("<Filelist><Files>", list), EUpdateListError);
  EXPECT_THROW(ReadSignedSiteList("not a zip", "/nonexistent.pem"), EUpdateListError);
}

}  // namespace
}  // namespace rv
