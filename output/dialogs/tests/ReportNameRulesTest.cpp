/*
 * Checks which characters a report name may hold, how a name is taken from a list row, and when a
 * name is acceptable for creating, renaming or deleting a report.
 */
#include "output/dialogs/ReportNameRules.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(ReportNameRules, NamesAndClashes) {
  EXPECT_TRUE(IsReportNameChar('a'));
  EXPECT_TRUE(IsReportNameChar('-'));
  EXPECT_TRUE(IsReportNameChar(' '));
  EXPECT_FALSE(IsReportNameChar('.'));
  EXPECT_FALSE(IsReportNameChar('\\'));
  EXPECT_FALSE(IsReportNameChar('\xE4'));
  EXPECT_EQ(StripLeadingBlanks("   a b"), "a b");
  // The part up to the colon and the outer blanks go; a row without a colon is the name itself.
  EXPECT_EQ(ReportNameOfRow("Acme: Price List "), "Price List");
  EXPECT_EQ(ReportNameOfRow("Sales"), "Sales");

  // "Stock" is free when creating, as the row reads "Acme: Stock", but clashes when renaming,
  // where only the part after the colon counts.
  const std::vector<std::string> rows = {"Price List", "Sales", "Acme: Stock"};
  struct TCase {
    TReportNameMode mode;
    int selected;
    const char* name;
    bool wasEnabled;
    bool expected;
  } const cases[] = {
      {rnmCreate, -1, "price list", false, false},
      {rnmCreate, -1, "price list 2", false, true},
      {rnmCreate, -1, "", true, false},
      {rnmCreate, -1, "Stock", false, true},      // the whole row counts in this mode
      {rnmRename, 2, "Stock", true, false},       // the selected row's own name
      {rnmRename, 2, "Stock 2", false, true},
      {rnmRename, -1, "Sales", true, true},       // no row selected: the state stays
      {rnmRename, -1, "Sales", false, false},
      {rnmDelete, 1, "Sales", true, true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ReportNameAcceptable(c.mode, rows, c.selected, c.name, c.wasEnabled), c.expected)
        << c.mode << " '" << c.name << "'";
  // Case and outer blanks make no difference to a clash.
  EXPECT_TRUE(RowClashes(rnmCreate, " Price List", "price list "));
  EXPECT_TRUE(RowClashes(rnmRename, "Acme: Stock", "Stock"));
  EXPECT_FALSE(RowClashes(rnmDelete, "Sales", "Sales"));
}

}  // namespace
}  // namespace rv
