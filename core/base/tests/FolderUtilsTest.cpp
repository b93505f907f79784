/*
 * Checks the file, folder and path helpers against a real directory tree on disk. Apart from the
 * pure text cases, each test runs in a fixture that makes a fresh temporary folder, builds its
 * files below it, calls a helper and then looks at the disk with std::filesystem, so the outcome
 * is judged by independent code. The fixture itself starts with two of the tested functions, so a
 * fault in creating temporary folders fails its tests as well. Links, chmod and /proc/self/mem tie
 * the tests to Linux.
 */
#include "core/base/FileCopy.h"
#include "core/base/FolderUtils.h"
#include "core/base/NorvError.h"
#include "core/base/PathText.h"
#include "core/base/SystemFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace rv {
namespace {

namespace fs = std::filesystem;

// Binary mode and stream buffer iterators give the bytes unchanged, white space and line ends
// included, which the CRLF test needs. A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FolderTest : public ::testing::Test {
protected:
  void SetUp() override { root_ = Norv_CreateTempFolder(Norv_GetTempDir(), "rvfolders-"); }
  void TearDown() override {
    // Both calls below take an error code, so a failing clean-up does not throw out of TearDown.
    // The permissions call changes root_ itself and nothing beneath it.
    std::error_code ec;
    fs::permissions(root_, fs::perms::all, ec);
    // The standard library does the removal, not Norv_DeleteFolder, so a folder that a test has
    // protected goes too.
    fs::remove_all(root_, ec);
  }
  std::string Path(const std::string& rel) const { return root_ + rel; }
  void Make(const std::string& rel, const std::string& content = "x") {
    // An ofstream does not create folders, so missing parents come first.
    fs::create_directories(fs::path(Path(rel)).parent_path());
    // The temporary stream closes at the end of this statement, so the content is written before
    // the helper under test runs. An existing file is truncated.
    std::ofstream(Path(rel), std::ios::binary) << content;
  }
  // symlink_status looks at the link and not at its target, so a dangling link still exists here.
  // The link tests need this to see whether the link itself was removed.
  bool Exists(const std::string& rel) const { return fs::exists(fs::symlink_status(Path(rel))); }

  std::string root_;  // ends in '/'
};

TEST(PathText, TrailingCharactersAndExtensions) {
  EXPECT_EQ(Norv_AddTrailingChar("/data", '/'), "/data/");
  EXPECT_EQ(Norv_AddTrailingChar(" /data/ ", '/'), "/data/");
  EXPECT_EQ(Norv_AddTrailingChar("C:\\Data", '\\'), "C:\\Data\\");
  // Blank text stays empty. Turned into "/", a missing path would name the file system root.
  EXPECT_EQ(Norv_AddTrailingChar("", '/'), "");
  EXPECT_EQ(Norv_AddTrailingChar("   ", '/'), "");
  EXPECT_EQ(Norv_StripTrailingSlashes("C:\\Data\\/\\"), "C:\\Data");
  EXPECT_EQ(Norv_StripTrailingSlashes(" /data// "), "/data");
  // Only the last extension goes, and a dot in a folder name does not count as one.
  EXPECT_EQ(Norv_RemoveFileExt("/a.b/file.tar.gz"), "/a.b/file.tar");
  EXPECT_EQ(Norv_RemoveFileExt("/a.b/file"), "/a.b/file");
  EXPECT_EQ(Norv_RemoveFileExt("Sheet.rvf"), "Sheet");
}

TEST_F(FolderTest, FindFilesFollowsWindowsMaskRules) {
  Make("a.txt");
  Make("B.TXT");
  Make("noext");
  Make("c.txt.bak");
  Make("sub/d.txt");
  Make("sub/deeper/e.TxT");
  Make("zz/f.txt");
  fs::create_directory(Path("empty.txt"));  // a folder matching the mask is no file

  // Matching ignores case, and "*.*" also takes "noext", which has no dot. The lists are compared
  // in order: a.txt comes before B.TXT, which plain byte order would reverse, and a folder's own
  // files come before those of its subfolders.
  const struct {
    std::string mask;
    int flags;
    std::vector<std::string> expected;
  } cases[] = {
      {"*.txt", 0, {"a.txt", "B.TXT"}},
      {"*.*", 0, {"a.txt", "B.TXT", "c.txt.bak", "noext"}},
      {"?.TXT", 0, {"a.txt", "B.TXT"}},
      {"noext.*", 0, {"noext"}},
      {"*.txt", ffRecursive, {"a.txt", "B.TXT", "d.txt", "e.TxT", "f.txt"}},
      {"*.txt", ffRecursive | ffFullPaths,
       {root_ + "a.txt", root_ + "B.TXT", root_ + "sub/d.txt", root_ + "sub/deeper/e.TxT",
        root_ + "zz/f.txt"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> found;
    Norv_FindFiles(root_ + c.mask, found, c.flags);
    EXPECT_EQ(found, c.expected) << c.mask << " flags " << c.flags;
  }
}

TEST_F(FolderTest, SubFoldersAreListedDepthFirst) {
  Make("b/x/file");
  Make("a/file");
  fs::create_directories(Path("b/y"));
  std::vector<std::string> list;
  Norv_ListSubFolders(root_, list, true, true);
  // Listed folders carry no trailing slash while root_ has one, so the expected names are built on
  // the stripped form. "b" is made before "a" above, so the expected order is by name and not by
  // creation.
  const std::string self = Norv_StripTrailingSlashes(root_);
  EXPECT_EQ(list, (std::vector<std::string>{self, self + "/a", self + "/b", self + "/b/x", self + "/b/y"}));
  list.clear();
  Norv_ListSubFolders(root_, list, false, false);
  EXPECT_EQ(list, (std::vector<std::string>{self + "/a", self + "/b"}));
}

TEST_F(FolderTest, DeleteFileRemovesReadOnlyFilesAndIgnoresMissingOnes) {
  Make("ro.txt");
  ::chmod(Path("ro.txt").c_str(), 0444);
  EXPECT_TRUE(Norv_DeleteFile(Path("ro.txt")));
  EXPECT_FALSE(Exists("ro.txt"));
  // A file that is already gone counts as deleted, so callers need no existence check first.
  EXPECT_TRUE(Norv_DeleteFile(Path("missing.txt")));
  Make("one.log");
  Make("two.LOG");
  Make("keep.txt");
  EXPECT_TRUE(Norv_DeleteFiles(root_ + "*.log"));
  EXPECT_FALSE(Exists("one.log"));
  EXPECT_FALSE(Exists("two.LOG"));
  EXPECT_TRUE(Exists("keep.txt"));
}

TEST_F(FolderTest, ClearFolderModes) {
  const std::vector<std::string> layout = {"top.txt", "sub/inner.txt", "sub/deep/leaf.txt"};
  // cmFilesOnly removes files at every level and leaves the empty folders, while cmSubFoldersOnly
  // removes "sub" with all it holds and keeps the files at the top.
  const struct {
    TClearMode mode;
    std::vector<std::string> left;  // what remains, besides the folder itself
  } cases[] = {
      {TClearMode::cmEverything, {}},
      {TClearMode::cmFilesOnly, {"sub", "sub/deep"}},
      {TClearMode::cmSubFoldersOnly, {"top.txt"}},
  };
  for (const auto& c : cases) {
    const std::string folder = Path("clear/");
    // The whole layout is built again for each mode, because the mode before it removed a
    // different part.
    for (const auto& f : layout) Make("clear/" + f);
    EXPECT_TRUE(Norv_ClearFolder(folder, c.mode));
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      left.push_back(fs::relative(e.path(), folder).string());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left) << static_cast<int>(c.mode);
    EXPECT_TRUE(fs::is_directory(folder));
    fs::remove_all(folder);
  }
}

TEST_F(FolderTest, DeletionNeverFollowsSymbolicLinks) {
  Make("outside/precious.txt");
  Make("victim/own.txt");
  fs::create_directory_symlink(Path("outside"), Path("victim/link-to-folder"));
  fs::create_symlink(Path("outside/precious.txt"), Path("victim/link-to-file"));

  EXPECT_TRUE(Norv_ClearFolder(Path("victim"), TClearMode::cmFilesOnly));
  EXPECT_TRUE(Exists("outside/precious.txt"));
  EXPECT_TRUE(Exists("victim/link-to-folder"));  // a link to a folder is no file

  EXPECT_TRUE(Norv_DeleteFolder(Path("victim/")));
  EXPECT_FALSE(Exists("victim"));
  EXPECT_TRUE(Exists("outside/precious.txt"));

  // The folder named is itself a link: only the link goes.
  fs::create_directory_symlink(Path("outside"), Path("alias"));
  // Clearing through a link is refused, since the files belong to the folder it points to.
  // Deleting the same name succeeds and takes away just the link.
  EXPECT_FALSE(Norv_ClearFolder(Path("alias"), TClearMode::cmEverything));
  EXPECT_TRUE(Norv_DeleteFolder(Path("alias")));
  EXPECT_FALSE(Exists("alias"));
  EXPECT_TRUE(Exists("outside/precious.txt"));
}

TEST_F(FolderTest, RefusesTheEmptyPathTheFileSystemRootAndProtectedFolders) {
  // "/." and "/.." contain more than slashes yet still name the root, so comparing the text alone
  // would not catch them.
  for (const char* refused : {"", "  ", "/", "//", "/.", "/.."}) {
    EXPECT_FALSE(Norv_DeleteFolder(refused)) << refused;
    EXPECT_FALSE(Norv_ClearFolder(refused, TClearMode::cmEverything)) << refused;
  }
  Make("system-root/Admin/Settings/value.rgf");
  // Protected with one trailing slash, then asked for with none, with two and by way of
  // "Admin/..": all of these spellings must be recognised as the same folder.
  Norv_ProtectFolder(Path("system-root/"));
  EXPECT_FALSE(Norv_ClearFolder(Path("system-root"), TClearMode::cmEverything));
  EXPECT_FALSE(Norv_DeleteFolder(Path("system-root//")));
  EXPECT_FALSE(Norv_DeleteFolder(Path("system-root/Admin/..")));
  EXPECT_TRUE(Exists("system-root/Admin/Settings/value.rgf"));
  // Folders below it are ordinary.
  EXPECT_TRUE(Norv_DeleteFolder(Path("system-root/Admin")));
  EXPECT_FALSE(Exists("system-root/Admin"));
  EXPECT_TRUE(Norv_DeleteFolder(Path("no-such-folder")));
}

TEST_F(FolderTest, DeleteFolderRemovesReadOnlyContent) {
  Make("ro/sub/file.txt");
  ::chmod(Path("ro/sub/file.txt").c_str(), 0444);
  ::chmod(Path("ro/sub").c_str(), 0555);
  // In a folder with mode 0555 an ordinary user cannot remove entries, so the deletion has to make
  // "ro/sub" writable before it can take the file out.
  EXPECT_TRUE(Norv_DeleteFolder(Path("ro")));
  EXPECT_FALSE(Exists("ro"));
}

TEST_F(FolderTest, ForceFolderMakesEveryParent) {
  EXPECT_TRUE(Norv_ForceFolder(Path("a/b/c/")));
  EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
  EXPECT_TRUE(Norv_ForceFolder(Path("a/b/c")));
  EXPECT_FALSE(Norv_ForceFolder("  "));
  Make("file");
  // "file" is a regular file, so no folder can be made below it, and the call reports this by
  // returning false.
  EXPECT_FALSE(Norv_ForceFolder(Path("file/sub")));
}

TEST_F(FolderTest, FilesSizeSumsMatchesAndRecursesUnlessStartIsNegative) {
  // The sizes are chosen so that each sum shows which files were counted: 1100 is a.dat with
  // sub.dat/c.dat, and 6110 is all four.
  Make("a.dat", std::string(100, 'a'));
  Make("b.txt", std::string(10, 'b'));
  Make("sub.dat/c.dat", std::string(1000, 'c'));  // searched: the folder matches the mask
  Make("other/d.dat", std::string(5000, 'd'));    // not searched: "other" does not match
  EXPECT_EQ(Norv_GetFilesSize(root_ + "*.dat", 0), 1100);
  EXPECT_EQ(Norv_GetFilesSize(root_ + "*.dat", 7), 1107);
  // A negative start switches recursion off and is not itself added: the result is 100, not 99.
  EXPECT_EQ(Norv_GetFilesSize(root_ + "*.dat", -1), 100);
  EXPECT_EQ(Norv_GetFilesSize(root_ + "*.*", 0), 6110);
}

TEST_F(FolderTest, CopyWithoutOverwriteLeavesTheTargetUnchanged) {
  Make("source.txt", "new");
  Make("target.txt", "old");
  EXPECT_FALSE(Norv_CopyFile(Path("source.txt"), Path("target.txt"), false));
  EXPECT_EQ(ReadAll(Path("target.txt")), "old");
  EXPECT_TRUE(Norv_CopyFile(Path("source.txt"), Path("target.txt"), true));
  EXPECT_EQ(ReadAll(Path("target.txt")), "new");
  EXPECT_TRUE(Norv_CopyFile(Path("source.txt"), Path("fresh.txt"), false));
  EXPECT_EQ(ReadAll(Path("fresh.txt")), "new");
}

TEST_F(FolderTest, CopyKeepsTheLastWriteTimeAndPermissions) {
  Make("source.sh", "#!/bin/sh\n");
  ::chmod(Path("source.sh").c_str(), 0750);
  // Two days back, so a copy stamped with the current time cannot pass by chance.
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(Path("source.sh"), when);
  ASSERT_TRUE(Norv_CopyFile(Path("source.sh"), Path("copy.sh"), false));
  EXPECT_EQ(fs::last_write_time(Path("copy.sh")), when);
  struct stat st {};
  ASSERT_EQ(::stat(Path("copy.sh").c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and keeps the permission bits with set-user-ID,
  // set-group-ID and sticky.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST_F(FolderTest, FailedCopyKeepsTheOldTargetAndLeavesNoTemporaryFile) {
  Make("target.txt", "old");
  // Reading this file fails (there is nothing mapped at offset 0).
  EXPECT_FALSE(Norv_CopyFile("/proc/self/mem", Path("target.txt"), true));
  EXPECT_EQ(ReadAll(Path("target.txt")), "old");
  std::vector<std::string> left;
  // The mask "*" also finds a leftover with no extension, so a temporary file abandoned beside the
  // target would show up here.
  Norv_FindFiles(root_ + "*", left, 0);
  EXPECT_EQ(left, std::vector<std::string>{"target.txt"});
  // A folder as source copies nothing either.
  EXPECT_FALSE(Norv_CopyFile(root_, Path("target.txt"), true));
  EXPECT_EQ(ReadAll(Path("target.txt")), "old");
}

TEST_F(FolderTest, CopyOfAMissingSourceRaises) {
  // A missing source raises, unlike an unreadable one, which returns false. The exception is
  // caught by hand because its text is checked too.
  try {
    Norv_CopyFile(Path("missing"), Path("target"), true);
    FAIL() << "no exception";
  } catch (const ENorvError& e) {
    EXPECT_EQ(std::string(e.what()), "Norv_CopyFile: " + Path("missing") + " does not exist.");
  }
}

TEST_F(FolderTest, TemporaryNamesAreUnique) {
  std::string a, b;
  // The result is an open descriptor that the caller must close, and the path comes back through
  // the pointer.
  const int fa = Norv_CreateTempFile(root_, "t", &a);
  const int fb = Norv_CreateTempFile(root_, "t", &b);
  EXPECT_NE(a, b);
  ::close(fa);
  ::close(fb);
  const std::string d = Norv_CreateTempFolder(root_, "d");
  EXPECT_TRUE(fs::is_directory(d));
  EXPECT_EQ(d.back(), '/');
  // The parent must already exist: it is not created on the way.
  EXPECT_THROW(Norv_CreateTempFolder(Path("no/such/"), "d"), ENorvError);
  EXPECT_EQ(Norv_GetTempDir().back(), '/');
}

TEST_F(FolderTest, SavedLinesEndInCrLfAndMakeTheirFolder) {
  const std::string lines = Path("new/sub/out.txt");
  SaveStringsToFile({"one", "two"}, lines);
  // The last line gets its CRLF too, so the file ends in a line break.
  EXPECT_EQ(ReadAll(lines), "one\r\ntwo\r\n");
}

}  // namespace
}  // namespace rv
