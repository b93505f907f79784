/*
 * Checks the import order, file moves, stamped names and database name rules against real files.
 * Each test that needs a disk makes its own temporary folder and fills it through WriteAll, so the
 * tests share no state. Results are compared as bare names or as file contents, which shows what a
 * move left behind on both sides.
 */
#include "plugins/xmlfeed/files/FeedFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// Drops the folder part, since the temporary folder's path differs from run to run.
std::vector<std::string> Names(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  for (const auto& p : paths) names.push_back(fs::path(p).filename().string());
  return names;
}

TEST(FeedFilesTest, OrderFileFirstThenTheRestInReverseListing) {
  test::TempFolder dir{"rv_feed_"};
  const std::string folder = dir.path() + "/";
  for (const char* name : {"A.xml", "B.xml", "C.xml", "D.XML", "addresses.XML", "notes.txt"}) WriteAll(folder + name, "x");
  fs::create_directories(folder + "sub");
  WriteAll(folder + "sub/E.xml", "x");
  // Only the first two lines survive: "b.XML" finds B.xml despite its case, and A.xml follows. The
  // others name a missing file, leave the folder, are not XML, or name the excluded address file.
  WriteAll(folder + "XMLOrder.txt", "b.XML\r\nA.xml\nmissing.xml\n../A.xml\nsub/E.xml\nnotes.txt\naddresses.xml\n\n");
  EXPECT_EQ(Names(FeedImportList(folder)), (std::vector<std::string>{"B.xml", "A.xml", "D.XML", "C.xml"}));
  EXPECT_EQ(FeedImportList(folder).front(), folder + "B.xml");

  fs::remove(folder + "XMLOrder.txt");
  // With no order file the whole listing comes reversed: A, B, C, D gives D, C, B, A.
  EXPECT_EQ(Names(FeedImportList(folder)), (std::vector<std::string>{"D.XML", "C.xml", "B.xml", "A.xml"}));
  test::TempFolder empty{"rv_feed_empty_"};
  EXPECT_TRUE(FeedImportList(empty.path() + "/").empty());
}

TEST(FeedFilesTest, MoveReplacesInOneStepAndAFailedMoveKeepsBoth) {
  test::TempFolder dir{"rv_move_"};
  const std::string a = dir / "a.xml", b = dir / "b.xml";
  try {
    Norv_MoveFile(a, b, true);
    FAIL() << "a missing source must raise";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Norv_MoveFile: " + a + " does not exist.");
  }
  WriteAll(a, "new");
  WriteAll(b, "old");
  EXPECT_FALSE(Norv_MoveFile(a, b, false));
  EXPECT_EQ(ReadAll(b), "old");
  EXPECT_TRUE(fs::exists(a));
  ::chmod(b.c_str(), 0444);
  // The target is read-only by now. A rename needs write permission on the folder, not on the file
  // it replaces, so the move still succeeds.
  EXPECT_TRUE(Norv_MoveFile(a, b, true));
  EXPECT_EQ(ReadAll(b), "new");
  EXPECT_FALSE(fs::exists(a));

  // A target the rename cannot replace (a folder with a file in it): both stay.
  WriteAll(a, "again");
  fs::create_directories(dir / "busy");
  WriteAll(dir / "busy/keep", "kept");
  EXPECT_FALSE(Norv_MoveFile(a, dir / "busy", true));
  EXPECT_EQ(ReadAll(a), "again");
  EXPECT_EQ(ReadAll(dir / "busy/keep"), "kept");
}

TEST(FeedFilesTest, WorkingAndArchivedNamesCarryTheStamp) {
  const std::string working = FeedWorkingName("/r/Admin/XmlFeed/Feed.xml", "2026_01_02_03_04_05");
  EXPECT_EQ(working, "/r/Admin/XmlFeed/Working/Feed_2026_01_02_03_04_05.xml");
  // The working name already ends in the stamp and archiving adds one more, hence the stamp
  // appears twice.
  EXPECT_EQ(FeedArchivedName(working, "2026_01_02_03_04_05", ".zip"),
            "/r/Admin/XmlFeed/Imported/Feed_2026_01_02_03_04_05_2026_01_02_03_04_05.zip");
  EXPECT_EQ(FeedCompanionName(working), "/r/Admin/XmlFeed/Working/Feed_2026_01_02_03_04_05.old");
}

TEST(FeedFilesTest, DatabaseNamesAsUsersTypeThem) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {{"Alpha", true}, {"Spring (2026)_a b", true},
               {"", false}, {"a.b", false}, {"../x", false}, {"x/y", false}, {"Name;DROP", false}};
  for (const Case& c : cases) EXPECT_EQ(IsValidDatabaseName(c.name), c.valid) << c.name;
  // The two sides of the length limit: 31 characters fail, 30 pass.
  EXPECT_FALSE(IsValidDatabaseName(std::string(31, 'x')));
  EXPECT_TRUE(IsValidDatabaseName(std::string(30, 'x')));
}

}  // namespace
}  // namespace rv
