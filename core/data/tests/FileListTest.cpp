/*
 * Checks how files get a version text, how that text travels inside file names, and how lists of
 * such names are compared and mapped to folders. The fixture writes real files to a temporary
 * folder, since the version comes from the content, size or time of a file depending on its kind.
 * The name tests need no disk: they split a versioned name, shorten a path and sort two lists into
 * uploads and downloads. The last tests cover the stream form of a file list and the listing of a
 * system folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/base/FileTime.h"
#include "core/data/FileList.h"
#include "core/data/QuoteInfo.h"
#include "core/data/SystemFileList.h"
#include "platform/stream/Stream.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder. Relative names are appended straight to root_, which
// therefore ends with a slash.
class FileListTest : public ::testing::Test {
protected:
  // Creates the parent folders first, because opening a stream does not. The unnamed stream closes
  // at the end of its statement, so the bytes are on disk before the path is returned.
  std::string Write(const std::string& relative, const std::string& bytes) {
    const std::string path = root_ + relative;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Writes a minimal sheet file holding only what the version lookup needs: its own version and,
  // when templ is given, the template's name and major version.
  std::string Sheet(const std::string& relative, std::uint16_t major, std::uint16_t minor, const std::string& templ = {},
                    std::uint16_t templMajor = 0) {
    TRVQuoteInfo q;
    q.Name = "Sheet";
    q.MainTable = "Retail";
    q.SetVersionMajor(major);
    q.SetVersionMinor(minor);
    q.Template = templ;
    q.SetTemplateVersionMajor(templMajor);
    // The binary form: two tags, twelve bytes, the header record.
    TMemoryStream record;
    // The record goes to a stream of its own first because its length has to stand in front of it
    // in the file.
    q.WriteToStream(record);
    const std::string path = root_ + relative;
    fs::create_directories(fs::path(path).parent_path());
    TMemoryStream file;
    file.WriteBytes("RVFMRVFM");
    file.WriteBytes(std::string(12, '\0'));
    file.WriteI32(static_cast<std::int32_t>(record.Size()));
    file.WriteBytes(record.Bytes());
    std::ofstream(path, std::ios::binary) << file.Bytes();
    return path;
  }

  test::TempFolder folder_{"rv_filelist_"};
  // Built from folder_, so it must stay declared after it: members are initialised in the order of
  // declaration.
  const std::string root_ = folder_.path() + "/";
};

TEST_F(FileListTest, VersionTextsByKind) {
  const std::string dated = Write("System/News/notes.txt", "news");
  // A fixed file time makes the time-based version predictable; without it the text would depend
  // on when the test runs.
  ASSERT_TRUE(Norv_SetFileTime(dated, TFileTime{0, 0x01DA0000}));
  char expected[16];
  // A time-based version is the date-time value times 10000 with its fraction cut off, printed as
  // eight hex digits.
  std::snprintf(expected, sizeof expected, "%08X",
                static_cast<unsigned>(Norv_FileTimeToDateTime(TFileTime{0, 0x01DA0000}) * 10000));
  // Major and minor each take four hex digits, so 3 and 0x12 give 00030012. A sheet with a
  // template shows the template's major instead: 7 gives 00070000 and its own 3.1 is ignored. The
  // picture results fit whole units of 128 bytes: 1000 bytes give 7 and 127 give 0. A list's
  // version line is matched ignoring case, and everything after its first equals sign is kept,
  // including the space.
  const struct {
    std::string file, version;
  } cases[] = {
      {Sheet("Forms/Plain.rvx", 3, 0x12), "00030012"},
      {Sheet("Forms/Custom.rvx", 3, 1, "Base", 7), "00070000"},
      {Sheet("Forms/Extra.suf", 1, 2), "00010002"},
      {Write("bin/libRVSystem.so", "not a program"), "0000000000000000"},
      {Write("Pictures/big.jpg", std::string(1000, 'x')), "7"},
      {Write("Pictures/small.JPG", std::string(127, 'x')), "0"},
      {Write("Forms/old.obs", "#VERSION=12\r\nSheetA\r\n"), "12"},
      {Write("Forms/gone.del", "#version = 3=4\nSheetB\n"), " 3=4"},
      {dated, expected},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFileVersionText(c.file), c.version) << c.file;

  // An obsolete list without a version line is versioned by its time.
  const std::string plain = Write("Forms/plain.obs", "SheetA\n");
  ASSERT_TRUE(Norv_SetFileTime(plain, TFileTime{0, 0x01DA0000}));
  EXPECT_EQ(GetFileVersionText(plain), expected);
  EXPECT_EQ(VersionedName(root_ + "Forms/Plain.rvx"), "Plain(00030012).rvx");
  // A missing file gives empty parentheses here, while TRVFile::FromFile below raises for one.
  EXPECT_EQ(VersionedName(root_ + "Forms/missing.rvx"), "missing().rvx");
  EXPECT_THROW(TRVFile::FromFile(root_ + "none.txt"), std::exception);
}

TEST(VersionedNameTest, SplitsNameAndHexVersion) {
  // The text in the parentheses is read as hex, up to sixteen digits, and cut out of the name.
  // Empty or non-hex text gives version 0 but is still removed, and a trailing .apz goes as well.
  // A name without parentheses comes back unchanged with version 0.
  const struct {
    const char* text;
    const char* name;
    std::uint64_t version;
  } cases[] = {
      {"RVMaster(00010005).rvx", "RVMaster.rvx", 0x00010005},
      {"Forms\\Retail(0002000A).rvx", "Forms\\Retail.rvx", 0x0002000A},
      {"libRVSystem(0001000200030004).so", "libRVSystem.so", 0x0001000200030004ull},
      {"Help().chm", "Help.chm", 0},
      {"Packed(1F).rvx.apz", "Packed.rvx", 0x1F},
      {"NoVersion.pdf", "NoVersion.pdf", 0},
      {"Odd(xyz).txt", "Odd.txt", 0},
  };
  for (const auto& c : cases) {
    const TVersionedName v = SplitVersionedName(c.text);
    EXPECT_EQ(v.Name, c.name) << c.text;
    EXPECT_EQ(v.Version, c.version) << c.text;
  }
}

TEST(VersionedNameTest, NormalizeUpdatePathKeepsTwoPartsAndRenamesMaster) {
  // Only the last two parts of a path stay, so x/master/RVMaster(1).rvx first becomes
  // master/RVMaster(1).rvx and then gets forms as its folder. The replacement looks for lower-case
  // text and needs no whole folder name, which is why masterplan changes and Master does not.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a/b/c/file(1).rvx", "c/file(1).rvx"},
      {"a/file(1).rvx", "a/file(1).rvx"},
      {"x/master/RVMaster(1).rvx", "forms/RVMaster(1).rvx"},
      {"masterplan(1).txt", "formsplan(1).txt"},
      {"Master(1).txt", "Master(1).txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeUpdatePath(c.in), c.out) << c.in;
}

TEST(CompareFileListsTest, SortsEntriesIntoNewerOlderAndChanges) {
  std::vector<std::string> local{"A(2).rvx", "B(5).rvx", "C(1).rvx", "OnlyLocal(1).pdf"};
  const std::vector<std::string> remote{"a(3).rvx", "B(4).rvx", "C(1).rvx", "OnlyRemote(1).chm"};
  std::vector<std::string> newer, changes, older;
  // A is 2 here and 3 on the remote side, so the remote entry is newer and the local one is noted
  // under Disk. B is 5 against 4, so the local entry goes to older and the remote one is noted
  // under Site. C is equal and appears nowhere.
  CompareFileLists(local, remote, &newer, true, &changes, &older);
  EXPECT_EQ(newer, (std::vector<std::string>{"OnlyRemote(1).chm", "a(3).rvx"}));
  EXPECT_EQ(older, (std::vector<std::string>{"B(5).rvx", "OnlyLocal(1).pdf"}));
  EXPECT_EQ(changes, (std::vector<std::string>{"Site\\B(4).rvx", "Disk\\A(2).rvx"}));
  // The local list is changed by the call: entries with a remote partner are taken out, leaving
  // those found only locally.
  EXPECT_EQ(local, (std::vector<std::string>{"OnlyLocal(1).pdf"}));

  std::vector<std::string> empty;
  // The result lists still hold the earlier answers, so the exact comparisons below also show that
  // old contents are dropped.
  CompareFileLists(empty, remote, &newer, true, &changes, &older);
  EXPECT_EQ(newer, remote) << "an empty local list downloads everything";
  std::vector<std::string> all{"X(1).pdf"};
  CompareFileLists(all, {}, &newer, true, &changes, &older);
  EXPECT_EQ(older, (std::vector<std::string>{"X(1).pdf"})) << "an empty remote list uploads everything";
  EXPECT_TRUE(newer.empty());
}

TEST_F(FileListTest, FileListStreamRoundTripAndDamage) {
  TRVFileList list;
  EXPECT_EQ(list.AddFile(Write("a.txt", "1")), 0);
  EXPECT_EQ(list.AddFile(root_ + "missing.txt"), -1);
  // The pattern finds a.txt again and adds it a second time, so a list may hold duplicates and
  // IndexOfName returns the first.
  list.AddFiles(root_ + "*.txt", false);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.IndexOfName("A.TXT"), 0);
  TMemoryStream s;
  list.SaveToStream(s);
  s.SetPosition(0);
  TRVFileList back;
  back.LoadFromStream(s);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.GetItem(1).FileName, list.GetItem(1).FileName);
  EXPECT_EQ(back.GetItem(1).FileTime, list.GetItem(1).FileTime);
  EXPECT_EQ(back.GetItem(1).Version, list.GetItem(1).Version);

  TMemoryStream damaged;
  // A count of one million with five bytes behind it must raise.
  damaged.WriteI32(1000000);
  damaged.WriteBytes("short");
  damaged.SetPosition(0);
  EXPECT_THROW(back.LoadFromStream(damaged), std::exception);
  // The two entries loaded before are gone: after a failed load this list is empty, so callers
  // cannot count on its old contents.
  EXPECT_EQ(back.Count(), 0);
}

TEST_F(FileListTest, SystemListNamesEveryKindWithItsFolder) {
  Sheet("System/Forms/RVMaster.rvx", 1, 5);
  // The sheet's own version is 2.0 and its template is recorded as 9, so the listing must show
  // 00090000.
  Sheet("System/Forms/Custom.rvx", 2, 0, "Base", 9);
  Sheet("System/Forms/Base.rvt", 9, 0);
  Sheet("System/Forms/Base.rvx", 9, 0);
  Write("System/bin/libRVSystem.so", "x");
  Write("System/bin/Tasks/Mail.rtp", "x");
  Write("System/bin/Guide.chm", "x");
  Write("System/bin/notes.txt", "x");
  Write("System/News/today.txt", "x");
  std::vector<std::string> list;
  // The second argument 1 puts the folder in front of each name; the call with 0 further down
  // gives the same files with bare names.
  ASSERT_EQ(GetLocalRVSystemFiles(list, 1, root_ + "System"), 2000);
  const auto has = [&](const std::string& prefix) {
    // Compares only the start of an entry, so files whose version is not fixed by this test can be
    // found by name alone.
    return std::any_of(list.begin(), list.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(has("Forms\\RVMaster(00010005).rvx"));
  EXPECT_TRUE(has("Forms\\Custom(00090000).rvx")) << "a sheet made from a template has its version";
  EXPECT_TRUE(has("Forms\\Base(00090000).rvt"));
  EXPECT_TRUE(has("bin\\libRVSystem(0000000000000000).so"));
  EXPECT_TRUE(has("bin\\Tasks/Mail(0000000000000000).rtp"));
  EXPECT_TRUE(has("bin\\Guide("));
  EXPECT_TRUE(has("News\\today("));
  EXPECT_FALSE(has("bin\\notes(")) << "other files of the bin folder are not system files";

  std::vector<std::string> plain;
  GetLocalRVSystemFiles(plain, 0, root_ + "System");
  EXPECT_EQ(plain.size(), list.size());
  EXPECT_TRUE(std::find(plain.begin(), plain.end(), "RVMaster(00010005).rvx") != plain.end());

  // The extension chooses the folder when the name has none: rvx goes to Forms and chm to bin. A
  // kind without a folder gives an empty string, whereas a path that climbs out of the root
  // raises, so callers have to handle both results.
  EXPECT_EQ(LocalSystemPath("Forms\\RVMaster(1).rvx", root_ + "System"), root_ + "System/Forms/RVMaster(1).rvx");
  EXPECT_EQ(LocalSystemPath("Guide.chm", root_ + "System"), root_ + "System/bin/Guide.chm");
  EXPECT_EQ(LocalSystemPath("other.txt", root_ + "System"), "");
  EXPECT_THROW(LocalSystemPath("..\\..\\etc\\passwd", root_ + "System"), std::exception);
  EXPECT_EQ(RemoteSystemPath("Guide.chm"), "RVSYSTEM\\System\\bin\\Guide.chm");
  EXPECT_EQ(RemoteSystemPath("Sheet.rvx"), "RVSYSTEM\\System\\Forms\\Sheet.rvx");
}

}  // namespace
}  // namespace rv
