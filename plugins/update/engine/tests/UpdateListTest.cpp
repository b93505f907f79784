/*
 * Checks how an update entry derives its names and its stamp, how a list looks entries up by name
 * and extension, and how comparing a disk list with a site list sorts files into downloads and
 * uploads. The entries come from Entry and live only in memory, so the tests need neither files
 * nor a server. Expected orders are part of the checks, because results are compared as whole
 * sequences.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win/TraceSink.h"
#include "plugins/update/engine/FileListCompare.h"
#include "plugins/update/engine/UpdateFile.h"

namespace rv {
namespace {

TRVUpdateFile Entry(std::string name, std::string ext, std::string version, std::string path = "x/2024/bin/") {
  TRVUpdateFile f;
  f.Name = std::move(name);
  f.Ext = std::move(ext);
  f.Version = std::move(version);
  f.Path = std::move(path);
  f.URL = "http://site/2024";
  return f;
}

TEST(UpdateFile, DerivedNamesAndAddress) {
  TRVUpdateFile f = Entry("Sheet", ".rvx.APZ", "1A");
  // Backslashes and a missing final slash are deliberate: the address must come out with forward
  // slashes and one slash before the file name.
  f.Path = "x\\2024\\forms";
  // The packed suffix counts in upper case too. LocalExt drops only that suffix, so ".rvx.APZ"
  // leaves ".rvx".
  EXPECT_TRUE(f.IsPacked());
  EXPECT_EQ(f.LocalExt(), ".rvx");
  EXPECT_EQ(f.LocalName(), "Sheet.rvx");
  EXPECT_EQ(f.RemoteName(), "Sheet.rvx.APZ");
  EXPECT_EQ(f.VersionedName(), "Sheet(1A).rvx.APZ");
  EXPECT_EQ(f.DownloadAddress(), "http://site/2024/x/2024/forms/Sheet(1A).rvx.APZ");
}

TEST(UpdateFile, VersionNumbers) {
  struct Case {
    const char* version;
    std::int64_t number;
  };
  // Stamps are hexadecimal, with an optional "$": "ff" is 15*16+15 = 255. Sixteen digits fill all
  // 64 bits, so sixteen F's read as -1.
  for (const Case& c : {Case{"", 0}, Case{"ff", 255}, Case{"0001000200030004", 0x0001000200030004},
                        Case{"FFFFFFFFFFFFFFFF", -1}, Case{"$10", 16}}) {
    TRVUpdateFile f = Entry("a", ".txt", c.version);
    EXPECT_EQ(f.VersionNumber(), c.number) << c.version;
  }
  // Rejected are a letter beyond F, a sign, a seventeenth digit, and "$" with no digits after it.
  for (const char* bad : {"12G", "-1", "10000000000000000", "$"})
    EXPECT_THROW(Entry("a", ".txt", bad).VersionNumber(), std::invalid_argument) << bad;
}

TEST(UpdateFileList, DuplicateKeysKeepTheFirstAndTraceAPair) {
  std::vector<std::string> trace;
  TTraceCapture capture([&](std::string_view line) { trace.emplace_back(line); });
  TRVUpdateFileList list;
  list.Add(Entry("Rates", ".rtx", "5", "/root/a/"));
  // The duplicate is still stored, at index 1, but Find goes on answering with the first entry.
  EXPECT_EQ(list.Add(Entry("Rates", ".rtx", "7", "/root/b/")), 1);
  EXPECT_EQ(list.Count(), 2);
  ASSERT_NE(list.Find("Rates", ".rtx"), nullptr);
  EXPECT_EQ(list.Find("Rates", ".rtx")->Version, "5");
  EXPECT_EQ(list.Find("rates", ".rtx"), nullptr);
  EXPECT_EQ(list.Find("Rates", ".RTX"), nullptr);
  int dupes = 0;
  for (std::size_t i = 0; i < trace.size(); ++i)
    if (trace[i].find("DUPE /root/b/ Rates 7") != std::string::npos) {
      ++dupes;
      // Stops the test before trace[i + 1] could be read past the end.
      ASSERT_LT(i + 1, trace.size());
      EXPECT_NE(trace[i + 1].find("     /root/a/ Rates 5"), std::string::npos);
    }
  EXPECT_EQ(dupes, 1);

  TRVUpdateFileList copy;
  // The copy must keep both entries and still resolve the key to the first.
  copy.Assign(list);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Find("Rates", ".rtx")->Version, "5");
}

struct CompareCase {
  const char* what;
  std::vector<TRVUpdateFile> disk;
  std::vector<TRVUpdateFile> site;
  std::vector<std::string> download;  // remote names, in the order found
  std::vector<std::string> upload;    // local names
};

TEST(CompareFileLists, ByStampAndCaseSensitiveKey) {
  // Stamps compare as signed numbers: 0F is 15 and 10 is 16, so the site wins, while
  // FFFFFFFFFFFFFFFF is -1 and loses to 1. A file found only on disk goes to upload.
  const std::vector<CompareCase> cases = {
      {"empty disk takes every site file", {}, {Entry("a", ".txt", "1"), Entry("b", ".txt", "2")}, {"a.txt", "b.txt"}, {}},
      {"equal stamps", {Entry("a", ".txt", "10")}, {Entry("a", ".txt", "10")}, {}, {}},
      {"newer on the site", {Entry("a", ".txt", "0F")}, {Entry("a", ".txt", "10")}, {"a.txt"}, {}},
      {"newer on disk", {Entry("a", ".txt", "11")}, {Entry("a", ".txt", "10")}, {}, {"a.txt"}},
      {"packed copy of a sheet", {Entry("s", ".rvx", "1")}, {Entry("s", ".rvx.apz", "2")}, {"s.rvx.apz"}, {}},
      {"extension in other case is another file",
       {Entry("s", ".rvx", "5")},
       {Entry("s", ".RVX", "1")},
       {"s.RVX"},
       {"s.rvx"}},
      {"site entries from the last",
       {Entry("z", ".txt", "0")},
       {Entry("a", ".txt", "1"), Entry("b", ".txt", "1")},
       {"b.txt", "a.txt"},
       {"z.txt"}},
      {"negative sixteen-digit stamp is older", {Entry("a", ".dll", "1")}, {Entry("a", ".dll", "FFFFFFFFFFFFFFFF")}, {}, {"a.dll"}},
  };
  for (const CompareCase& c : cases) {
    TRVUpdateFileList disk, site, download, upload;
    for (const auto& f : c.disk) disk.Add(f);
    for (const auto& f : c.site) site.Add(f);
    std::vector<std::string> report;
    CompareFileLists(disk, site, &download, &upload, &report);
    std::vector<std::string> got, gotUp;
    for (int i = 0; i < download.Count(); ++i) got.push_back(download.Items(i).RemoteName());
    for (int i = 0; i < upload.Count(); ++i) gotUp.push_back(upload.Items(i).LocalName());
    EXPECT_EQ(got, c.download) << c.what;
    EXPECT_EQ(gotUp, c.upload) << c.what;
  }
}

TEST(CompareFileLists, Errors) {
  TRVUpdateFileList disk, site, download, upload;
  disk.Add(Entry("a", ".txt", "1"));
  // An empty site list is an error, not a reason to upload the whole disk.
  EXPECT_THROW(CompareFileLists(disk, site, &download, &upload, nullptr), std::runtime_error);
  // With one site entry the comparison gets as far as the stamps, where "zz" is not hexadecimal.
  site.Add(Entry("a", ".txt", "zz"));
  EXPECT_THROW(CompareFileLists(disk, site, &download, &upload, nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace rv
