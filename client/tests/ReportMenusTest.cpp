/*
 * Checks the menus that offer reports, built from the report list or from the custom report files
 * in a folder. An item's tag is the index of its report in the list, or of its file in the files
 * vector, and -1 where the item stands for neither. Each build replaces what the menu held before,
 * so one menu object serves several builds in a row.
 */
#include "client/ReportMenus.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "client/OutputFileNames.h"
#include "core/data/QuoteInfo.h"
#include "output/reports/RVCustomReports.h"
#include "output/reports/RVReports.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Flattens one level of a menu to "caption=tag" texts; the children of a submenu have to be passed
// in separately.
std::vector<std::string> Captions(const std::vector<TReportMenuItem>& items) {
  std::vector<std::string> out;
  for (const TReportMenuItem& item : items) out.push_back(item.Caption + "=" + std::to_string(item.Tag));
  return out;
}

class ReportMenusTest : public ::testing::Test {
protected:
  // The order of the calls fixes the index of a report, and so the tag expected for it later.
  void Add(const std::string& title, std::vector<std::string> types, const std::string& display = "") {
    TRVScriptableReport& r = list_.Add(title);
    r.ReportTypes = std::move(types);
    r.DisplayTitle = display;
  }
  TRVReportList list_;
  TReportMenu menu_;
};

TEST_F(ReportMenusTest, MasterAndRetailerMenusPickByType) {
  Add("Costs", {"master"});
  Add("Both", {"Retail", "RetailerA"});
  Add("Sheet Only", {"RetailerA"});
  Add("Company", {"ACME"});
  Add("Lists\\Prices", {"Retail"}, "Price List");
  Add("Attach", {"Output"}, "Spec");
  TRVQuoteInfo sheet;
  sheet.FileName = "RetailerA";
  // The company differs in case from the report type "ACME" on purpose: the match must ignore it.
  sheet.Company = "Acme";

  BuildReportsMenu(menu_, list_, true, &sheet);
  EXPECT_EQ(Captions(menu_.Items()), (std::vector<std::string>{"Costs=0"}));

  // A report is picked by the type Retail, the sheet's file name or its company. The part of a
  // title before the backslash becomes a submenu.
  BuildReportsMenu(menu_, list_, false, &sheet);
  EXPECT_EQ(Captions(menu_.Items()), (std::vector<std::string>{"Both=1", "Sheet Only=2", "Company=3", "Lists=-1"}))
      << "a report typed Retail and with the sheet's name is listed once";
  ASSERT_TRUE(menu_.Items()[3].SubMenu);
  EXPECT_EQ(Captions(menu_.Items()[3].Children), (std::vector<std::string>{"Price List=4"}));

  // Without a sheet there is no name or company to match, which leaves the reports typed Retail.
  BuildReportsMenu(menu_, list_, false, nullptr);
  EXPECT_EQ(Captions(menu_.Items()), (std::vector<std::string>{"Both=1", "Lists=-1"}));

  EXPECT_EQ(AttachmentReportTitles(list_), (std::vector<std::string>{"Spec"}));
  // Both the display title and the plain title lead to the same report.
  EXPECT_EQ(FindAttachmentReport(list_, "Spec"), 5);
  EXPECT_EQ(FindAttachmentReport(list_, "Attach"), 5);
  EXPECT_EQ(FindAttachmentReport(list_, "None"), -1);
}

TEST_F(ReportMenusTest, CustomMenuListsTheSheetsAndTheTemplatesReports) {
  test::TempFolder root;
  std::filesystem::create_directories(UserReportsFolder(root.path()));
  const auto save = [&](const std::string& key, const std::string& title) {
    TRVCustomReport report;
    report.SheetFile = key;
    report.Title = title;
    report.SaveToFile(CustomReportFileName(root.path(), key, title));
  };
  save("RetailerA", "Q1 Costs & Rates");
  save("Base", "For All");
  save("RetailerB", "Not Mine");
  TRVQuoteInfo sheet;
  sheet.FileName = "RetailerA";
  sheet.Template = "Base.rvx";
  EXPECT_EQ(CustomReportSheetKey(sheet, true), "Base");
  EXPECT_EQ(CustomReportSheetKey(sheet, false), "RetailerA");

  std::vector<std::string> files;
  BuildCustomReportsMenu(menu_, root.path(), sheet, files);
  EXPECT_EQ(Captions(menu_.Items()), (std::vector<std::string>{"New Custom Report=-1", "For All=0", "Q1 Costs & Rates=1"}));
  ASSERT_EQ(files.size(), 2u);
  // The blank, the "&" and the next blank each become an underscore, hence three in a row.
  EXPECT_EQ(std::filesystem::path(files[1]).filename(), "RetailerA_Q1_Costs___Rates.scrx");
}

}  // namespace
}  // namespace rv
