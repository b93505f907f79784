// Column letters, cell and range references, and what renaming or deleting
// a sheet does to formula texts.
#include <gtest/gtest.h>

#include "platform/excel/CellRef.h"
#include "platform/excel/FormulaRefs.h"

namespace rv {
namespace {

// Column letters count in base 26 without a zero: AA is 1*26+1 = 27, ZZ is 26*26+26 = 702 and AAA
// is 676+26+1 = 703. XFD, 24*676+6*26+4 = 16384, is the last column.
TEST(ReferenceTest, ColumnLettersBothWays) {
  const std::pair<const char*, int> cases[] = {{"A", 1}, {"Z", 26}, {"AA", 27}, {"AZ", 52}, {"BA", 53},
                                               {"ZZ", 702}, {"AAA", 703}, {"XFD", 16384}, {"xfd", 16384}};
  for (const auto& [letters, number] : cases) {
    EXPECT_EQ(ColumnLettersToNumber(letters), number) << letters;
    // Lower-case letters are accepted as input but come back in upper case, so "xfd" is left out
    // of the return trip.
    if (letters[0] >= 'A' && letters[0] <= 'Z') {
      EXPECT_EQ(ColumnNumberToLetters(number), letters);
    }
  }
  // Zero is the answer for a text that is no column, and the empty string for a number outside 1
  // to 16384.
  for (const char* bad : {"", "XFE", "AAAA", "A1", "-"}) EXPECT_EQ(ColumnLettersToNumber(bad), 0) << bad;
  EXPECT_EQ(ColumnNumberToLetters(0), "");
  EXPECT_EQ(ColumnNumberToLetters(16385), "");
}

// Corners are put in order, so C9:A1 equals A1:C9, and a single cell is a range whose ends
// coincide. Whole rows or columns are filled out to the sheet's edge, and a doubled apostrophe in
// a quoted name stands for one.
TEST(ReferenceTest, RangesWithAndWithoutSheets) {
  struct TCase {
    const char* Text;
    const char* Sheet;
    int R1, C1, R2, C2;
  };
  const TCase good[] = {
      {"B7", "", 7, 2, 7, 2},
      {"$B$7", "", 7, 2, 7, 2},
      {"A1:C9", "", 1, 1, 9, 3},
      {"C9:A1", "", 1, 1, 9, 3},
      {"Sheet1!A1:B2", "Sheet1", 1, 1, 2, 2},
      {"'My Sheet'!$A$1", "My Sheet", 1, 1, 1, 1},
      {"'It''s'!A1", "It's", 1, 1, 1, 1},
      {"Quote!1:3", "Quote", 1, 1, 3, MaxSheetColumns},
      {"A:B", "", 1, 1, MaxSheetRows, 2},
      {"XFD1048576", "", MaxSheetRows, MaxSheetColumns, MaxSheetRows, MaxSheetColumns},
  };
  for (const TCase& c : good) {
    const auto r = ParseRangeRef(c.Text);
    ASSERT_TRUE(r) << c.Text;
    EXPECT_EQ(r->Sheet, c.Sheet) << c.Text;
    EXPECT_EQ(r->First.Row, c.R1) << c.Text;
    EXPECT_EQ(r->First.Column, c.C1) << c.Text;
    EXPECT_EQ(r->Last.Row, c.R2) << c.Text;
    EXPECT_EQ(r->Last.Column, c.C2) << c.Text;
  }
  // Several of these lie one step past the edge: row 1048577, column XFE. A lone "1" is refused
  // although "1:3" is accepted.
  for (const char* bad : {"", "A0", "A1048577", "XFE1", "A2147483648", "1", "!A1", "A1:", "Sheet1!", "A1B2"})
    EXPECT_FALSE(ParseRangeRef(bad)) << bad;
}

// Quotes are needed when the bare name would read as something else in a formula: 2024 as a
// number, A1 as a cell. An underscore or dot does not force them.
TEST(ReferenceTest, SheetNamesAreQuotedWhenFormulasNeedIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"Quote", "Quote"}, {"My Sheet", "'My Sheet'"}, {"It's", "'It''s'"}, {"2024", "'2024'"},
      {"A1", "'A1'"},     {"Sheet_1.b", "Sheet_1.b"}, {"a-b", "'a-b'"}};
  for (const auto& [name, quoted] : cases) EXPECT_EQ(QuoteSheetName(name), quoted) << name;
}

TEST(ReferenceTest, RenamingAndDeletingRewriteReferences) {
  const std::string renamed = "New Name";
  struct TCase {
    const char* Formula;
    const char* Renamed;  // Lists -> New Name
    const char* Deleted;  // Lists deleted
  };
  // Only a whole sheet name followed by an exclamation mark counts, in any case. Text inside
  // string literals, longer names such as MyLists, a reference into another workbook ([1]) and the
  // bare word Lists stay as they are.
  const TCase cases[] = {
      {"Lists!A1", "'New Name'!A1", "#REF!A1"},
      {"'Lists'!$A$1:$A$4", "'New Name'!$A$1:$A$4", "#REF!$A$1:$A$4"},
      {"lists!A1+LISTS!B2", "'New Name'!A1+'New Name'!B2", "#REF!A1+#REF!B2"},
      {"\"Lists!A1\"&Lists!A2", "\"Lists!A1\"&'New Name'!A2", "\"Lists!A1\"&#REF!A2"},
      {"SUM(MyLists!A1,Lists2!A1)", "SUM(MyLists!A1,Lists2!A1)", "SUM(MyLists!A1,Lists2!A1)"},
      {"[1]Lists!A1", "[1]Lists!A1", "[1]Lists!A1"},
      {"'Other Lists'!A1", "'Other Lists'!A1", "'Other Lists'!A1"},
      {"Lists", "Lists", "Lists"},
      {"IF(A1=\"\",Lists!B1,\"x\"\"Lists!\")", "IF(A1=\"\",'New Name'!B1,\"x\"\"Lists!\")", "IF(A1=\"\",#REF!B1,\"x\"\"Lists!\")"},
  };
  for (const TCase& c : cases) {
    // A pointer to the new name means a rename; a null pointer means the sheet is gone and its
    // name becomes #REF!.
    EXPECT_EQ(RewriteSheetRefs(c.Formula, "Lists", &renamed), c.Renamed) << c.Formula;
    EXPECT_EQ(RewriteSheetRefs(c.Formula, "Lists", nullptr), c.Deleted) << c.Formula;
  }
}

}  // namespace
}  // namespace rv
