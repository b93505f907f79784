// A listed product whose fields no longer differ from the master data
// leaves the change report, and its sheet leaves with its last change; one
// whose differing fields change takes the groups they give now.
#include <gtest/gtest.h>

#include "client/ProductChanges.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/tests/SheetFormFixture.h"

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

// The fixture sheet filled with the product's values against the master's:
// the fields whose values differ mark their groups.
class ProductGroupsTest : public ::testing::Test {
protected:
  void SetUp() override {
    info_.FileName = info_.Name = "Fixture";
    results_.AddChange(info_, TRVProduct("M-100", "A", "Chair"), nullptr, "Pricing;Packaging;");
    TChangeReportGroupList& groups = results_.FindSheet(info_)->GroupList;
    groups.SetValue("Q.Price", "Pricing");
    groups.SetValue("Q.Length", "Packaging");
    groups.SetValue("Q.Supplier", "Sourcing;Pricing");
  }
  // Fills the sheet with the product's values over the master's.
  void Show(const std::vector<std::pair<std::string, std::string>>& product) {
    TRVProductDataGrid data, master;
    test::ProductRow(data, product);
    test::ProductRow(master, {{"Price", "10"}, {"Length", "20"}, {"Supplier", "Acme"}});
    sheet_->SetCompareData(data, master, 0);
  }
  std::string Groups() const { return results_.Items(0).FindChange("M-100", "A")->GetGroupsText(); }

  std::unique_ptr<TRVForm> sheet_ = test::LoadedSheet();
  TRVQuoteInfo info_;
  TChangeReportResults results_;
};

TEST_F(ProductGroupsTest, GroupsThatChangeWithoutEmptyingReplaceTheEntrysGroups) {
  Show({{"Price", "12"}, {"Length", "20"}, {"Supplier", "Acme"}});
  EXPECT_TRUE(UpdateProductChange(results_, info_, "M-100", "A", sheet_->GetLinks()));
  EXPECT_EQ(Groups(), "pricing");
  // The same groups again: nothing to refresh.
  EXPECT_FALSE(UpdateProductChange(results_, info_, "M-100", "A", sheet_->GetLinks()));

  // A group shared by two fields is listed once.
  Show({{"Price", "12"}, {"Length", "25"}, {"Supplier", "Other"}});
  EXPECT_TRUE(UpdateProductChange(results_, info_, "m-100", "a", sheet_->GetLinks()));
  EXPECT_EQ(Groups(), "packaging;pricing;sourcing");
  ASSERT_EQ(results_.Items(0).ViewCount(), 1);
  EXPECT_TRUE(results_.Items(0).ViewItems(0).HasGroup("sourcing"));
  EXPECT_EQ(results_.Count(), 1);
}

}  // namespace
}  // namespace rv
