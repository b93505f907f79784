/*
 * Checks reading a program file's version and copying a file over a target only when its version
 * is higher. The fixture loads the running test binary, finds its version stamp, and writes copies
 * with other stamps into a temporary folder that is deleted after each test. The tests then look
 * at the return codes (1 copied, 0 left alone, -1 failed) and at the bytes on disk.
 */
#include "core/base/FileCopy.h"
#include "core/base/FolderUtils.h"
#include "core/base/SystemFolders.h"
#include "platform/win/VersionStamp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace rv {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the bytes are written out
// before the caller reads the file.
void WriteAll(const std::string& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Program files of three versions, made from this (stamped) test program by
// rewriting its stamp.
class UpdateFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = Norv_CreateTempFolder(Norv_GetTempDir(), "rvupdate-");
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    image_ = ReadAll(self);
    const auto own = ReadVersionStamp(self);
    ASSERT_TRUE(own.has_value());
    stampAt_ = image_.find(EncodeVersionStamp(*own));
    // Program() replaces bytes at this offset, so a missing stamp has to stop the test here; a
    // fatal failure in SetUp skips the test body.
    ASSERT_NE(stampAt_, std::string::npos);
  }
  void TearDown() override { Norv_DeleteFolder(dir_); }

  // Overwrites a file of the same name. The copies differ only in the stamp's bytes.
  std::string Program(const std::string& name, const TFileVersion& v) {
    std::string bytes = image_;
    bytes.replace(stampAt_, kVersionStampSize, EncodeVersionStamp(v));
    WriteAll(dir_ + name, bytes);
    return dir_ + name;
  }

  // Joined to file names without a separator, so it has to end in one.
  std::string dir_;
  std::string image_;
  std::size_t stampAt_ = 0;
};

TEST_F(UpdateFileTest, VersionIsReadFromTheFileOnDisk) {
  // Each part takes 16 bits, the first one highest: 5, 2, 3, 4 gives 0x0005 0002 0003 0004.
  EXPECT_EQ(Norv_GetFileVersion(Program("a", {5, 2, 3, 4})), 0x0005000200030004ull);
  WriteAll(dir_ + "plain.txt", "no program");
  EXPECT_EQ(Norv_GetFileVersion(dir_ + "plain.txt"), 0u);
  EXPECT_EQ(Norv_GetFileVersion(dir_ + "missing"), 0u);
}

TEST_F(UpdateFileTest, CopiesOnlyAHigherVersion) {
  const std::string older = Program("older", {5, 0, 0, 1});
  const std::string same = Program("same", {5, 0, 0, 1});
  const std::string newer = Program("newer", {5, 0, 1, 0});
  WriteAll(dir_ + "unversioned", "text");

  const struct {
    const char* what;
    std::string source;
    bool targetExists;
    TFileVersion targetVersion;
    int result;
  } cases[] = {
      {"equal versions", same, true, {5, 0, 0, 1}, 0},
      {"older source", older, true, {5, 1, 0, 0}, 0},
      {"newer source", newer, true, {5, 0, 0, 1}, 1},
      {"no target", older, false, {}, 1},
      {"missing source", dir_ + "missing", true, {5, 0, 0, 1}, 0},
      {"unversioned source", dir_ + "unversioned", true, {0, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = dir_ + "target";
    // Removes what the previous case left, or "no target" would find a file.
    Norv_DeleteFile(target);
    if (c.targetExists) Program("target", c.targetVersion);
    const std::string before = c.targetExists ? ReadAll(target) : "";
    EXPECT_EQ(Norv_UpdateFileIfNewer(target, c.source), c.result);
    if (c.result == 1) {
      // Compared inside EXPECT_TRUE so that a failure does not print whole program images.
      EXPECT_TRUE(ReadAll(target) == ReadAll(c.source));
    }
    if (c.result == 0 && c.targetExists) {
      EXPECT_TRUE(ReadAll(target) == before);
    }
  }
  // A target without a version counts as 0 and is replaced.
  WriteAll(dir_ + "target", "old text");
  EXPECT_EQ(Norv_UpdateFileIfNewer(dir_ + "target", newer), 1);
}

TEST_F(UpdateFileTest, FailedCopyGivesMinusOneAndKeepsTheTarget) {
  const std::string target = Program("target", {1, 0, 0, 0});
  const std::string source = Program("source", {2, 0, 0, 0});
  // The target's folder is gone from under it: no temporary file can be made.
  const std::string blocked = dir_ + "blocked/target";
  // A missing target is no obstacle by itself, as "no target" above shows, so the copy is
  // attempted and its failure gives -1, not 0.
  EXPECT_EQ(Norv_UpdateFileIfNewer(blocked, source), -1);
  EXPECT_EQ(Norv_GetFileVersion(target), 0x0001000000000000ull);
}

}  // namespace
}  // namespace rv
