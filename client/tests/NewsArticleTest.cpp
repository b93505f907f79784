/*
 * Writes small HTML files into a temporary folder, loads them as news articles and compares the
 * fields with a table of expected values. Markers in HTML comments override what the file itself
 * supplies, namely its name without extension as the title and its file date. Listing a folder and
 * sorting by date are checked apart from loading.
 */
#include "client/NewsArticle.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testsupport/TempFolder.h"
#include "core/base/FileTime.h"
#include "core/base/NorvError.h"
#include "platform/text/DateTime.h"

namespace rv {
namespace {

struct TNewsCase {
  const char* Name;
  const char* Body;
  const char* Title;     // expected
  int DateDays;          // expected date as EncodeDate arguments packed, 0: the file's date
  int Popup;
  int TimeoutDays;       // 0 none, -1 the file's date + 90, else packed YYYYMMDD
  bool NoDelete;
};

TDateTime Packed(int yyyymmdd) { return EncodeDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100); }

// The bad.htm row holds three unreadable markers: 2024x315 leaves the file's date, "many" leaves
// Popup at 0, and month 13 in 20241301 gives the file's date plus 90 days. In later.htm the last
// TITLE and POPUP win, yet NO_DELETE=no counts as false even after TRUE.
const TNewsCase kCases[] = {
    {"plain.htm", "<html><body>Hello</body></html>\n", "plain", 0, 0, 0, false},
    {"t.htm", "<!--TITLE=Spring Prices-->\n", "Spring Prices", 0, 0, 0, false},
    {"eq.htm", "<!--TITLE=  Sale = now = here -->\n", "Sale - now = here", 0, 0, 0, false},
    {"d.html", "<!--DATE=20240315-->\r\n<!--POPUP=3-->\r\n", "d", 20240315, 3, 0, false},
    {"bad.htm", "<!--DATE=2024x315-->\n<!--POPUP=many-->\n<!--TIMEOUT=20241301-->\n", "bad", 0, 0, -1, false},
    {"to.htm", "<!--TIMEOUT=20250101--><!--NO_DELETE=true-->\n", "to", 0, 0, 20250101, true},
    {"later.htm", "<!--TITLE=First-->\n<!--POPUP=1-->\n<!--TITLE=Second-->\n<!--POPUP=2-->\n<!--NO_DELETE=TRUE-->\n"
                  "<!--NO_DELETE=no-->\n", "Second", 0, 2, 0, false},
};

TEST(NewsArticleTest, MarkersSetTheArticle) {
  test::TempFolder dir("rvnews");
  const std::string news = dir.path() + "/";
  for (const TNewsCase& c : kCases) {
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // its date is read and the article is loaded.
    std::ofstream(news + c.Name, std::ios::binary) << c.Body;
    const TDateTime fileDate = Norv_GetFileDateTime(news + c.Name);
    const TRVNews a = LoadNewsArticle(news, c.Name);
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(a.FileName, c.Name);
    EXPECT_EQ(a.Title, c.Title);
    EXPECT_DOUBLE_EQ(a.Date, c.DateDays ? Packed(c.DateDays) : fileDate);
    EXPECT_EQ(a.Popup, c.Popup);
    EXPECT_DOUBLE_EQ(a.Timeout, c.TimeoutDays == 0 ? 0 : c.TimeoutDays < 0 ? fileDate + 90 : Packed(c.TimeoutDays));
    EXPECT_EQ(a.NoDelete, c.NoDelete);
  }
}

TEST(NewsArticleTest, AMissingArticleIsAnError) {
  test::TempFolder dir("rvnews");
  EXPECT_THROW(LoadNewsArticle(dir.path() + "/", "gone.htm"), ENorvError);
}

TEST(NewsArticleTest, FolderListsHtmlFilesAndSortingIsByDateOldestFirst) {
  test::TempFolder dir("rvnews");
  for (const char* name : {"b.HTM", "a.html", "c.txt", "d.htmx"}) std::ofstream(dir / name) << "x";
  EXPECT_EQ(ListNewsFiles(dir.path() + "/"), (std::vector<std::string>{"a.html", "b.HTM", "d.htmx"}));

  // Half a millisecond separates "late" and "tie", so an exact comparison would put "tie" first.
  const double ms = 1.0 / kMSecsPerDay;
  std::vector<TRVNews> list{{"late", "", 10.0}, {"early", "", 5.0}, {"tie", "", 10.0 - ms / 2}};
  SortNewsByDate(list);
  EXPECT_EQ(list[0].FileName, "early");
  EXPECT_EQ(list[1].FileName, "late");  // within a millisecond: the order stays
  EXPECT_EQ(list[2].FileName, "tie");
}

}  // namespace
}  // namespace rv
