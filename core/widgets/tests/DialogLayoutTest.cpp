/*
 * Pins down the pixel arithmetic of button rows and message dialogs on plain numbers, without
 * creating a widget. Buttons are as wide as the widest caption plus 10, at least 75, and stand 10
 * apart; the message layout builds its row by the same rules.
 */
#include <gtest/gtest.h>

#include "core/widgets/DialogLayout.h"

namespace rv {
namespace {

TEST(ButtonRow, NarrowCaptionsKeepSeventyFive) {
  const TButtonRowLayout row = LayoutButtonRow({20, 18}, 300, 120, taCenter);
  EXPECT_EQ(row.ButtonWidth, 75);
  EXPECT_EQ(row.ClientWidth, 300);
  EXPECT_EQ(row.Top, 85);
  // Two buttons and the gap take 75 + 10 + 75 = 160, so they start at 70 and 155.
  EXPECT_EQ(row.Lefts, (std::vector<int>{(300 - 160) / 2, (300 - 160) / 2 + 85}));
}

TEST(ButtonRow, WideCaptionWidensEveryButton) {
  const TButtonRowLayout row = LayoutButtonRow({40, 100, 30}, 400, 100, taCenter);
  EXPECT_EQ(row.ButtonWidth, 110);
  EXPECT_EQ(row.Lefts[1] - row.Lefts[0], 120);  // 10 pixels apart
  EXPECT_EQ(row.Lefts[2] - row.Lefts[1], 120);
}

TEST(ButtonRow, ManyButtonsWidenTheClientArea) {
  const TButtonRowLayout row = LayoutButtonRow(std::vector<int>(5, 10), 200, 100, taCenter);
  // The row needs 5 * 85 - 10 = 415, and 10 on either side makes 435.
  EXPECT_EQ(row.ClientWidth, 5 * 85 + 10);
  EXPECT_EQ(row.Lefts.front(), 10);
  EXPECT_EQ(row.ClientWidth - (row.Lefts.back() + row.ButtonWidth), 10);
}

TEST(ButtonRow, AlignedLeftAndRight) {
  const TButtonRowLayout left = LayoutButtonRow({10, 10}, 300, 100, taLeftJustify);
  EXPECT_EQ(left.Lefts.front(), 10);
  const TButtonRowLayout right = LayoutButtonRow({10, 10}, 300, 100, taRightJustify);
  EXPECT_EQ(300 - (right.Lefts.back() + right.ButtonWidth), 10);
  // No captions give an empty row, not a failure.
  EXPECT_TRUE(LayoutButtonRow({}, 300, 100, taCenter).Lefts.empty());
}

TEST(MessageLayout, SizedAroundTheTextWithMinimum) {
  const TMessageDialogLayout big = LayoutMessageDialog(70, 10, 300, 120, {20, 20}, 200, 150);
  EXPECT_EQ(big.ClientWidth, 70 + 300 + 20);
  EXPECT_EQ(big.ClientHeight, 10 + 120 + 45);
  EXPECT_EQ(big.Buttons.Top, big.ClientHeight - 35);
  // The text would need only 120 by 70, so the minimum of 200 by 150 applies.
  const TMessageDialogLayout small = LayoutMessageDialog(70, 10, 30, 15, {20}, 200, 150);
  EXPECT_EQ(small.ClientWidth, 200);
  EXPECT_EQ(small.ClientHeight, 150);
  EXPECT_EQ(small.Buttons.Lefts.front(), (200 - 75) / 2);
}

}  // namespace
}  // namespace rv
