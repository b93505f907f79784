/*
 * Checks path texts, wildcard masks, lookups that ignore case, and the resolving of names that
 * must stay inside a folder. The first tests work on strings alone. The others use a fixture that
 * gives each test its own folder on disk, filled through Touch or with links, under two aliases so
 * that the test names show the subject. Expected paths are built from root_, so they hold wherever
 * the folder lies. The lookup tests need a file system that tells upper from lower case.
 */
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"
#include "platform/text/Wildcard.h"

#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <filesystem>
#include <fstream>

namespace rv {
namespace {

namespace fs = std::filesystem;

// A fresh temporary folder per test, removed afterwards.
class TempFolder : public ::testing::Test {
protected:
  // Creates the parent folders first, because an ofstream does not make them. The stream is a
  // temporary, so the file is written and closed when the statement ends.
  void Touch(const std::string& rel) {
    fs::create_directories(fs::path(root_ + "/" + rel).parent_path());
    std::ofstream(root_ + "/" + rel) << "x";
  }
  // Must be declared before root_: members are initialised in declaration order, and root_ is
  // taken from it.
  test::TempFolder folder_{"rvpath"};
  const std::string root_ = folder_.path();
};

TEST(WinPath, SeparatorsAreConvertedAndTrimmed) {
  EXPECT_EQ(FromWindowsPath("Admin\\Settings\\x.rgf"), "Admin/Settings/x.rgf");
  EXPECT_EQ(ToWindowsPath("Admin/Settings/"), "Admin\\Settings\\");
  // A run of trailing separators of either kind counts as one, "/" keeps its only character, and
  // an empty text stays empty instead of turning into the root.
  const struct {
    const char* in;
    const char* without;
    const char* with;
  } cases[] = {
      {"/data", "/data", "/data/"},   {"/data/", "/data", "/data/"},
      {"/data\\//\\", "/data", "/data/"}, {"/", "/", "/"},
      {"", "", ""},                    {"rel", "rel", "rel/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExcludeTrailingSeparators(c.in), c.without) << c.in;
    EXPECT_EQ(IncludeTrailingSeparator(c.in), c.with) << c.in;
  }
  EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
  EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
}

// A model number becomes part of a file name: what Windows refuses and what
// a terminal would act on goes, Windows-1252 letters stay.
TEST(WinPath, FileNamePartsLoseWhatNoFileNameHolds) {
  const struct {
    // std::string rather than const char*, since one row holds a zero byte that would end a C
    // string. Each refused byte becomes one underscore, so the length is kept. ".." comes back
    // unchanged: the result is meant as part of a name, not a whole one.
    std::string in, out;
  } cases[] = {
      {"AB-100", "AB-100"},           {"a/b\\c", "a_b_c"},        {"x:*?\"<>|", "x_______"},
      {"tab\there", "tab_here"},      {std::string("nul\0", 4), "nul_"}, {"del\x7F", "del_"},
      {"\x80\xC4\xFF", "\x80\xC4\xFF"}, {"..", ".."},                {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileNamePart(c.in), c.out) << c.in;
}

// "*.*" and "Data.*" also match names without a dot. The long row of "a" against a mask ending in
// "b" can never match, and a matcher that tried each split between the stars would take far too
// long over it. In a set, "]" in first place is an ordinary character, and a "[" that is never
// closed stands for itself.
TEST(WinPath, WildcardsFollowWindowsRules) {
  const struct {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"Report.TXT", "*.txt", true},   {"report", "*.*", true},     {"report.txt", "*.*", true},
      {"Data", "Data.*", true},        {"Data.bin", "data.*", true}, {"Data", "*.bin", false},
      {"a.b.c", "*.c", true},          {"abc", "a?c", true},         {"ac", "a?c", false},
      {"abc", "*", true},              {"", "*", true},              {"x.rgf", "*.RGF", true},
      {"x.rgfx", "*.rgf", false},      {"Sheets.ini", "*_Sheets.ini", false},
      {"Tom_Sheets.INI", "*_sheets.ini", true}, {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*b", false},
      {"\xE4.txt", "\xC4.txt", false},  // only ASCII letters fold
      // A set matches one character of it, or with "!"/"^" one outside it.
      {"a1.rvx", "[abc]1.rvx", true},      {"B1.rvx", "[abc]1.rvx", true},   {"d1.rvx", "[abc]1.rvx", false},
      {"Q.rvx", "[a-z].rvx", true},        {"7.rvx", "[a-z0-9].rvx", true},  {"_.rvx", "[a-z0-9].rvx", false},
      {"_x.rvx", "[!a-z]*", true},         {"Ax.rvx", "[!a-z]*", false},     {"ax", "[^a-z]*", false},
      {"-", "[a-]", true},                 {"]", "[]a]", true},              {"a", "[!]]", true},
      {"[ab", "[ab", true},                {"a", "[ab", false},              {"", "[a]", false},
      {"report_07.rvx", "*_[0-9][0-9].rvx", true}, {"report_7x.rvx", "*_[0-9][0-9].rvx", false},
      {"KOLV_x", "[k]OLV_*", true},        {"\xE4", "[\xE0-\xEF]", true},    {"\xC4", "[\xE0-\xEF]", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
  // The file system's own search takes "[" as it stands.
  EXPECT_TRUE(MatchesMask("Report [1].rvx", "Report [1].rvx", TMaskSyntax::FileSystem));
  // The same name and mask give opposite answers in the two syntaxes: as a set, "[1]" matches the
  // single character "1".
  EXPECT_FALSE(MatchesMask("Report 1.rvx", "Report [1].rvx", TMaskSyntax::FileSystem));
  EXPECT_TRUE(MatchesMask("Report 1.rvx", "Report [1].rvx"));
}

using FolderLookup = TempFolder;

// The result carries the spelling found on disk, not the one asked for. A missing folder gives
// nothing, just as a missing name does. When a path is resolved, parts that exist are corrected
// and those that do not, such as "New", stay as written.
TEST_F(FolderLookup, FindsNamesIgnoringCase) {
  Touch("Admin/Settings/Value.rgf");
  EXPECT_EQ(FindNameInFolder(root_, "admin"), "Admin");
  EXPECT_EQ(FindNameInFolder(root_ + "/Admin/Settings", "VALUE.RGF"), "Value.rgf");
  EXPECT_EQ(FindNameInFolder(root_, "missing"), std::nullopt);
  EXPECT_EQ(FindNameInFolder(root_ + "/nope", "x"), std::nullopt);
  EXPECT_EQ(ResolvePathIgnoringCase(root_, "ADMIN/settings/value.RGF"), root_ + "/Admin/Settings/Value.rgf");
  EXPECT_EQ(ResolvePathIgnoringCase(root_, "admin/New/value.rgf"), root_ + "/Admin/New/value.rgf");
}

// "b.txt" equals neither file exactly, so byte order decides: "B" is 0x42 and "b" is 0x62, which
// puts "B.txt" first.
TEST_F(FolderLookup, ExactSpellingWinsThenTheFirstInByteOrder) {
  Touch("b.TXT");
  Touch("B.txt");
  EXPECT_EQ(FindNameInFolder(root_, "b.TXT"), "b.TXT");
  EXPECT_EQ(FindNameInFolder(root_, "b.txt"), "B.txt");
}

using PathGuard = TempFolder;

TEST_F(PathGuard, ResolvesNamesInsideTheFolder) {
  Touch("Sub/File.txt");
  // The file need not exist, so a name can be resolved before the file is created.
  EXPECT_EQ(ResolveInside(root_, "a.txt"), root_ + "/a.txt");
  EXPECT_EQ(ResolveInside(root_, "Sub\\File.txt"), root_ + "/Sub/File.txt");
  EXPECT_EQ(ResolveInside(root_, "./Sub//new/"), root_ + "/Sub/new");
  EXPECT_EQ(ResolveInside(root_ + "/", "sub\\FILE.TXT", TNameCase::IgnoreCase), root_ + "/Sub/File.txt");
  EXPECT_EQ(ResolveInside(root_, "ab:c"), root_ + "/ab:c");  // a colon later on is an ordinary byte
}

// A ".." part is refused even where the path would end up inside, as in "Sub/../File". Names that
// mean the folder itself are refused as well, and so is a single letter before a colon, unlike
// "ab:c" above.
TEST_F(PathGuard, RefusesEveryWayOut) {
  Touch("Sub/File.txt");
  const std::string refused[] = {
      "",           ".",          "./",          "..",         "../x",     "Sub/../../x",
      "Sub/../File", "..\\x",     "/etc/passwd", "\\etc\\x",   "\\\\host\\share\\x",
      "C:\\Windows", "c:x",       std::string("a\0b", 3),
  };
  for (const auto& name : refused) EXPECT_THROW(ResolveInside(root_, name), EPathRefused) << name;
  // The folder has to exist, or even a plain name is refused.
  EXPECT_THROW(ResolveInside(root_ + "/missing", "x"), EPathRefused);
}

TEST_F(PathGuard, RefusesLinksThatPointOut) {
  // Lies beside root_ and begins with the same text, so comparing the paths as mere prefixes would
  // wrongly take it for a place inside.
  const std::string outside = root_ + "-outside";
  fs::create_directories(outside);
  fs::create_directories(root_ + "/in");
  fs::create_directory_symlink(outside, root_ + "/in/escape");
  fs::create_directory_symlink(root_ + "/in", root_ + "/inner");
  // The target does not exist, yet creating a file through this link would put it outside, so the
  // link itself has to be refused.
  fs::create_symlink(outside + "/not-yet", root_ + "/dangling");
  EXPECT_THROW(ResolveInside(root_, "in/escape"), EPathRefused);
  EXPECT_THROW(ResolveInside(root_, "in/escape/new.txt"), EPathRefused);
  EXPECT_THROW(ResolveInside(root_, "IN/ESCAPE/x", TNameCase::IgnoreCase), EPathRefused);
  EXPECT_THROW(ResolveInside(root_, "dangling"), EPathRefused);
  EXPECT_EQ(ResolveInside(root_, "inner/x"), root_ + "/inner/x");  // a link that stays inside is fine
  // This folder is not under root_, so the test removes it itself.
  fs::remove_all(outside);
}

TEST_F(PathGuard, WorksThroughALinkedFolderItself) {
  // The folder may itself be reached through a link (a root folder on
  // another disk); only leaving it is refused.
  fs::create_directories(root_ + "/real");
  fs::create_directory_symlink(root_ + "/real", root_ + "/alias");
  // The answer keeps the alias as the caller spelled it and does not replace it by the real
  // folder.
  EXPECT_EQ(ResolveInside(root_ + "/alias", "x"), root_ + "/alias/x");
}

}  // namespace
}  // namespace rv
