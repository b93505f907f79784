/*
 * Checks the grid that marks written products as quoted. BuildQuotedStatusGrid keeps the products
 * that are both fetched and in the list of written keys, and gives them the quoted status and the
 * author's name.
 */
#include "client/QuotedStatus.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(QuotedStatus, OnlyWrittenProductsWithStatusAndAuthor) {
  TRVProductDataGrid fetched;
  fetched.AddColumn("Retail_A", "stdRVStatus", dtInteger);
  fetched.AddColumn("Retail_A", "stdProductName", dtString);
  const int status = fetched.IndexOfColumn("Retail_A", "stdRVStatus");
  const int name = fetched.IndexOfColumn("Retail_A", "stdProductName");
  for (const char* model : {"A100", "B200", "C300"}) {
    const int row = fetched.AddKeyRow(model, "", true);
    // The name column is filled so that the column count below can show it was left behind.
    fetched.SetCell(name, row, "n");
  }
  // The status ends as 0x0302: the high byte stays and the low byte becomes 2.
  fetched.SetCell(status, fetched.FindProduct("A100", ""), std::to_string(0x0301));  // product status 3, quote 1
  fetched.SetCell(status, fetched.FindProduct("B200", ""), "0");

  TRVProductDataGrid out;
  BuildQuotedStatusGrid(fetched, {{"A100", ""}, {"B200", ""}, {"Z999", ""}}, "jane", "Retail_A", out);
  ASSERT_EQ(out.RowCount(), 2) << "C300 was not written, Z999 was never fetched";
  EXPECT_EQ(out.ColumnCount(), 4) << "keys, status and author only";
  EXPECT_EQ(out.GetStatus(out.FindProduct("A100", "")), 0x0302);
  EXPECT_EQ(out.GetStatus(out.FindProduct("B200", "")), 2);
  EXPECT_EQ(out.GetData("Retail_A", "stdLastAuthor", out.FindProduct("B200", ""), 0), "jane");
}

}  // namespace
}  // namespace rv
