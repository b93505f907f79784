/*
 * Checks how a report list's version is found by writing small lists to a temporary folder and
 * reading them back; the answer is text, and empty when there is none.
 */
#include "core/data/ReportListVersion.h"

#include <gtest/gtest.h>

#include "platform/stream/AtomicFile.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// The element name is matched without regard to case, and a file with another root gives an empty
// answer, not an error.
TEST(ReportListVersion, ReadsTheFirstAttributeOfTheListElementOnly) {
  struct Case {
    const char* xml;
    const char* version;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\"?><TRVReportList Version=\"7\"><TRVReport Title=\"a\"/></TRVReportList>", "7"},
      // The first attribute, whatever its name.
      {"<trvreportlist Build=\"12\" Version=\"3\"></trvreportlist>", "12"},
      {"<RVCustomReport rvx=\"a.rvx\" title=\"t\"/>", ""},
      {"<TRVReportList></TRVReportList>", ""},
      // Reading stops at the list element: what follows may be broken.
      {"<TRVReportList Version=\"2\"><TRVReport></Mismatch>", "2"},
  };
  test::TempFolder dir;
  for (const Case& c : cases) {
    // Each case overwrites the same file, so an answer remembered by path would fail.
    const std::string file = dir / "list.rvr";
    WriteFileAtomic(file, c.xml);
    EXPECT_EQ(ReadReportListFileVersion(file), c.version) << c.xml;
  }
}

// Both are read before either is compared, so a shared result would show.
TEST(ReportListVersion, TwoFilesAnswerTheirOwnVersions) {
  test::TempFolder dir;
  WriteFileAtomic(dir / "a.rvr", "<TRVReportList Version=\"1\"/>");
  WriteFileAtomic(dir / "b.rvr", "<TRVReportList Version=\"5\"/>");
  const std::string a = ReadReportListFileVersion(dir / "a.rvr");
  const std::string b = ReadReportListFileVersion(dir / "b.rvr");
  EXPECT_EQ(a, "1");
  EXPECT_EQ(b, "5");
}

// A missing file must not look like a list without a version.
TEST(ReportListVersion, MissingFileRaises) {
  test::TempFolder dir;
  EXPECT_ANY_THROW(ReadReportListFileVersion(dir / "none.rvr"));
}

}  // namespace
}  // namespace rv
