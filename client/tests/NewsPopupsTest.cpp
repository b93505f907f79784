// The news list of the log-on form: what is listed, which item pops up and
// what newsread.bin keeps afterwards.
#include <gtest/gtest.h>

#include "client/NewsPopups.h"

namespace rv {
namespace {

constexpr TDateTime kNow = 46000;

TEST(NewsPopupsTest, OnlyTheItemShownCountsDown) {
  const std::vector<TNewsItem> items = {
      {"Rates", "12/02/2025:  Rates", 2, kNow + 5},
      {"Forms", "12/01/2025:  Forms", 2, kNow + 5},
      {"Old", "11/01/2025:  Old", 2, kNow - 1},   // timed out
      {"Undated", "11/02/2025:  Undated", 2, 0},  // no TIMEOUT
      {"Gone", "11/03/2025:  Gone", 3, kNow + 5},
  };
  std::map<std::string, int> read = {{"Gone", -1}};
  TNewsListing first = ListNews(items, read, kNow);
  ASSERT_EQ(first.Lines.size(), 2u);
  EXPECT_EQ(first.Lines[0].Title, "Forms");
  EXPECT_EQ(first.PopupIndex, 0);
  EXPECT_TRUE(first.Changed);
  EXPECT_EQ(read, (std::map<std::string, int>{{"Forms", 1}, {"Rates", 2}, {"Gone", -1}}));

  // Each showing pops one item up: Forms twice, then Rates twice, then none.
  std::vector<std::string> shown;
  for (int showing = 0; showing < 5; ++showing) {
    const TNewsListing next = ListNews(items, read, kNow);
    shown.push_back(next.PopupIndex < 0 ? "-" : next.Lines[static_cast<std::size_t>(next.PopupIndex)].Title);
    EXPECT_EQ(next.Lines.size(), 2u);  // both stay listed
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Forms", "Rates", "Rates", "-", "-"}));
}

}  // namespace
}  // namespace rv
