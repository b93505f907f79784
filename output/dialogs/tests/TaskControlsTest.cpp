/*
 * Exercises the text and list properties of the task and parameter controls, largely through
 * SetPropText and GetPropText, so the published property path is tested along with the classes'
 * own methods. Each test builds its own controls and shares no state with the others. Table-driven
 * cases print their input text on failure, which tells the rows of one loop apart. The last test
 * feeds values just outside the limits and expects EPropertyError.
 */
#include <gtest/gtest.h>

#include "core/xml/Properties.h"
#include "output/dialogs/ParamControls.h"

namespace rv {
namespace {

TEST(TaskListBox, ListTextsRoundTrip) {
  struct Case {
    const char* items;
    std::vector<std::string> expected;
    // Differs from items where the closing semicolon was missing: "A;B" comes back as "A;B;",
    // while empty text gives no items, not one empty item.
    const char* back;
  } cases[] = {
      {"A;B;", {"A", "B"}, "A;B;"},
      {"A;B", {"A", "B"}, "A;B;"},
      {"", {}, ""},
      {"One;;Three;", {"One", "", "Three"}, "One;;Three;"},
  };
  for (const Case& c : cases) {
    TTaskListBox box;
    SetPropText(box, "ItemsText", c.items);
    EXPECT_EQ(box.Items, c.expected) << c.items;
    EXPECT_EQ(GetPropText(box, "ItemsText"), c.back) << c.items;
  }
}

TEST(TaskListBox, CheckedTextStarAndNames) {
  TTaskListBox box;
  box.SetItemsText("Alpha;Beta;Gamma;Delta;Epsilon;");
  SetPropText(box, "CheckedItemsAsText", "*");
  EXPECT_EQ(GetPropText(box, "CheckedItemsAsText"), "Alpha;Beta;Gamma;Delta;Epsilon;");
  // Names match without regard to case and come back in the list's spelling; "Missing" is no item
  // and is dropped without an error.
  SetPropText(box, "CheckedItemsAsText", "beta;EPSILON;Missing;");
  EXPECT_EQ(box.CheckedItemsAsText(), "Beta;Epsilon;");
  SetPropText(box, "CheckedItemsAsText", "");
  EXPECT_EQ(box.CheckedItemsAsText(), "");
}

TEST(TaskExportGrid, ItemsChecksAndAlternateNames) {
  TTaskExportGrid grid;
  SetPropText(grid, "ItemsText", " Db1 ;Db2;");
  ASSERT_EQ(grid.Rows.size(), 2u);
  EXPECT_EQ(grid.Rows[0].Database, "Db1");
  EXPECT_EQ(GetPropText(grid, "ItemsText"), "Db1;Db2;");

  // Db2 gets a name first so that the next assignment proves it clears rows its text leaves out.
  grid.Rows[1].ExportedName = "Old";
  SetPropText(grid, "AlternateNames", "Db1=Sales;");
  EXPECT_EQ(grid.Rows[0].ExportedName, "Sales");
  EXPECT_EQ(grid.Rows[1].ExportedName, "");
  EXPECT_EQ(GetPropText(grid, "AlternateNames"), "Db1=Sales;Db2=;");

  SetPropText(grid, "CheckedItemsAsText", "*");
  EXPECT_EQ(grid.CheckedItemsAsText(), "Db1;Db2;");
  SetPropText(grid, "CheckedItemsAsText", "db2;");
  EXPECT_EQ(grid.CheckedItemsAsText(), "Db2;");
}

TEST(TaskFloatEdit, ReadsTolerantlyWritesFourDecimalsWithPoint) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"letters", 0}, {"", 0}, {" 2.5 ", 2.5}, {"-3,25", -3.25}, {"1e3x", 0}};
  for (const Case& c : cases) {
    TTCLabeledFloatEdit edit;
    edit.Text = c.text;
    EXPECT_DOUBLE_EQ(edit.Value(), c.value) << c.text;
  }
  TTCLabeledFloatEdit edit;
  SetPropText(edit, "Value", "2.5");
  EXPECT_EQ(edit.Text, "2.5000");
  edit.SetValue(-0.12345);
  EXPECT_EQ(edit.Text, "-0.1235");
}

TEST(ParamControlBounds, ExtentsAndListLengthsAreChecked) {
  TParamEdit edit;
  EXPECT_THROW(SetPropText(edit, "Width", "32768"), EPropertyError);
  EXPECT_THROW(SetPropText(edit, "Left", "-1"), EPropertyError);
  SetPropText(edit, "Height", "32767");
  EXPECT_EQ(edit.Height, 32767);
  TTaskListBox box;
  std::string many;
  // The <= makes one item more than kMaxParamItems.
  for (std::size_t i = 0; i <= kMaxParamItems; ++i) many += "x;";
  EXPECT_THROW(box.SetItemsText(many), EPropertyError);
  TParamComboBox combo;
  EXPECT_THROW(combo.GetClassInfo().FindProperty("Items")->SetList(combo, std::vector<std::string>(kMaxParamItems + 1)),
               EPropertyError);
}

}  // namespace
}  // namespace rv
