/*
 * Checks the version stamp that a program carries in an ELF section: its encoding, its order as
 * one integer, and reading it from a file by path or through a folder handle. The test program
 * serves as its own sample, since it has a stamp both on disk and in memory. Damaged inputs are
 * made from copies of its image and must yield no value.
 */
#include "platform/win/ElfSections.h"
#include "platform/win/VersionStamp.h"

#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

// The linker's start of this program's own stamp section, as loaded.
extern "C" const unsigned char __start_rv_version[];

namespace rv {
namespace {

namespace fs = std::filesystem;

std::string SelfPath() { return fs::read_symlink("/proc/self/exe").string(); }

// This fixture has the same name as the helper class, so the member below has to be written
// test::TempFolder.
class TempFolder : public ::testing::Test {
protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  test::TempFolder folder_{"rvver-"};
  const fs::path dir_ = folder_.path();
};

TEST(VersionStamp, TheStampOnDiskIsTheOneThisProgramCarries) {
  const auto onDisk = ReadVersionStamp(SelfPath());
  ASSERT_TRUE(onDisk.has_value());
  // The linker symbol marks only the start of the section, so the length has to come from
  // kVersionStampSize.
  const std::string loaded(reinterpret_cast<const char*>(__start_rv_version), kVersionStampSize);
  EXPECT_EQ(DecodeVersionStamp(loaded), onDisk);
  EXPECT_GT(onDisk->Value(), 0u);
}

TEST(VersionStamp, ValueOrdersVersionsAsIntegers) {
  const TFileVersion v{5, 1, 2, 300};
  // Each part fills 16 bits, the first one highest: 5, 1, 2 and 300 become 0005, 0001, 0002 and
  // 012C.
  EXPECT_EQ(v.Value(), 0x000500010002012Cull);
  EXPECT_LT((TFileVersion{5, 0, 9, 9}).Value(), (TFileVersion{5, 1, 0, 0}).Value());
  // Even 65535 in every lower part cannot carry into the next one, so 4.65535.65535.65535 stays
  // below 5.0.0.0.
  EXPECT_LT((TFileVersion{4, 65535, 65535, 65535}).Value(), (TFileVersion{5, 0, 0, 0}).Value());
  EXPECT_EQ(DecodeVersionStamp(EncodeVersionStamp(v)), v);
  EXPECT_FALSE(DecodeVersionStamp(EncodeVersionStamp(v).substr(0, 15)).has_value());
  std::string wrongMarker = EncodeVersionStamp(v);
  wrongMarker[0] = 'X';
  EXPECT_FALSE(DecodeVersionStamp(wrongMarker).has_value());
}

TEST_F(TempFolder, FilesWithoutAStampGiveNothing) {
  const std::string self = SelfPath();
  std::ifstream in(self, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  // The 64 bytes of "header-only" are a complete ELF64 header that refers to tables the file no
  // longer has. The last two entries are a path that does not exist and a folder.
  const std::string cases[] = {
      Write("text.exe", "MZ this is no ELF file"),
      Write("empty.dll", ""),
      Write("header-only", image.substr(0, 64)),
      Write("truncated", image.substr(0, image.size() / 2)),  // section table cut off
      (dir_ / "missing").string(),
      dir_.string(),
  };
  for (const auto& path : cases) EXPECT_FALSE(ReadVersionStamp(path).has_value()) << path;
}

TEST_F(TempFolder, DamagedSectionTableIsRefusedNotFollowed) {
  const std::string self = SelfPath();
  std::ifstream in(self, std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Point the section table far beyond the end of the file.
  const std::uint64_t far = 0x7FFFFFFFFFFFull;
  std::memcpy(image.data() + 0x28, &far, sizeof far);  // e_shoff
  EXPECT_FALSE(ReadVersionStamp(Write("bad-shoff", image)).has_value());
  EXPECT_FALSE(ReadElfSection(Write("bad-shoff2", image), ".text").has_value());
}

TEST_F(TempFolder, SizesAreCheckedBeforeTheyAreReadAndAFifoDoesNotBlock) {
  const std::string self = SelfPath();
  std::ifstream in(self, std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The section names' size far beyond the file: refused, never allocated.
  std::uint64_t shoff = 0;
  std::uint16_t names = 0;
  std::memcpy(&shoff, image.data() + 0x28, sizeof shoff);
  // The field at 0x3E is e_shstrndx, the index of the section that holds the section names.
  std::memcpy(&names, image.data() + 0x3E, sizeof names);
  const std::uint64_t huge = 1ull << 40;
  // A section header takes 64 bytes and has its size field at 0x20. With index 30, for example,
  // the write goes to shoff + 1920 + 32.
  std::memcpy(image.data() + shoff + names * 64ull + 0x20, &huge, sizeof huge);
  EXPECT_FALSE(ReadVersionStamp(Write("bad-names", image)).has_value());

  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A plain blocking open of a FIFO for reading waits until a writer appears, and there is none
  // here, so a reader that did this would hang the test.
  EXPECT_FALSE(ReadVersionStamp(fifo).has_value());
}

TEST(VersionStamp, AFolderHandleReadsTheSameStamp) {
  const fs::path self = SelfPath();
  const int folder = ::open(self.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  // The handle supplies the folder, so only the bare file name is passed.
  EXPECT_EQ(ReadVersionStampAt(folder, self.filename().string()), ReadVersionStamp(self.string()));
  EXPECT_FALSE(ReadVersionStampAt(folder, "no-such-file").has_value());
  ::close(folder);
}

TEST(VersionStamp, TheProgramsVersionTextHasThreeParts) {
  const std::string version = GetAppVersionText();
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
}

}  // namespace
}  // namespace rv
