/*
 * Checks the functions behind the multi-select list, without a window. An item may be
 * "text=value": the flag says whether it is cut, the row then shows the text, and the value is
 * what is stored and compared. A stored string becomes one tick per row, and ticks become a string
 * again in the order of the items. The size follows from the text widths and the number of rows.
 */
#include <gtest/gtest.h>

#include "core/widgets/MultiSelectItems.h"

namespace rv {
namespace {

const std::vector<std::string> kItems = {"Red=R", "Green=G", "Blue", "a=b=c"};

TEST(MultiSelectItems, RowTextAndValue) {
  EXPECT_EQ(MultiSelectRowText("Red=R", true), "Red");
  EXPECT_EQ(MultiSelectValue("Red=R", true), "R");
  EXPECT_EQ(MultiSelectRowText("Red=R", false), "Red=R");
  EXPECT_EQ(MultiSelectValue("Blue", true), "Blue");
  EXPECT_EQ(MultiSelectRowText("a=b=c", true), "a=b");  // the last "=" cuts
  EXPECT_EQ(MultiSelectValue("a=b=c", true), "c");
}

TEST(MultiSelectItems, CheckedRowsIgnoreCase) {
  // With values on, "r" matches the R of "Red=R" in spite of its blank and its case. "Blue" has no
  // "=" and is its own value. The blank last piece ticks nothing.
  EXPECT_EQ(MultiSelectCheckedRows(kItems, true, " r|BLUE| ", "|"), (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(MultiSelectCheckedRows(kItems, false, "Red=R", "|"), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(MultiSelectCheckedRows(kItems, true, "", "|"), (std::vector<bool>(4, false)));
}

TEST(MultiSelectItems, CheckedTextWithoutTrailingDelimiter) {
  const std::vector<std::string> items = {"a", "b", "c"};
  EXPECT_EQ(MultiSelectCheckedText(items, false, {true, true, false}, "; "), "a; b");
  EXPECT_EQ(MultiSelectCheckedText(items, false, {false, false, false}, "; "), "");
  // The delimiter stands only between ticked values, so the skipped Green leaves no gap.
  EXPECT_EQ(MultiSelectCheckedText(kItems, true, {true, false, true, true}, "|"), "R|Blue|c");
}

TEST(MultiSelectItems, ClientSize) {
  // Rows are 16 high plus 2 in all, giving 50 for three rows. Twenty rows are cut to the limit of
  // eight, giving 130.
  EXPECT_EQ(MultiSelectClientSize({10, 30, 20}, 8, 16).ClientHeight, 3 * 16 + 2);
  EXPECT_EQ(MultiSelectClientSize(std::vector<int>(20, 5), 8, 16).ClientHeight, 8 * 16 + 2);
  // The widest text plus 60: 30 + 60 = 90. Without items only the 60 remain.
  EXPECT_EQ(MultiSelectClientSize({10, 30, 20}, 8, 16).ClientWidth, 90);
  EXPECT_EQ(MultiSelectClientSize({}, 8, 16).ClientWidth, 60);
}

}  // namespace
}  // namespace rv
