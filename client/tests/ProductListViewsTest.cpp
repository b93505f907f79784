// The product list's option word for every sort, group and arrange choice,
// the recently viewed sheets (moved, inserted, removed, cut to the menu's
// ten entries) and the retailers displayed written back to the sheets
// file, read again with Python's configparser and compared with its .bak.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "client/ProductListViews.h"
#include "client/SheetList.h"
#include "core/data/QuoteInfo.h"
#include "platform/win/IniFile.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using A = TClientAction;

// Each choice has its own bit, and the "None" choices add nothing. Sorting by name (2), arranging
// created products first (8) and grouping by batch (256) gives 266. Within one family only the
// first checked choice counts, so bits of the same family are never added together.
TEST(ProductListViewsTest, TheOptionWordCarriesTheFirstCheckedChoiceOfEachFamily) {
  struct TCase {
    std::set<A> Checked;
    std::uint16_t Word;
  } cases[] = {
      {{A::ProductSortModel, A::ProductGroupNone, A::ProductArrangeNone}, 1},
      {{A::ProductSortName, A::ProductGroupBatch, A::ProductArrangeCreated}, 266},
      {{A::ProductSortDate, A::ProductGroupCategory, A::ProductArrangeUncreated}, 4 + 32 + 16},
      {{A::ProductSortModel, A::ProductGroupStatus}, 1 + 64},
      {{A::ProductSortName, A::ProductGroupUser}, 2 + 128},
      // Both arrangements checked: created products first wins.
      {{A::ProductSortDate, A::ProductArrangeCreated, A::ProductArrangeUncreated}, 4 + 8},
      // Two sorts (never at once from the menu): the first in menu order.
      {{A::ProductSortName, A::ProductSortDate}, 2},
      {{}, 0},
  };
  for (const TCase& c : cases) {
    // The word is built by asking a callback whether an action is checked, so the cases need no
    // menu. Which choice wins depends on the order of the questions, not on the order in the set.
    const TRVProductSortOptions word = ProductOptionWord([&](A action) { return c.Checked.count(action) > 0; });
    EXPECT_EQ(word.Bits, c.Word) << "case with word " << c.Word;
  }
  EXPECT_EQ(ProductListEventLine(A::ProductGroupNone), "Sort by Group");
  EXPECT_EQ(ProductListEventLine(A::ProductArrangeUncreated), "Arrange by Uncreated Products");
  // An action outside the three families has no event line and gives an empty text.
  EXPECT_EQ(ProductListEventLine(A::ZoomIn), "");
}

TEST(ProductListViewsTest, RecentSheetsMoveToTheTopAndFallOffPastTheMenusEntries) {
  TRecentSheets recent;
  // Each call with false puts its sheet on top, so S11 ends first and S1 last. Correct does not
  // shorten the list: eleven entries remain until Trim is called.
  for (int i = 1; i <= 11; ++i) recent.Correct({"S" + std::to_string(i), "Sheet " + std::to_string(i)}, false);
  EXPECT_EQ(recent.Items().front().FileName, "S11");
  recent.Correct({"s3", "ignored"}, false);  // file names compare ignoring case
  ASSERT_EQ(recent.Count(), 11);
  // The sheet moves to the top but keeps its stored caption; the new caption "ignored" is not
  // taken over.
  EXPECT_EQ(recent.EntryCaption(1), "&1 >> Sheet 3");
  recent.Trim(kRecentSheetsMax);
  EXPECT_EQ(recent.Count(), 10);
  // After the move the order is S3, S11 down to S4, S2, S1. Cutting eleven entries to ten drops S1
  // and leaves S2 last.
  EXPECT_EQ(recent.Items().back().FileName, "S2");
  // Entry numbers start at 1, and a number past the end gives an empty caption instead of failing.
  EXPECT_EQ(recent.EntryCaption(11), "");
  recent.Correct({"S2", ""}, true);
  recent.Correct({"S99", ""}, true);  // removing a sheet not listed changes nothing
  EXPECT_EQ(recent.Count(), 9);
  EXPECT_EQ(recent.EntryCaption(10), "");

  TRVQuoteInfo a, b;
  a.FileName = "RetailerA";
  a.Company = "Acme";
  b.FileName = "RetailerB";
  b.Company = "Bolt";
  // The stored names set the order and the sheets supply the data. "Gone" has no sheet and is
  // dropped, and "retailerb" is found ignoring case but takes the sheet's own spelling. Captions
  // come from the company in capitals.
  recent.Assign({"retailerb", "Gone", "RetailerA"}, {&a, &b});
  ASSERT_EQ(recent.Count(), 2);
  EXPECT_EQ(recent.Items()[0].FileName, "RetailerB");
  EXPECT_EQ(recent.EntryCaption(2), "&2 >> ACME");
  EXPECT_EQ(recent.FileNames(), (std::vector<std::string>{"RetailerB", "RetailerA"}));
}

TEST(ProductListViewsTest, ACaptionWithMarkupIsShownAsTextInTheNotFoundWarning) {
  const TClientMessage message = SheetNotFoundMessage("ACME <b>");
  EXPECT_EQ(message.Caption, "Cannot Find ACME <b>");
  // The caption is plain text and keeps "<b>" as it is, while the message text is read as mark-up
  // and must not contain the raw tag.
  EXPECT_EQ(message.Text.find("<b>"), std::string::npos);
  EXPECT_NE(message.Text.find("Set Retailers Displayed"), std::string::npos);
}

class RetailersDisplayedTest : public ::testing::Test {
protected:
  // The sheets are held by pointer because Choices hands out their addresses, and the tests read
  // Visible through the same objects afterwards.
  void SetUp() override {
    for (const char* name : {"RetailerA", "RetailerB", "RetailerC"}) {
      auto sheet = std::make_unique<TRVQuoteInfo>();
      sheet->FileName = name;
      sheets_.push_back(std::move(sheet));
    }
  }
  std::string File() const { return folder_ / "ann_Sheets.ini"; }
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before anything reads it.
  void WriteFile(const std::string& text) { std::ofstream(File()) << text; }
  // The checks pair with the sheets by position, so a caller must give at least one check for each
  // sheet.
  std::vector<TRetailerShown> Choices(std::vector<bool> checks) {
    std::vector<TRetailerShown> choices;
    for (std::size_t i = 0; i < sheets_.size(); ++i) choices.push_back({sheets_[i].get(), checks[i]});
    return choices;
  }
  // configparser's reading of a key of the written file.
  std::string Python(const std::string& section, const std::string& key) {
    // Setting optionxform to str keeps the case of the keys; configparser would otherwise turn
    // them into lower case and hide a change of spelling in the written file.
    const auto run = test::RunCommand(
        "/usr/bin/python3 -c 'import configparser,sys; c=configparser.ConfigParser(); c.optionxform=str; "
        "c.read(sys.argv[1]); print(c[sys.argv[2]][sys.argv[3]])' " +
        test::ShellQuote(File()) + " " + section + " " + key);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string out = run.output;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  test::TempFolder folder_{"rvretailers"};
  std::vector<std::unique_ptr<TRVQuoteInfo>> sheets_;
};

TEST_F(RetailersDisplayedTest, AnUntickedSheetIsStoredFalseAndTheCounterWrapsAfterABackup) {
  // The counter starts six below 2147483647, the largest signed 32-bit value, and the file then
  // holds 1 instead of the next number.
  const std::string original =
      "[SHEETS]\nRetailerA=TRUE\nRetailerB=TRUE\n[INCREMENTING_VERSION]\nVERSION_NUMBER=2147483641\n";
  WriteFile(original);
  // The file must be on disk before this object is made, since it reads the contents into memory.
  // The checks through Python look at the disk again, so they prove the changes were really
  // written.
  TMemIniFile file(File());
  ApplyRetailersDisplayed(Choices({true, false, false}), &file);
  EXPECT_TRUE(sheets_[0]->Visible);
  EXPECT_FALSE(sheets_[1]->Visible);
  EXPECT_FALSE(sheets_[2]->Visible);
  EXPECT_EQ(Python("SHEETS", "RetailerB"), "FALSE");
  EXPECT_EQ(Python("SHEETS", "RetailerA"), "TRUE");
  EXPECT_EQ(Python("INCREMENTING_VERSION", "VERSION_NUMBER"), "1");
  // RetailerC has no key: its choice stays in memory.
  EXPECT_EQ(TMemIniFile(File()).ReadString(kSheetsSection, "RetailerC", "absent"), "absent");
  const std::string backup = folder_ / "ann_Sheets.bak";
  std::ofstream(folder_ / "expected.bak") << original;
  // The comparison is byte for byte, so the backup must hold the text from before the change, with
  // the old counter and RetailerB still TRUE.
  EXPECT_EQ(test::RunCommand("cmp " + test::ShellQuote(backup) + " " + test::ShellQuote(folder_ / "expected.bak"))
                .exitCode,
            0);
}

TEST_F(RetailersDisplayedTest, ASheetsFileNotOnDiskIsNeitherBackedUpNorWritten) {
  TMemIniFile file(File());
  // This sets the key in memory only; nothing calls for the file to be written, so the path stays
  // empty on disk.
  file.WriteString(kSheetsSection, "RetailerA", "TRUE");
  ApplyRetailersDisplayed(Choices({false, true, true}), &file);
  EXPECT_FALSE(sheets_[0]->Visible);
  // The choice still reaches the sheet and the key in memory, although neither the file nor a
  // backup appears.
  EXPECT_EQ(file.ReadString(kSheetsSection, "RetailerA", ""), "FALSE");
  EXPECT_FALSE(std::filesystem::exists(File()));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "ann_Sheets.bak"));
}

}  // namespace
}  // namespace rv
