/*
 * Exercises atomic replacement against real files in a temporary folder, with what is left on disk
 * as the evidence. The tests look at three moments: the clean-up of older temporaries during a
 * replacement, the end of a writer that did not commit, and a commit that must not replace.
 * Directory counts taken after the writer's scope has closed show that its temporary went with it.
 */
#include "platform/stream/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// A leftover temporary file, aged by hand.
std::string Leftover(const test::TempFolder& dir, const std::string& name, std::time_t ageSeconds) {
  const std::string path = dir / name;
  WriteFileAtomic(path, "half-written");
  // utimensat takes the access time first and the modification time second; an age of 3600 puts
  // both an hour back, 0 leaves them at the present.
  const timespec times[2] = {{std::time(nullptr) - ageSeconds, 0}, {std::time(nullptr) - ageSeconds, 0}};
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  return path;
}

TEST(AtomicFile, ReplacingATargetRemovesOnlyItsOwnStaleTemporaries) {
  test::TempFolder dir;
  const std::string target = dir / "sheet.xml";
  const std::string stale = Leftover(dir, ".sheet.xml.Ab12Cd", 3600);
  const std::string fresh = Leftover(dir, ".sheet.xml.Zz99Yy", 0);         // a writer that just began
  const std::string other = Leftover(dir, ".other.xml.Ab12Cd", 3600);      // another target's
  const std::string unlike = Leftover(dir, ".sheet.xml.bak", 3600);        // not mkstemp's pattern
  const std::string held = Leftover(dir, ".sheet.xml.Held00", 3600);       // a live writer's
  const int heldFd = ::open(held.c_str(), O_RDONLY);
  // An flock lock belongs to the open file description, so it conflicts with a lock tried through
  // another open of the file, even in this process. heldFd must therefore stay open until the
  // replacement below is done.
  ASSERT_EQ(::flock(heldFd, LOCK_EX), 0);

  WriteFileAtomic(target, "new");
  ::close(heldFd);
  EXPECT_EQ(ReadWholeFile(target), "new");
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(unlike));
  EXPECT_TRUE(fs::exists(held)) << "a locked temporary belongs to a live writer";
}

TEST(AtomicFile, AnUncommittedFileLeavesTheTargetAndNothingElse) {
  test::TempFolder dir;
  const std::string target = dir / "a.dat";
  WriteFileAtomic(target, "old");
  {
    TAtomicFile file(target);
    file.Stream().WriteBytes("never committed");
    EXPECT_TRUE(fs::exists(file.TempName()));
  }
  EXPECT_EQ(ReadWholeFile(target), "old");
  // The count of 1 is the target itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, CommitNewNeverReplacesAnExistingTarget) {
  test::TempFolder dir;
  const std::string target = dir / "b.dat";
  {
    TAtomicFile file(target);
    file.Stream().WriteBytes("first");
    EXPECT_TRUE(file.CommitNew());
  }
  {
    TAtomicFile file(target);
    file.Stream().WriteBytes("second");
    EXPECT_FALSE(file.CommitNew());
  }
  EXPECT_EQ(ReadWholeFile(target), "first");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, AnExplicitModeHoldsForNewAndReplacedFiles) {
  test::TempFolder dir;
  const std::string target = dir / "secret";
  WriteFileAtomic(target, "x");
  // The target gets 0664 first, so that 0600 at the end can come from the explicit mode and not
  // from the replaced file's bits.
  ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
  WriteFileAtomic(target, "pw", 0600);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace rv
