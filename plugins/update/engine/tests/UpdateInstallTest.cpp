/*
 * Checks where a site file is installed and how it gets there, using small files written into a
 * temporary folder. The helpers build a list entry and an ".apz" file by hand, so a test can
 * announce a length that does not fit the data. The refusal cases also check that an existing
 * target survives.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/base/Zlib.h"
#include "platform/stream/Stream.h"
#include "platform/text/PathGuard.h"
#include "plugins/update/engine/UpdateInstall.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Version, URL and Sha256 stay empty, as installing reads only the name, extension and path.
TRVUpdateFile SiteEntry(std::string name, std::string ext, std::string path) {
  TRVUpdateFile f;
  f.Name = std::move(name);
  f.Ext = std::move(ext);
  f.Path = std::move(path);
  return f;
}

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The announced length is separate from the content, so that a header can lie about what follows
// it.
std::string Apz(const std::string& content, std::int32_t announced) {
  std::string bytes(4, '\0');
  // The lowest byte goes first: 10000 is 0x2710 and is written as 10 27 00 00.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(static_cast<std::uint32_t>(announced) >> (8 * i));
  return bytes + ZlibCompress(content);
}

// "Master/" is kept because the "master" rule heeds letter case, and backslashes come out as '/'.
TEST(InstallRelativePath, LastFolderMasterAndWholePath) {
  struct Case {
    const char* path;
    bool keep;
    const char* relative;
  };
  for (const Case& c : {Case{"x/2024/bin/", false, "bin/a.txt"}, Case{"bin/", false, "a.txt"},
                        Case{"x/2024/masterA/", false, "forms/a.txt"}, Case{"x/2024/Master/", false, "Master/a.txt"},
                        Case{"x/2024/bin/", true, "x/2024/bin/a.txt"}, Case{"x\\y\\", true, "x/y/a.txt"}}) {
    EXPECT_EQ(InstallRelativePath(SiteEntry("a", ".txt", c.path), c.keep), c.relative) << c.path;
  }
}

TEST(InstallUpdateFile, UnpacksAPackedSheetAndRemovesTheDownload) {
  test::TempFolder dir("rv_install_");
  const std::string root = dir / "System/", temp = dir / "Temp/";
  fs::create_directories(temp);
  const std::string content(10000, 'q');
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is installed.
  std::ofstream(temp + "Quote.rvx.apz", std::ios::binary) << Apz(content, static_cast<std::int32_t>(content.size()));
  std::vector<std::pair<std::int64_t, std::int64_t>> blocks;
  const std::string target = InstallUpdateFile(SiteEntry("Quote", ".rvx.apz", "x/2024/forms/"), root, temp, false,
                                               false, [&](std::int64_t b, std::int64_t n) { blocks.emplace_back(b, n); });
  EXPECT_EQ(target, dir / "System/forms/Quote.rvx");
  EXPECT_EQ(ReadAll(target), content);
  EXPECT_TRUE(fs::is_empty(temp));
  ASSERT_FALSE(blocks.empty());
  // 10000 / 4096 + 1 makes 3 blocks, and the last call reports block 2, counted from 0.
  EXPECT_EQ(blocks.back(), std::make_pair(std::int64_t{2}, std::int64_t{3}));
}

// "bin/" maps to the root, where the old file may only be read by its owner. The entry is not
// packed, so the bytes are copied as they are.
TEST(InstallUpdateFile, ReplacesAReadOnlyTargetWithAPlainCopy) {
  test::TempFolder dir("rv_install_");
  const std::string root = dir / "System/", temp = dir / "Temp/";
  fs::create_directories(temp);
  fs::create_directories(root);
  std::ofstream(root + "top.txt") << "old";
  fs::permissions(root + "top.txt", fs::perms::owner_read);
  std::ofstream(temp + "top.txt") << "new";
  EXPECT_EQ(InstallUpdateFile(SiteEntry("top", ".txt", "bin/"), root, temp, false, false), dir / "System/top.txt");
  EXPECT_EQ(ReadAll(root + "top.txt"), "new");
  EXPECT_FALSE(fs::exists(temp + "top.txt"));
}

TEST(InstallUpdateFile, RefusesNamesThatLeaveTheTreeAndBadPackedFiles) {
  test::TempFolder dir("rv_install_");
  const std::string root = dir / "System/", temp = dir / "Temp/";
  fs::create_directories(temp);
  EXPECT_THROW(InstallUpdateFile(SiteEntry("..", ".txt", "bin/"), root, temp, false, false), EPathRefused);
  EXPECT_THROW(InstallUpdateFile(SiteEntry("../../evil", ".txt", "bin/"), root, temp, false, false), EPathRefused);
  // The name is plain here and only the path climbs out, so the refusal comes from resolving the
  // target and not from the name check.
  EXPECT_THROW(InstallUpdateFile(SiteEntry("a", ".txt", "../../"), root, temp, true, false), EPathRefused);

  EXPECT_THROW(UnpackApzFile(temp + "missing.apz"), std::runtime_error);
  // 0x7fffffff is 2147483647, above the bound of 1073741824, so the header alone is enough to
  // refuse the file.
  std::ofstream(temp + "huge.rvx.apz", std::ios::binary) << Apz("abc", 0x7fffffff);
  EXPECT_THROW(UnpackApzFile(temp + "huge.rvx.apz"), EStreamError);
  std::ofstream(temp + "neg.rvx.apz", std::ios::binary) << Apz("abc", -5);
  EXPECT_THROW(UnpackApzFile(temp + "neg.rvx.apz"), EStreamError);
  // The stream holds three bytes where two are announced; the length must match exactly.
  std::ofstream(temp + "short.rvx.apz", std::ios::binary) << Apz("abc", 2);
  EXPECT_THROW(UnpackApzFile(temp + "short.rvx.apz"), EStreamError);
  // A damaged copy leaves an existing target as it was.
  fs::create_directories(root + "forms");
  std::ofstream(root + "forms/short.rvx") << "kept";
  // UnpackApzFile does not delete what it reads, so the file written for the check above is still
  // there to install.
  EXPECT_THROW(InstallUpdateFile(SiteEntry("short", ".rvx.apz", "x/forms/"), root, temp, false, false), EStreamError);
  EXPECT_EQ(ReadAll(root + "forms/short.rvx"), "kept");
}

}  // namespace
}  // namespace rv
