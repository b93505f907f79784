/*
 * Filters a list of sheets into picker rows and keeps check marks by row. The sheets are handed
 * over once, and each Fill then rebuilds the visible rows from them; row numbers hold only until
 * the next Fill. The tests identify rows by file name, since that stays the same whatever the
 * filter shows.
 */
#include "output/dialogs/SheetPickerRows.h"

#include <gtest/gtest.h>

#include "core/data/QuoteInfo.h"
#include "core/data/SheetList.h"

namespace rv {
namespace {

using Files = std::vector<std::string>;

class SheetPickerRowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Add("Red Barn", "shoe rack", "rb_shoes");
    Add("Blue Sky", "red shoe", "bs_red");
    Add("Shoe Co", "red boots", "sc_boots");
    // Neither company nor name contains "red" or "shoe", so only the file name can make this sheet
    // match.
    Add("Plain", "table", "secret_red_shoe_file");
    rows_.SetSheets(sheets_);
  }
  void Add(const char* company, const char* name, const char* file) {
    TRVQuoteInfo header;
    header.Company = company;
    header.Name = name;
    header.FileName = file;
    sheets_.AddCopy(header);
  }
  // Lists the visible rows in their order, so comparisons also prove that filtering keeps the
  // order of the sheets.
  std::vector<std::string> Shown() {
    std::vector<std::string> files;
    for (int i = 0; i < rows_.Count(); ++i) files.push_back(rows_.Header(i).FileName);
    return files;
  }
  // Declared before the rows that are filled from it, so it is destroyed after them.
  TRVQuoteInfoList sheets_;
  TSheetPickerRows rows_;
};


// Without exact, the filter is split at blanks and each term may occur anywhere, in any order and
// case. With exact, "red shoe" is sought as one piece: "Red Shoe" matches, but "red_shoe" in a
// file name does not.
TEST_F(SheetPickerRowsTest, EveryTermMustOccurInTheTextOrFileName) {
  struct TCase {
    const char* filter;
    bool exact;
    Files expected;
  } const cases[] = {
      {"", false, {"rb_shoes", "bs_red", "sc_boots", "secret_red_shoe_file"}},
      {"red shoe", false, {"rb_shoes", "bs_red", "sc_boots", "secret_red_shoe_file"}},
      {"shoe red", false, {"rb_shoes", "bs_red", "sc_boots", "secret_red_shoe_file"}},
      {"red shoe", true, {"bs_red"}},                 // together, blank included
      {"RACK", false, {"rb_shoes"}},
      {"secret", false, {"secret_red_shoe_file"}},    // the file name alone matches
      {"red  shoe", false, {"rb_shoes", "bs_red", "sc_boots", "secret_red_shoe_file"}},  // doubled blank
      {"  boots ", false, {"sc_boots"}},
      {"nothing", false, {}},
  };
  for (const TCase& c : cases) {
    rows_.Fill(c.filter, c.exact);
    EXPECT_EQ(Shown(), c.expected) << "'" << c.filter << "' exact " << c.exact;
  }
}

TEST_F(SheetPickerRowsTest, RowTextIsUpperCompanyTabProperName) {
  rows_.Fill("", false);
  EXPECT_EQ(rows_.Text(1), "BLUE SKY\tRed Shoe");
}

TEST_F(SheetPickerRowsTest, AHiddenSheetLosesItsCheckMark) {
  rows_.Fill("", false);
  rows_.SetChecked(0, true);  // rb_shoes
  rows_.SetChecked(2, true);  // sc_boots
  rows_.Fill("boots", false);
  ASSERT_EQ(Shown(), Files({"sc_boots"}));
  EXPECT_TRUE(rows_.Checked(0));
  rows_.Fill("", false);
  // Row 2 is sc_boots again, which was row 0 under the filter: its mark followed the sheet and not
  // the row number.
  EXPECT_EQ(rows_.CheckedRows(), std::vector<int>({2})) << "the hidden sheet came back unchecked";
  rows_.CheckAll(true);
  EXPECT_EQ(rows_.CheckedRows().size(), 4u);
  rows_.CheckAll(false);
  EXPECT_TRUE(rows_.CheckedRows().empty());
}

}  // namespace
}  // namespace rv
