/*
 * Packs small files from a temporary folder with ZipFileList and ZipFiles and has an independent
 * reader, Python's zipfile, judge the archives. WriteAll makes the inputs; Listing runs the
 * reader, which exits with a nonzero code when a checksum or the caller's check fails. The tests
 * need an interpreter at /usr/bin/python3.
 */
#include "core/codec/ZipFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/stream/Stream.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

void WriteAll(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// The entries as Python's zipfile reads them: "name size year" per line.
test::TCommandResult Listing(const std::string& zip, const std::string& check = "True") {
  // The check lands inside a double-quoted shell argument, so it may hold single quotes but no
  // double quotes. Joining stderr to the output puts Python's traceback into the failure message.
  return test::RunCommand("/usr/bin/python3 -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
                          "assert z.testzip() is None; "
                          "[print(i.filename, i.file_size, i.date_time[0]) for i in z.infolist()]; assert " +
                          check + "\" " + test::ShellQuote(zip) + " 2>&1");
}

TEST(ZipFiles, ListsHoldBareNamesWithTheFilesTimes) {
  test::TempFolder dir{"rv_zip_"};
  fs::create_directories(dir / "Working");
  const std::string xml = dir / "Working/f.xml", old = dir / "Working/f.old";
  WriteAll(xml, std::string(5000, 'p'));
  WriteAll(old, "previous");
  // 2020-06-15 12:00:00 UTC
  const utimbuf when{1592222400, 1592222400};
  ::utime(xml.c_str(), &when);
  const std::string zip = dir / "f.zip";
  // absent.old is never created: a listed file that does not exist must be skipped without an
  // error.
  ZipFileList({xml, old, dir / "Working/absent.old"}, zip);
  const test::TCommandResult listing = Listing(zip, "z.read('f.xml')==b'p'*5000");
  ASSERT_EQ(listing.exitCode, 0) << listing.output;
  // A stamp in mid-June gives the year 2020 in every time zone.
  EXPECT_EQ(listing.output.substr(0, listing.output.find('\n')), "f.xml 5000 2020");
  EXPECT_NE(listing.output.find("f.old 8 "), std::string::npos) << listing.output;
  EXPECT_EQ(listing.output.find("absent"), std::string::npos);

  EXPECT_THROW(ZipFileList({xml}, dir / "no/such/folder/x.zip"), std::runtime_error);
}

TEST(ZipFiles, MasksPickTheFilesAndAnArchiveOfSecretsIsTheOwners) {
  test::TempFolder dir{"rv_zip_"};
  fs::create_directories(dir / "new");
  WriteAll(dir / "new/b.txt", "bee");
  WriteAll(dir / "new/c.log", "no");
  const std::string zip = dir / "all.zip";
  ZipFiles(dir / "new/*.txt", zip);
  test::TCommandResult listing = Listing(zip, "sorted(z.namelist())==['b.txt'] and z.read('b.txt')==b'bee'");
  EXPECT_EQ(listing.exitCode, 0) << listing.output;
  // A mask that matches nothing still gives a valid, empty archive.
  ZipFiles(dir / "new/*.none", zip);
  // The path still held the archive with b.txt, so an empty listing also proves that the old
  // archive was replaced.
  listing = Listing(zip, "z.namelist()==[]");
  EXPECT_EQ(listing.exitCode, 0) << listing.output;

  const std::string secret = dir / "secret.zip";
  ZipFileList({dir / "new/b.txt"}, secret, 0600);
  struct stat st {};
  ASSERT_EQ(::stat(secret.c_str(), &st), 0);
  // The mask drops the file-type bits of st_mode and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace rv
