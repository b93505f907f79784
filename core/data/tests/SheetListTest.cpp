/*
 * Runs the sheet list against a real folder of small XML sheets and the cache file it keeps beside
 * that folder. A scan compares the sheets with the entries already known, rereads those that need
 * it, drops those that are gone and saves the result for the next list. The tests watch this
 * through the add and update callbacks, the order of the file names, and the cache file's inode.
 * The last test needs no folder and covers the list's binary forms and its searchers.
 */
#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "core/base/FileTime.h"
#include "core/base/PackedStrings.h"
#include "core/data/SheetList.h"
#include "core/xml/XmlWriter.h"
#include "platform/stream/Stream.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Each test gets an empty forms folder, with the cache path outside it so that the cache is not
// among the scanned files.
class SheetFolder : public ::testing::Test {
protected:
  // Only the forms folder is made here; the cache file appears when a list with a cache path is
  // first scanned.
  void SetUp() override {
    fs::create_directories(dir_ / "forms");
  }

  // A plain XML sheet with the given header; its time stamp is set apart
  // from the others so the coarse file times differ.
  void Sheet(const std::string& file, const std::string& company, const std::string& name,
             const std::string& mainTable, std::uint16_t major, std::uint32_t timeHigh,
             const std::string& templ = {}) {
    TRVQuoteInfo q;
    q.Company = company;
    q.Name = name;
    q.MainTable = mainTable;
    q.Template = templ;
    q.Description = "line one\r\nline two";
    q.SetVersionMajor(major);
    TNorvXMLWriter w;
    w.StartElement("TRVForm");
    q.WriteXML(w);
    w.EndAllElements();
    const std::string path = forms_ + file;
    w.SaveToFile(path);
    // The stamp has to be set after saving, since writing the file would change it again. A failed
    // ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(Norv_SetFileTime(path, TFileTime{0, timeHigh}));
  }
  // Shows the entries in list order, so one comparison checks both which sheets are there and how
  // they are sorted.
  std::vector<std::string> FileNames(const TRVQuoteInfoList& l) {
    std::vector<std::string> n;
    for (int i = 0; i < l.Count(); ++i) n.push_back(l.GetItem(i).FileName);
    return n;
  }

  test::TempFolder folder_{"rv_sheetlist_"};
  const fs::path dir_ = folder_.path();
  // forms_ ends with a slash because file names are appended to it directly. Both paths are made
  // from dir_, which in turn needs folder_, so the order of these members matters.
  const std::string forms_ = (dir_ / "forms").string() + "/", cache_ = (dir_ / "FormsList.xml").string();
};

using Names = std::vector<std::string>;

// Follows one folder through a first scan, a second list started from the cache, a change, a
// deletion and a forced scan. The counters tell sheets that were really read from those taken over
// unchanged.
TEST_F(SheetFolder, ScanWritesTheCacheAndRereadsOnlyChangedSheets) {
  Sheet("b.rvx", "Zeta", "B", "Master_General", 100, 0x01D00000);
  Sheet("A.rvx", "Acme", "A & Co", "Master_General", 200, 0x01D00010);
  Sheet("c.rvx", "Mid", "C", "", 300, 0x01D00020);  // no main table
  Sheet("ignored.txt", "x", "x", "x", 1, 0x01D00030);

  TRVQuoteInfoList list(cache_);
  int adds = 0, updates = 0;
  list.OnAdd = [&](TRVQuoteInfo&) { ++adds; };
  list.OnUpdate = [&](TRVQuoteInfo&) { ++updates; };
  EXPECT_EQ(list.EnumSheets(forms_, false), kEnumSheetsDone);
  // The sheets were written as b, A, c, and the order ignores case. The text file is not listed.
  EXPECT_EQ(FileNames(list), (Names{"A", "b", "c"}));
  EXPECT_EQ(adds, 3);
  ASSERT_TRUE(fs::exists(cache_));
  EXPECT_EQ(std::system(("xmllint --noout '" + cache_ + "'").c_str()), 0);

  // From the cache: unchanged sheets stay, the one without a main table is
  // reread every time, a changed time stamp rereads, a deleted sheet goes.
  TRVQuoteInfoList cached(cache_);
  // The constructor has already read the cache; no scan has run on this list yet.
  ASSERT_EQ(cached.Count(), 3);
  EXPECT_EQ(cached.GetItem(0).Name, "A & Co");
  EXPECT_EQ(cached.GetItem(0).Description, "line one\r\nline two");
  updates = 0;
  cached.OnUpdate = [&](TRVQuoteInfo&) { ++updates; };
  EXPECT_EQ(cached.EnumSheets(forms_, false), kEnumSheetsDone);
  EXPECT_EQ(updates, 1);  // c only

  Sheet("b.rvx", "Zeta", "B2", "Master_General", 101, 0x01D00100);
  fs::remove(forms_ + "A.rvx");
  updates = 0;
  EXPECT_EQ(cached.EnumSheets(forms_, false), kEnumSheetsDone);
  EXPECT_EQ(updates, 2);  // b changed, c again
  EXPECT_EQ(FileNames(cached), (Names{"b", "c"}));
  // A third list knows only what was saved, so it proves that both the change and the deletion
  // reached the cache.
  TRVQuoteInfoList reloaded(cache_);
  EXPECT_EQ(FileNames(reloaded), (Names{"b", "c"}));
  EXPECT_EQ(reloaded.GetItem(0).Name, "B2");
  EXPECT_EQ(reloaded.GetItem(0).FileTime, (TFileTime{0, 0x01D00100}));
  EXPECT_EQ(reloaded.GetItem(0).GetVersionMajor(), 101);

  // Forced: everything reread.
  updates = 0;
  EXPECT_EQ(cached.EnumSheets(forms_, true), kEnumSheetsDone);
  EXPECT_EQ(updates, 2);
}

// A scan that finds nothing new keeps the cache file as it is (a replaced
// file is a new one); one that finds a change writes it again.
TEST_F(SheetFolder, OnlyAScanThatChangesTheListRewritesTheCache) {
  // Answers 0 when the file is missing, which the test rules out for the first scan before
  // comparing later numbers.
  const auto inode = [&] {
    struct stat st {};
    return ::stat(cache_.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  Sheet("a.rvx", "Acme", "A", "Master_General", 100, 0x01D00000);
  Sheet("b.rvx", "Zeta", "B", "Master_General", 100, 0x01D00010);
  TRVQuoteInfoList list(cache_);
  ASSERT_EQ(list.EnumSheets(forms_, false), kEnumSheetsDone);
  const std::string written = ReadWholeFile(cache_);
  const ino_t first = inode();
  ASSERT_NE(first, ino_t{0});

  ASSERT_EQ(list.EnumSheets(forms_, false), kEnumSheetsDone);
  EXPECT_EQ(inode(), first);
  // A list filled from the cache must also count as unchanged, or every program start would
  // rewrite the file.
  TRVQuoteInfoList fromCache(cache_);
  ASSERT_EQ(fromCache.EnumSheets(forms_, false), kEnumSheetsDone);
  EXPECT_EQ(inode(), first);

  Sheet("c.rvx", "Mid", "C", "Master_General", 100, 0x01D00020);
  ASSERT_EQ(list.EnumSheets(forms_, false), kEnumSheetsDone);
  EXPECT_NE(inode(), first);
  EXPECT_EQ(FileNames(TRVQuoteInfoList(cache_)), (Names{"a", "b", "c"}));

  // A cache file changed or removed behind the list's back is written again.
  fs::remove(cache_);
  ASSERT_EQ(list.EnumSheets(forms_, false), kEnumSheetsDone);
  EXPECT_EQ(FileNames(TRVQuoteInfoList(cache_)), (Names{"a", "b", "c"}));
  // Puts back the text from before c was added. The list itself has nothing new, so the scan has
  // to notice that the file no longer matches it.
  std::ofstream(cache_, std::ios::binary) << written;
  ASSERT_EQ(list.EnumSheets(forms_, false), kEnumSheetsDone);
  EXPECT_EQ(FileNames(TRVQuoteInfoList(cache_)), (Names{"a", "b", "c"}));
}

// The sort order is set to version first, because a scan that went through would change it to file
// name. Still finding qsoVersion proves that the failure came before the list was touched.
TEST_F(SheetFolder, MissingFolderAnswersAFailureCodeAndChangesNothing) {
  Sheet("a.rvx", "Acme", "A", "T", 1, 0x01D00000);
  TRVQuoteInfoList list;
  ASSERT_EQ(list.EnumSheets(forms_, false), kEnumSheetsDone);
  list.SortByVersion();
  EXPECT_EQ(list.EnumSheets((dir_ / "nope").string(), false), kEnumSheetsNoFolder);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.SortOrder, qsoVersion);
}

// Company order survives a scan and is applied to the new entries, but version order gives way to
// file-name order. Sorting by version puts the highest first, so b with 9 comes before a with 1.
TEST_F(SheetFolder, SortOrderAfterScan) {
  Sheet("a.rvx", "Zeta", "A", "T", 1, 0x01D00000);
  Sheet("b.rvx", "Acme", "B", "T", 9, 0x01D00000);
  TRVQuoteInfoList list;
  list.SortByVersion();
  list.EnumSheets(forms_, false);
  EXPECT_EQ(list.SortOrder, qsoFileName);
  EXPECT_EQ(FileNames(list), (Names{"a", "b"}));
  list.SortByCompany();
  list.EnumSheets(forms_, false);
  EXPECT_EQ(list.SortOrder, qsoCompany);
  EXPECT_EQ(FileNames(list), (Names{"b", "a"}));
  list.SortByVersion();
  EXPECT_EQ(FileNames(list), (Names{"b", "a"}));
}

TEST_F(SheetFolder, TemplateChangeRereadsTheQuoteAndAMissingTemplateStopsTheScan) {
  Sheet("base.rvx", "Acme", "Base", "T", 10, 0x01D00000);
  Sheet("quote.rvx", "Acme", "Quote", "T", 5, 0x01D00000, "Base");
  TRVQuoteInfoList list(cache_);
  list.EnumSheets(forms_, false);
  ASSERT_EQ(list.IndexOfFileName("QUOTE"), 1);
  // The quote's own file says 5.
  EXPECT_EQ(list.GetItem(1).GetVersionMajor(), 10);  // the template's version

  int updates = 0;
  list.OnUpdate = [&](TRVQuoteInfo& h) { updates += h.FileName == "quote"; };
  // Neither file's stamp differs from before, so comparing times alone would miss the change from
  // 10 to 11.
  Sheet("base.rvx", "Acme", "Base", "T", 11, 0x01D00000);  // same coarse time
  list.EnumSheets(forms_, false);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(list.GetItem(1).GetVersionMajor(), 11);

  fs::remove(forms_ + "base.rvx");
  const auto before = fs::last_write_time(cache_);
  // The quote still names the deleted template. The scan raises, and the cache on disk must stay
  // as the last good scan left it.
  EXPECT_ANY_THROW(list.EnumSheets(forms_, false));
  EXPECT_EQ(fs::last_write_time(cache_), before);
}

// The answer is the entry's index, or -1 when the listed entry is newer than the file. Here the
// entry's time is moved ahead to 0x01E00000, past the file's 0x01D00000; passing true reads the
// file regardless.
TEST_F(SheetFolder, AddOrUpdateAnswersMinusOneForAnOlderFile) {
  Sheet("a.rvx", "Acme", "A", "T", 1, 0x01D00000);
  TRVQuoteInfoList list;
  ASSERT_EQ(list.AddOrUpdateFile(forms_ + "a.rvx", false), 0);
  list.GetItem(0).SetFileTime(0, 0x01E00000);
  list.GetItem(0).Name = "listed";
  EXPECT_EQ(list.AddOrUpdateFile(forms_ + "a.rvx", false), -1);
  EXPECT_EQ(list.GetItem(0).Name, "listed");
  EXPECT_EQ(list.AddOrUpdateFile(forms_ + "a.rvx", true), 0);
  EXPECT_EQ(list.GetItem(0).Name, "A");
}

TEST_F(SheetFolder, CacheFileRootIsChecked) {
  const std::string foreign = (dir_ / "other.xml").string();
  std::ofstream(foreign) << "<?xml version=\"1.0\"?>\n<Something/>\n";
  // Loading happens in the constructor, so that is where a foreign root element raises.
  EXPECT_THROW(TRVQuoteInfoList list(foreign), ERVQuoteInfoError);
  // Opening the stream again empties the file first. The root is now in small letters and is
  // accepted, so its name is compared without regard to case.
  std::ofstream(foreign) << "<?xml version=\"1.0\"?>\n<rvquoteinfolist><RVQuoteFileInfo><FileName>x</FileName>"
                            "<Visible>true</Visible><Template name=\"T\" major=\"3\" minor=\"4\"/>"
                            "</RVQuoteFileInfo></rvquoteinfolist>\n";
  TRVQuoteInfoList list(foreign);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.GetItem(0).Visible);
  EXPECT_EQ(list.GetItem(0).Template, "T");
  EXPECT_EQ(list.GetItem(0).GetTemplateVersionMinor(), 4);
}

TEST(SheetList, StreamsSummaryAndSearcher) {
  TRVQuoteInfoList list;
  for (const char* n : {"Zed", "alpha", "Mid"}) {
    TRVQuoteInfo q;
    q.FileName = n;
    q.MainTable = std::string("Tbl_") + n;
    q.Company = "C";
    q.AddAssociatedFile("x");
    list.AddCopy(q);
  }
  EXPECT_EQ(list.GetItem(0).AssociatedFileCount(), 0);  // copies leave the lists out
  TMemoryStream s;
  list.SaveToStream(s);
  s.SetPosition(0);
  TRVQuoteInfoList back;
  back.LoadFromStream(s);
  ASSERT_EQ(back.Count(), 3);
  // The stream keeps the order in which entries were added, unlike the summary file below.
  EXPECT_EQ(back.GetItem(2).MainTable, "Tbl_Mid");

  TMemoryStream hostile;
  // Claims a million entries with no data behind the count; this must end in a stream error.
  hostile.WriteI32(1000000);
  EXPECT_THROW(back.LoadFromStream(hostile), EStreamError);

  // The first argument chooses the key: 1 searches by main table, 0 by file name. Both ignore
  // case, and no match gives a null pointer.
  TRVQuoteInfoListSearcher byTable(1, list);
  ASSERT_NE(byTable.Find("TBL_ALPHA"), nullptr);
  EXPECT_EQ(byTable.Find("tbl_alpha")->FileName, "alpha");
  EXPECT_EQ(byTable.Find("none"), nullptr);
  TRVQuoteInfoListSearcher byName(0, list);
  EXPECT_EQ(byName.Find("zed")->MainTable, "Tbl_Zed");

  const auto bin = fs::temp_directory_path() / ("rv_sheets_" + std::to_string(::getpid()) + ".bin");
  list.SaveToBinFile(bin.string());
  TMemoryStream f;
  // Taken into memory now, so the checks at the end see the first summary and not the one written
  // after the change.
  f.LoadFromFile(bin.string());
  // The same summary again leaves the file as it is; a changed one
  // replaces it.
  struct stat before {}, after {};
  ASSERT_EQ(::stat(bin.c_str(), &before), 0);
  list.SaveToBinFile(bin.string());
  ASSERT_EQ(::stat(bin.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  list.GetItem(0).Visible = !list.GetItem(0).Visible;
  list.SaveToBinFile(bin.string());
  ASSERT_EQ(::stat(bin.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  fs::remove(bin);
  // The summary opens with the number of entries; each name has a 16-bit length before it.
  EXPECT_EQ(f.ReadI32(), 3);
  const std::uint16_t len = f.ReadU16();
  EXPECT_EQ(f.ReadBytes(len), "alpha");  // file-name order
}

}  // namespace
}  // namespace rv
