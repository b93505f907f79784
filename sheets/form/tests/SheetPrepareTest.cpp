// Preparing a loaded sheet: its fields merged from the controls, the
// standard fields it lacks, its rate grid, the controls' preparation, and
// a load whose fields conflict failing without touching the sheet.
#include <gtest/gtest.h>

#include "core/data/RVConstants.h"
#include "platform/stream/Stream.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/form/tests/SheetFormFixture.h"

namespace rv {
namespace {

using test::Control;
using test::HasControl;
using test::LoadedSheet;

TEST(SheetPrepare, FieldsOfTheControlsAreMergedAndTheStandardOnesAdded) {
  auto sheet = LoadedSheet();
  TRVControlLinkList& links = sheet->GetLinks();
  // Sorted order is asserted first, so a broken merge stops the test before the lookups below.
  ASSERT_TRUE(links.Sorted());
  // Two edits of Price are one field.
  EXPECT_EQ(links.FindLinkList("Price", 0)->Count(), 2);
  // Every standard field is there, in the main table, without a control
  // where no control shows it.
  for (const TRVStdField& std : RVStdFieldNames) {
    const TRVLink* link = links.FindLink(std::string(std.Name), 0);
    EXPECT_EQ(link->DataTable(), "Products") << std.Name;
    EXPECT_EQ(link->Control(), nullptr) << std.Name;
    EXPECT_EQ(link->DataType(), std.DataType) << std.Name;
  }
  // The loop above leaves sizes out, so two are checked by hand: one standard field with a size of
  // 40 and one with 0.
  EXPECT_EQ(links.FindLink("stdProductName", 0)->DataSize(), 40);
  EXPECT_EQ(links.FindLink("stdNotes", 0)->DataSize(), 0);
  // The added standard fields must not bring in a second table name, and the shared table is
  // listed once however many fields use it.
  EXPECT_EQ(sheet->TableNames(), std::vector<std::string>{"Products"});
}

TEST(SheetPrepare, AnEditWithoutAFieldIsDroppedOutsideTheDesigner) {
  auto sheet = LoadedSheet();
  EXPECT_FALSE(HasControl(*sheet, "edNothing"));
  // IndexOf gives -1 for a field it does not find, so no link with an empty name is left behind
  // either.
  EXPECT_EQ(sheet->GetLinks().IndexOf("", -1), -1);

  TRVForm designed;
  test::DesignSheet(designed);
  TMemoryStream bytes(designed.SaveToBytes(false));
  TRVForm designer;
  // EditMode has to be set before the load, because the field-less edit is dropped while loading.
  // With the flag set it survives.
  designer.EditMode = true;
  designer.LoadFromStream(bytes);
  EXPECT_TRUE(HasControl(designer, "edNothing"));
}

TEST(SheetPrepare, RateEditsMakeTheRateGrid) {
  auto sheet = LoadedSheet();
  TRVRateDataGrid& rates = sheet->RateGrid();
  // An ASSERT, because the lines below read row 0 of the grid.
  ASSERT_EQ(rates.RowCount(), 1);
  EXPECT_EQ(rates.GetRateTable(0), "Products");
  EXPECT_EQ(rates.GetRateName(0), "DutyRate");
  EXPECT_EQ(rates.GetFriendlyName(0), "Duty");
  EXPECT_EQ(rates.GetRateDefault(0), 5);
  // Becoming a rate edit switches AllowDefaults off for this control. The plain float edit on the
  // next line keeps it, which shows the change is limited to rate edits.
  EXPECT_FALSE(Control<TRvcFloatEdit>(*sheet, "edDuty").AllowDefaults);
  EXPECT_TRUE(Control<TRvcFloatEdit>(*sheet, "edPrice").AllowDefaults);
}

TEST(SheetPrepare, ControlsArePreparedForFilling) {
  auto sheet = LoadedSheet();
  // Calculated fields show their block's direction; a CalcProc naming no
  // block is emptied.
  EXPECT_EQ(Control<TRvcFloatEdit>(*sheet, "edCost").Font.Color, 0x00FF0000);
  // The emptied CalcProc leaves the edit uncoloured too: it keeps the window text colour instead
  // of a direction's.
  EXPECT_EQ(Control<TRvcEdit>(*sheet, "edBogusCalc").RVLink().CalcProc, "");
  EXPECT_EQ(Control<TRvcEdit>(*sheet, "edBogusCalc").Font.Color, clWindowText);
  // Float edits remember their designed precision and are listed.
  EXPECT_EQ(sheet->GetFloatEdits().size(), 8u);
  EXPECT_EQ(Control<TRvcFloatEdit>(*sheet, "edPrice").DesignPrecision, 2);
  // Pop-ups without typing get the hand cursor; the design rectangle is
  // kept in pixels and inches.
  EXPECT_EQ(Control<TRvcPopupListEdit>(*sheet, "edColour").Cursor, -21);
  EXPECT_EQ(Control<TRvcFloatEdit>(*sheet, "edPrice").Cursor, 0);
  const TRvcEdit& price = Control<TRvcEdit>(*sheet, "edPrice");
  // The design is measured at 96 pixels to the inch. Left 96 gives 1.0 in DesignRect[0], and left
  // plus width, 96 + 96 = 192, gives 2.0 in DesignRect[2], so that element is the right edge and
  // not the width.
  EXPECT_EQ(price.DesignLeft, 96);
  EXPECT_EQ(price.DesignWidth, 96);
  EXPECT_DOUBLE_EQ(price.DesignRect[0], 1.0);
  EXPECT_DOUBLE_EQ(price.DesignRect[2], 2.0);
}

TEST(SheetPrepare, PopupsOfARateSectionListItsEntries) {
  // The design only names the section on the pop-up and sets no options itself, so whatever
  // OptionList returns later was filled in from the section's entries.
  auto design = [](TRVForm& sheet) {
    test::DesignSheet(sheet);
    TRVRateSection* freight = sheet.RateList().AddSection("Freight", "2026-01-01", false);
    freight->AddChild("Sea", "S", "12.5");
    freight->AddChild("Air", "A", "40");
    Control<TRvcPopupListEdit>(sheet, "edColour").SetRateSection("Freight");
  };
  auto sheet = LoadedSheet(nullptr, design);
  const std::vector<std::string>& options = Control<TRvcPopupListEdit>(*sheet, "edColour").OptionList();
  ASSERT_EQ(options.size(), 2u);
  // Only the start of each option is compared, since the text may go on after the entry's name.
  // The order is the one in which the entries were added.
  EXPECT_EQ(options[0].substr(0, 3), "Sea");
  EXPECT_EQ(options[1].substr(0, 3), "Air");
}

TEST(SheetPrepare, ProgressReportsEveryControl) {
  TRVForm designed;
  test::DesignSheet(designed);
  TMemoryStream bytes(designed.SaveToBytes(false));
  TRVForm sheet;
  std::vector<std::string> texts;
  int last = 0, total = 0;
  // The text "|" marks the steps counted per control. Each one overwrites last and total, so after
  // the load they hold the final step and the number of steps.
  sheet.OnProgress = [&](int, int, bool, const std::string&, const std::string& text, int sub, int subMax) {
    texts.push_back(text);
    if (text == "|") last = sub, total = subMax;
  };
  sheet.LoadFromStream(bytes);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Preparing Calculations"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Preparing Controls"), texts.end());
  // The field-less edit is gone before the controls are counted.
  EXPECT_EQ(total, 13);
  // The count has to run to its end, not stop one short of the announced maximum.
  EXPECT_EQ(last, total);
}

// The base design already has Price in Products. The extra edit claims the same field name for the
// table Other, which is the conflict.
void DesignConflict(TRVForm& sheet) {
  test::DesignSheet(sheet);
  test::AddControl<TRvcEdit>(sheet.GetPage(0), "edOtherPrice", "Price", 300).RVLink().SetDataTable("Other");
}

TEST(SheetPrepare, AFieldInTwoTablesFailsTheLoadAndKeepsTheSheet) {
  auto sheet = LoadedSheet();
  // A value is filled in first, so that the comparison at the end covers the sheet's data as well
  // as its design.
  sheet->GetLinks().SetData("12.5", "Price", 0);
  const std::string before = sheet->SaveToBytes(false);

  TRVForm conflicting;
  DesignConflict(conflicting);
  // Saving the conflicting design raises nothing here; the conflict is found only when the bytes
  // are loaded.
  TMemoryStream bytes(conflicting.SaveToBytes(false));
  try {
    sheet->LoadFromStream(bytes);
    // FAIL records the failure and returns from the test, so the handler below does not take it
    // for the expected exception.
    FAIL() << "a field in two tables loaded";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Duplicate DataNames"), std::string::npos) << e.what();
  }
  EXPECT_EQ(sheet->SaveToBytes(false), before);
  EXPECT_EQ(sheet->GetLinks().GetData("Price", 0), "12.5");
}

TEST(SheetPrepare, GridCellsAndAddressGridsJoinTheFields) {
  auto design = [](TRVForm& sheet) {
    test::DesignSheet(sheet);
    auto grid = std::make_unique<TrvcGrid>();
    grid->Name = "grLines";
    grid->DataTable = "Products";
    auto editor = std::make_unique<TRvcFloatEdit>();
    // The field name sits on the column's editor, not on the grid. With three rows, that one
    // editor has to yield three links.
    editor->RVLink().SetDataName("LinePrice");
    grid->RVColumnHdrs().AddColumn(std::move(editor));
    grid->SetNumRows(3);
    sheet.GetPage(1).AddControl(std::move(grid));
    auto address = std::make_unique<TrvcEnterpriseAddressGrid>();
    address->Name = "agFactory";
    address->CompanyLink().SetDataName("FactoryID");
    address->ContactLink().SetDataName("FactoryContactID");
    sheet.GetPage(1).AddControl(std::move(address));
  };
  auto sheet = LoadedSheet(nullptr, design);
  TRVControlLinkList& links = sheet->GetLinks();
  // Grid rows are numbered from 1 in the links, while single controls use 0. LinePrice is
  // therefore looked up under 1, 2 and 3.
  for (int row = 1; row <= 3; ++row) EXPECT_GE(links.IndexOf("LinePrice", row), 0) << row;
  // One address grid contributes two fields, its company and its contact.
  EXPECT_GE(links.IndexOf("FactoryID", 0), 0);
  EXPECT_GE(links.IndexOf("FactoryContactID", 0), 0);
  // The grid's float editor is prepared with the sheet's other float edits.
  EXPECT_EQ(sheet->GetFloatEdits().size(), 9u);
}

}  // namespace
}  // namespace rv
