/*
 * Checks reading and setting a file's modification time as a 64-bit count of 100 ns ticks, and
 * converting such counts to day numbers and differences. Reading clears the low 32 bits while
 * setting keeps them, so tests that need the exact time ask stat instead. The file tests work on a
 * small file made afresh in a temporary folder.
 */
#include "core/base/FileTime.h"
#include "core/base/NorvError.h"

#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace rv {
namespace {

namespace fs = std::filesystem;

class FileTimeTest : public ::testing::Test {
protected:
  void SetUp() override { std::ofstream(file_) << "x"; }
  test::TempFolder folder_{"rvft-"};
  // Members initialise in declaration order, so folder_ must stay above dir_, and dir_ above
  // file_.
  const fs::path dir_ = folder_.path();
  const std::string file_ = (dir_ / "f.txt").string();
};

TEST_F(FileTimeTest, WireFileTimeIsTheModificationTimeWithTheLowWordCleared) {
  struct stat st {};
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  const std::uint64_t full = 116444736000000000ull +
                             static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 10000000ull +
                             static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 100;
  const TFileTime t = Norv_GetFileTime(file_);
  EXPECT_EQ(t.dwLowDateTime, 0u);
  EXPECT_EQ(t.dwHighDateTime, static_cast<std::uint32_t>(full >> 32));
}

TEST_F(FileTimeTest, WritesWithinOneCoarseStepCompareEqual) {
  // Two writes a few seconds apart inside one 429.5-second step.
  const std::uint64_t step = 1ull << 32;
  // Dividing and multiplying back rounds down to a multiple of 2^32 ticks, so base has a zero low
  // word and adding 1 or 5 seconds leaves the high word alone.
  const std::uint64_t base = (133000000000000000ull / step) * step;
  ASSERT_TRUE(Norv_SetFileTime(file_, TFileTime::FromValue(base + 10000000)));
  const TFileTime first = Norv_GetFileTime(file_);
  ASSERT_TRUE(Norv_SetFileTime(file_, TFileTime::FromValue(base + 50000000)));
  EXPECT_EQ(Norv_GetFileTime(file_), first);
  ASSERT_TRUE(Norv_SetFileTime(file_, TFileTime::FromValue(base + step + 10000000)));
  EXPECT_NE(Norv_GetFileTime(file_), first);
  EXPECT_EQ(Norv_GetFileTime(file_).Value(), base + step);
}

TEST_F(FileTimeTest, SetFileTimeSetsTheExactTimeAndReportsFailure) {
  // The low word is not zero here, so Norv_GetFileTime could not show whether the exact time was
  // stored.
  const std::uint64_t when = 133000000012345670ull;
  ASSERT_TRUE(Norv_SetFileTime(file_, TFileTime::FromValue(when)));
  struct stat st {};
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  EXPECT_EQ(UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec).Value(), when);
  EXPECT_FALSE(Norv_SetFileTime((dir_ / "missing").string(), TFileTime::FromValue(when)));
}

TEST_F(FileTimeTest, MissingFileRaisesWithItsName) {
  const std::string missing = (dir_ / "missing").string();
  try {
    Norv_GetFileTime(missing);
    FAIL() << "no exception";
  } catch (const ENorvError& e) {
    EXPECT_EQ(std::string(e.what()), "Norv_GetFileTime: File does not exist\r\n" + missing);
  }
}

TEST(FileTimeConversion, DateTimesAndDifferences) {
  // 30 December 1899 00:00 is day 0; 1 January 1970 is day 25569.
  const std::uint64_t epoch1899 = 109205ull * 864000000000ull;
  EXPECT_DOUBLE_EQ(Norv_FileTimeToDateTime(TFileTime::FromValue(epoch1899)), 0.0);
  EXPECT_DOUBLE_EQ(Norv_FileTimeToDateTime(TFileTime::FromValue(kFileTimeUnixEpoch)), 25569.0);
  EXPECT_DOUBLE_EQ(Norv_FileTimeToDateTime(TFileTime::FromValue(epoch1899 + 432000000000ull)), 0.5);

  // One second apart, the earlier time having the larger low word.
  const TFileTime early{0xFFFFFFF0u, 7};
  // Adding 10,000,000 ticks to a low word 16 short of 2^32 carries: the high word goes from 7 to 8
  // and the low word becomes 9,999,984. Subtracting the words without a borrow would give a wrong
  // difference.
  const TFileTime late = TFileTime::FromValue(early.Value() + 10000000);
  ASSERT_GT(early.dwLowDateTime, late.dwLowDateTime);
  EXPECT_EQ(Norv_FileTimeDiff(late, early), 10000000);
  EXPECT_EQ(Norv_FileTimeDiff(early, late), -10000000);
}

}  // namespace
}  // namespace rv
