// A listed product whose fields no longer differ from the master data
// leaves the change report, and its sheet leaves with its last change.
#include <gtest/gtest.h>

#include "client/ProductChanges.h"
#include "sheets/controls/RVLinkList.h"

namespace rv {
namespace {

TEST(ProductChangesTest, AProductWithNoDifferenceLeftLeavesTheReport) {
  TRVQuoteInfo sheet;
  sheet.FileName = "Retail";
  sheet.Name = "Retail";
  TChangeReportResults results;
  results.AddChange(sheet, TRVProduct("AB-1", "", "Chair"), nullptr, "Pricing;");
  results.AddChange(sheet, TRVProduct("AB-2", "", "Table"), nullptr, "Packaging;");
  const TRVControlLinkList nothingDiffers;

  TRVQuoteInfo other = sheet;
  other.FileName = "Other";
  EXPECT_FALSE(UpdateProductChange(results, other, "AB-1", "", nothingDiffers));  // sheet not listed
  EXPECT_FALSE(UpdateProductChange(results, sheet, "ZZ-9", "", nothingDiffers));  // product not listed

  EXPECT_TRUE(UpdateProductChange(results, sheet, "ab-1", "", nothingDiffers));
  ASSERT_EQ(results.Count(), 1);
  EXPECT_EQ(results.Items(0).FindChange("AB-1", ""), nullptr);
  EXPECT_NE(results.Items(0).FindChange("AB-2", ""), nullptr);

  EXPECT_TRUE(UpdateProductChange(results, sheet, "AB-2", "", nothingDiffers));
  EXPECT_EQ(results.Count(), 0);
  EXPECT_EQ(results.FindSheet(sheet), nullptr);
}

}  // namespace
}  // namespace rv
