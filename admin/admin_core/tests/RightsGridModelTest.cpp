// The rights grid's rows from an entry and the sheet list, and the save
// rule back into the entry's three lists, as tables of marks against the
// modes and items expected.
#include <gtest/gtest.h>

#include "admin/admin_core/RightsGridModel.h"
#include "core/data/QuoteInfo.h"
#include "core/data/SheetList.h"
#include "engine/users/UserDefs.h"

namespace rv {
namespace {

void AddSheet(TRVQuoteInfoList& list, const std::string& company, const std::string& name, const std::string& file) {
  TRVQuoteInfo info;
  info.Company = company;
  info.Name = name;
  info.FileName = file;
  list.AddCopy(info);
}

// Three sheets with the master in the middle of the server's list.
class RightsGridModelTest : public ::testing::Test {
protected:
  // With Kitchen ahead of the master, a model that merely copied the list order would fail the row
  // checks below.
  void SetUp() override {
    AddSheet(sheets_, "acme", "Kitchen Quote", "Kitchen");
    AddSheet(sheets_, "", "Master", "rvmaster");
    AddSheet(sheets_, "acme", "Bath Quote", "Bath");
  }
  TRVQuoteInfoList sheets_;
};

// A sheet's mark is the list's mode, turned round if the sheet's file is among the items. View has
// mode 1 and no items, so all rows are marked; edit has mode 0 and the item "Bath", so Bath alone
// is marked.
TEST_F(RightsGridModelTest, DefaultRowFirstThenTheMasterThenTheListOrder) {
  TRVUserDatabaseRights rights;
  rights.ViewList.Mode = 1;
  rights.EditList.Mode = 0;
  rights.EditList.Items = {"Bath"};
  rights.PictureList.Mode = 0;
  // The lower-case "kitchen" still has to match the file "Kitchen". Being obsolete changes the
  // row's text only; its marks follow the same rule as the others.
  rights.ObsoleteSheets = {"kitchen"};
  const std::vector<TRightsRow> rows = BuildRightsRows(rights, sheets_);
  // One default row and three sheets make four. The check is fatal because the lines below index
  // into the rows.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].Text, kDefaultRightsText);
  EXPECT_EQ(rows[0].Marks, (std::array<bool, 3>{true, false, false}));
  EXPECT_EQ(rows[1].FileName(), "rvmaster");
  // A row's text is the optional prefix, the company in capitals, the sheet's name and, after the
  // bar, its file name.
  EXPECT_EQ(rows[2].Text, "OBSOLETE ACME :  Kitchen Quote|Kitchen");
  EXPECT_EQ(rows[3].Text, "ACME :  Bath Quote|Bath");
  EXPECT_EQ(rows[3].Marks, (std::array<bool, 3>{true, true, false}));
  EXPECT_EQ(rows[2].Marks, (std::array<bool, 3>{true, false, false}));
}

// One row of the save table: the marks put into the grid, and the mode and items expected in the
// view and edit lists afterwards.
struct TSaveCase {
  const char* Name;
  // Marks per row as "VEP" letters: default, master, Kitchen, Bath.
  std::vector<const char*> Marks;
  int ViewMode;
  std::vector<std::string> ViewItems;
  int EditMode;
  std::vector<std::string> EditItems;
};

// The default row's mark becomes the list's mode, and the items are the files of the sheets whose
// mark differs from it, in row order. With the default marked and Kitchen cleared, view is saved
// as mode 1 with the item "Kitchen"; when all rows agree the items are empty.
TEST_F(RightsGridModelTest, SaveRuleStoresTheDefaultModeAndTheSheetsThatDiffer) {
  const TSaveCase cases[] = {
      {"default marked, one sheet cleared", {"V", "V", "", "V"}, 1, {"Kitchen"}, 0, {}},
      {"default unmarked, two marked", {"", "", "VE", "V"}, 0, {"Kitchen", "Bath"}, 0, {"Kitchen"}},
      {"master differs from the default", {"VE", "", "VE", "VE"}, 1, {"rvmaster"}, 1, {"rvmaster"}},
      {"all alike", {"VE", "VE", "VE", "VE"}, 1, {}, 1, {}},
  };
  for (const TSaveCase& c : cases) {
    TRVUserDatabaseRights rights;
    rights.DatabaseName = "Demo";
    rights.Access = 0;
    // This leftover item has to be gone after the save, which shows that the items are built anew
    // from the rows and not added to the old ones.
    rights.PictureList.Items = {"kept?"};
    std::vector<TRightsRow> rows = BuildRightsRows(rights, sheets_);
    // The marks in the table follow the order BuildRightsRows gives: default, master, Kitchen,
    // Bath. Another row order would put them on the wrong sheets.
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::string marks = c.Marks[r];
      // A letter missing from the string means an unmarked box. The third mark, for pictures, is
      // off in each case.
      rows[r].Marks = {marks.find('V') != std::string::npos, marks.find('E') != std::string::npos, false};
    }
    SaveRightsRows(rows, rights);
    EXPECT_EQ(rights.ViewList.Mode, c.ViewMode) << c.Name;
    EXPECT_EQ(rights.ViewList.Items, c.ViewItems) << c.Name;
    EXPECT_EQ(rights.EditList.Mode, c.EditMode) << c.Name;
    EXPECT_EQ(rights.EditList.Items, c.EditItems) << c.Name;
    // Pictures: the default unmarked and no sheet marked.
    EXPECT_EQ(rights.PictureList.Mode, 0) << c.Name;
    EXPECT_TRUE(rights.PictureList.Items.empty()) << c.Name;
    // Access belongs to the same entry but not to the grid, so a save must leave it as it was.
    EXPECT_EQ(rights.Access, 0) << c.Name;
    // Read back, the saved lists give every row the marks it had.
    const std::vector<TRightsRow> again = BuildRightsRows(rights, sheets_);
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(again[r].Marks, rows[r].Marks) << c.Name << " row " << r;
  }
}

// The default row takes part in the menu's check-all commands. Since its mark is saved as the
// list's mode, such a command also decides the rights for sheets added later.
TEST_F(RightsGridModelTest, CheckAllMarksTheDefaultRowToo) {
  TRVUserDatabaseRights rights;
  rights.ViewList.Mode = 0;
  rights.EditList.Mode = 0;
  rights.PictureList.Mode = 0;
  std::vector<TRightsRow> rows = BuildRightsRows(rights, sheets_);
  ApplyRightsMenuItem(rows, TRightsMenuItem::View, true);
  // The marks stand in the order view, edit, pictures, and the View command may touch the first
  // one only.
  for (const TRightsRow& row : rows) EXPECT_EQ(row.Marks, (std::array<bool, 3>{true, false, false}));
  ApplyRightsMenuItem(rows, TRightsMenuItem::AllThree, true);
  // Applying Selected through this call changes nothing: the marks set by AllThree have to be
  // still there on the next line.
  ApplyRightsMenuItem(rows, TRightsMenuItem::Selected, false);
  for (const TRightsRow& row : rows) EXPECT_EQ(row.Marks, (std::array<bool, 3>{true, true, true}));
  ApplyRightsMenuItem(rows, TRightsMenuItem::Pictures, false);
  for (const TRightsRow& row : rows) EXPECT_EQ(row.Marks, (std::array<bool, 3>{true, true, false}));
}

// The file part after the bar is cut off, then the text is split behind its first colon, so
// "Kitchen: Deluxe" keeps its own colon in the tail. The prefix is found in any case but needs a
// blank after it, which is why "OBSOLETEACME" stays a company name. Without a colon the whole text
// is the head.
TEST(RightsCaptionTest, SplitsAfterTheFirstColonAndDropsTheObsoletePrefix) {
  struct {
    const char* Text;
    const char* Head;
    const char* Tail;
    bool Obsolete;
  } const cases[] = {
      {"ACME :  Kitchen: Deluxe|Kitchen", "ACME :", "  Kitchen: Deluxe", false},
      {"obsolete ACME :  Bath|Bath", "ACME :", "  Bath", true},
      {"Master|RVMaster", "Master", "", false},
      {"Default setting for new sheets", "Default setting for new sheets", "", false},
      {"OBSOLETEACME :  x|x", "OBSOLETEACME :", "  x", false},
  };
  for (const auto& c : cases) {
    const TSheetCaption caption = SplitSheetCaption(c.Text);
    EXPECT_EQ(caption.Head, c.Head) << c.Text;
    EXPECT_EQ(caption.Tail, c.Tail) << c.Text;
    EXPECT_EQ(caption.Obsolete, c.Obsolete) << c.Text;
  }
  // The sheet column gets what three mark columns of 48 and a margin of 4 leave: 400 - 144 - 4 =
  // 252.
  EXPECT_EQ(SheetColumnWidth(400), 400 - 3 * 48 - 4);
}

}  // namespace
}  // namespace rv
