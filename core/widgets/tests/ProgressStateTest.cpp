/*
 * Checks the state behind the progress bar without a widget. Update merges new arguments into what
 * is already shown and returns whether the bar is active. The width functions then scale the
 * stored positions to a given area, and DisplayText joins title and caption. Much of the behaviour
 * depends on the previous update, so the calls within a test belong in their order.
 */
#include <gtest/gtest.h>

#include "core/widgets/ProgressState.h"

namespace rv {
namespace {

// The defaults for the second pair, -1 of 0, mean that there is no sub-progress.
TProgressArgs Args(int pos, int max, std::uint8_t state, std::string title, std::string caption, int pos2 = -1,
                   int max2 = 0) {
  return TProgressArgs{pos, max, state, std::move(title), std::move(caption), pos2, max2};
}

TEST(ProgressState, SwitchOffAndBusyIndicator) {
  TProgressState s;
  EXPECT_TRUE(s.Update(Args(1, 1, psUpdate, "Loading", "")));
  EXPECT_EQ(s.DisplayText(), "Loading");
  EXPECT_EQ(s.MainBarWidth(100), 100);
  EXPECT_FALSE(s.Update(Args(-1, 0, psUpdate, "", "")));
  EXPECT_EQ(s.MainBarWidth(100), 0);
  EXPECT_EQ(s.SubBarWidth(100), 0);
}

TEST(ProgressState, SecondPairStandsInForTheMain) {
  TProgressState s;
  // The main pair is invalid, so 3 of 4 moves into its place. It then fills 75 of 100, and no sub
  // bar is left.
  EXPECT_TRUE(s.Update(Args(-1, 0, psUpdate, "|", "|", 3, 4)));
  EXPECT_EQ(s.Position, 3);
  EXPECT_EQ(s.MaxPosition, 4);
  EXPECT_EQ(s.MainBarWidth(100), 75);
  EXPECT_EQ(s.SubBarWidth(100), 0);
}

TEST(ProgressState, SubProgressOnlyWhenBothValid) {
  TProgressState s;
  s.Update(Args(1, 2, psUpdate, "", "", 1, 4));
  EXPECT_EQ(s.SubBarWidth(100), 25);
  // An invalid second pair does not clear the old one, so 1 of 4 still gives 25.
  s.Update(Args(2, 2, psUpdate, "", "", -1, 0));  // keeps the sub-progress shown
  EXPECT_EQ(s.SubBarWidth(100), 25);
  EXPECT_EQ(s.MainBarWidth(101), 101);
}

TEST(ProgressState, BarTextRules) {
  TProgressState s;
  s.Update(Args(0, 10, psUpdate, "Export", "Row 1"));
  EXPECT_EQ(s.DisplayText(), "Export - Row 1");
  EXPECT_EQ(s.MainBarWidth(100), 0);  // position 0: no bar, the text still shows
  // A lone "|" keeps the part as it was, so only the caption changes.
  s.Update(Args(1, 10, psUpdate, "|", "Row 2"));
  EXPECT_EQ(s.DisplayText(), "Export - Row 2");
  // An empty title does clear it, and the separator goes with it.
  s.Update(Args(2, 10, psUpdate, "", "|"));
  EXPECT_EQ(s.DisplayText(), "Row 2");
}

TEST(ProgressState, StateCodesOverride) {
  TProgressState s;
  // The state code wins over the positions: psEnd is inactive at 1 of 1, and psStart is active at
  // -1 of 0.
  EXPECT_FALSE(s.Update(Args(1, 1, psEnd, "", "")));
  EXPECT_TRUE(s.Update(Args(-1, 0, psStart, "", "")));
  EXPECT_TRUE(s.Update(Args(1, 1, psUpdateNoAbort, "", "")));
}

TEST(ProgressState, ZeroMaximumDrawsNothing) {
  TProgressState s;
  // A maximum of 0 must give a width of 0 instead of a division by it.
  s.Update(Args(5, 0, psUpdate, "", "", 5, 0));
  EXPECT_EQ(s.MainBarWidth(100), 0);
  EXPECT_EQ(s.SubBarWidth(100), 0);
  s.Update(Args(7, 3, psUpdate, "", ""));
  EXPECT_EQ(s.MainBarWidth(100), 100);  // beyond the maximum fills the area
  EXPECT_EQ(s.MainBarWidth(0), 0);
}

TEST(ProgressGradient, RoundedPerChannel) {
  const TRGB start{133, 174, 255}, end{239, 243, 255};
  EXPECT_EQ(GradientColumn(start, end, 0, 80), start);
  // 208.5 rounds half to even.
  EXPECT_EQ(GradientColumn(start, end, 40, 80), (TRGB{186, 208, 255}));
  // An area without width has no fraction to work out and gets the start colour.
  EXPECT_EQ(GradientColumn(start, end, 5, 0), start);
}

}  // namespace
}  // namespace rv
