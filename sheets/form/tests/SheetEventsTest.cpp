// What a prepared sheet does with its controls' notifications (typed
// values, defaults, required fields, clicks on a locked sheet, unit
// changes, pictures) and the switches over all its controls.
#include <gtest/gtest.h>

#include "sheets/controls/RVPictureHolder.h"
#include "sheets/form/tests/SheetFormFixture.h"

namespace rv {
namespace {

using test::Control;
using test::LoadedSheet;
using test::ProductRow;

// The design step that the fixture hands to LoadedSheet. It adds to the shared design, so
// DesignSheet must run first: GetPage(1) below needs the second page it makes.
void DesignWithUnitsAndPicture(TRVForm& sheet) {
  test::DesignSheet(sheet);
  TRVPage& sizes = sheet.GetPage(1);
  // AffectedFields ties a unit edit to the fields converted when its unit changes. Volume and
  // Weight get their edits here so that UnitChangesConvertTheirFields has something to convert.
  test::AddControl<TRvcCubeUOMEdit>(sizes, "edCubeUnit", "CubeUnit", 200).AffectedFields = {"Volume"};
  test::AddControl<TRvcFloatEdit>(sizes, "edVolume", "Volume", 230);
  test::AddControl<TRvcWeightUOMEdit>(sizes, "edWeightUnit", "WeightUnit", 260).AffectedFields = {"Weight"};
  test::AddControl<TRvcFloatEdit>(sizes, "edWeight", "Weight", 290);
  // The picture's link reads the table Picture, yet the picture test expects the stored identity
  // to carry Products, so the two table names must stay different here.
  test::AddControl<TrvcPicture>(sizes, "pcMain", "MainPicture", 320).RVLink().SetDataTable("Picture");
  TNgGraphicsDocument& graphics = sheet.QuoteGraphics();
  // The page size in inches decides the background's pixels:
  // ZoomSizesTheBackgroundsAndScalesTheEdits counts on 11 by 8.5.
  for (int i = 0; i < 2; ++i) {
    TNgGraphicsPage& page = graphics.GetPage(graphics.AddPage());
    page.Width = 11;
    page.Height = 8.5;
  }
}

class SheetEvents : public ::testing::Test {
protected:
  // The sheet is loaded by its member initializer before this runs. The fill gives Price and Cost
  // but no Supplier, which is why the required-field test finds Supplier missing.
  void SetUp() override {
    ProductRow(grid, {{"Price", "12.5"}, {"Cost", "4"}});
    sheet->SetQuoteData(grid, nullptr, nullptr, 0);
  }
  std::unique_ptr<TRVForm> sheet = LoadedSheet(nullptr, DesignWithUnitsAndPicture);
  TRVProductDataGrid grid;
  TRVControlLinkList& links() { return sheet->GetLinks(); }
};

// Follows one typed value from an edit to the field's data, on to the second edit of the same
// field, and then a changed Cost through its calculation block to Total.
TEST_F(SheetEvents, TypingInOneEditOfAFieldUpdatesTheOtherAndRunsItsBlock) {
  // The fill's recalculation changed Total.
  EXPECT_TRUE(sheet->GetModified());
  // Cleared so that the check after the typing proves that the typing itself marks the sheet.
  sheet->SetModified(false);
  TRvcFloatEdit& price = Control<TRvcFloatEdit>(*sheet, "edPrice");
  // Enter, type, leave: the results are checked after DoExit, when the edit has been left. The
  // field holds the text as typed, 7.5, while the other edit shows it with two decimals, 7.50.
  price.DoEnter();
  price.TextTyped("7.5", 3);
  price.DoExit();
  EXPECT_EQ(links().GetData("Price", 0), "7.5");
  EXPECT_EQ(Control<TRvcFloatEdit>(*sheet, "edPriceAgain").Text(), "7.50");
  EXPECT_TRUE(sheet->GetModified());

  // Cost names the forward block: changing it recalculates Total.
  TRvcFloatEdit& cost = Control<TRvcFloatEdit>(*sheet, "edCost");
  // Hands the new value over without the typing steps. A Cost of 5 must give a Total of 10.
  cost.ChangeData(&cost.RVLink(), "5");
  EXPECT_EQ(links().GetData("Total", 0), "10");
}

TEST_F(SheetEvents, ChangeDefaultStoresTheDefaultAndRelaysIt) {
  std::vector<std::string> heard;
  // The callback fills the list that the test compares at the end, so a notification that never
  // came leaves it empty and the comparison fails.
  sheet->Events.OnChangeDefault = [&](TPersistent* sender, const std::string& name, int position,
                                      const std::string& value) {
    heard = {sender ? "control" : "none", name, std::to_string(position), value};
  };
  TRvcEdit& supplier = Control<TRvcEdit>(*sheet, "edSupplier");
  supplier.ChangeDefault(&supplier.RVLink(), "Acme");
  EXPECT_EQ(links().FindLink("Supplier", 0)->DefaultString(), "Acme");
  EXPECT_TRUE(sheet->DefaultsChanged());
  EXPECT_EQ(heard, (std::vector<std::string>{"control", "Supplier", "0", "Acme"}));
}

TEST_F(SheetEvents, MissingRequiredFieldsNameTheirPagesAndFields) {
  int told = 0;
  // Counts the notifications, so that one change of a required field is seen to be told once and
  // not once per missing field.
  sheet->Events.OnRequiredChanged = [&](TRVForm&) { ++told; };
  // Supplier is required and empty; Price is required and filled.
  Control<TRvcEdit>(*sheet, "edSupplier").OnRequiredChange(nullptr);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(sheet->MissingPages(), std::vector<std::string>{"Sizes"});
  EXPECT_EQ(sheet->MissingTables(), std::vector<std::string>{"Products"});
  // Stops the test here if the list is empty, because the next lines index into it.
  ASSERT_EQ(sheet->MissingEntries().size(), 1u);
  EXPECT_EQ(sheet->MissingEntries()[0].Text, "Sizes|Supplier");
  EXPECT_EQ(sheet->MissingEntries()[0].Control, &Control<TRvcEdit>(*sheet, "edSupplier"));
  // Tabs are asked by page index: 0 is Costs, whose Price is filled, and 1 is Sizes, which holds
  // the empty Supplier.
  EXPECT_FALSE(sheet->TabShowsMissing(0));
  EXPECT_TRUE(sheet->TabShowsMissing(1));

  // Both edits of an empty required Price are listed, sorted.
  links().SetData("", "Price", 0);
  // The data was set directly on the links, so the lists are collected again by hand before they
  // are read.
  sheet->CollectMissingRequired();
  // Two edits of Price plus the one Supplier make three entries, and sorting by text puts Costs
  // before Sizes.
  ASSERT_EQ(sheet->MissingEntries().size(), 3u);
  EXPECT_EQ(sheet->MissingEntries()[0].Text, "Costs|Price");
  EXPECT_EQ(sheet->MissingEntries()[1].Text, "Costs|Price");
  EXPECT_EQ(sheet->MissingPages().size(), 2u);
  // A disabled sheet shows no red tabs.
  sheet->SetEnabled(false);
  // Page 0 has two missing entries by now, so the false answer comes from the disabled state and
  // not from an empty list.
  EXPECT_FALSE(sheet->TabShowsMissing(0));
}

TEST_F(SheetEvents, AClickOnALockedSheetAsksForWorkInProgress) {
  int clicks = 0;
  sheet->Events.OnLockedControlClick = [&](TRVForm&, int) { ++clicks; };
  TRvcEdit& supplier = Control<TRvcEdit>(*sheet, "edSupplier");
  supplier.KeyDown('A', 0);
  // The same key on the unlocked sheet must not be reported, otherwise the count below would say
  // nothing about the lock.
  EXPECT_EQ(clicks, 0);
  sheet->SetLocked(true);
  EXPECT_TRUE(supplier.Locked());
  supplier.KeyDown('A', 0);
  Control<TRvcDraw>(*sheet, "ckApproved").Click();
  // One for the key and one for the click on the check mark. The refused click also leaves
  // Approved without a value.
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(links().GetData("Approved", 0), "");
}

// Each case stores a value under one unit, changes the unit field and reads the value back. For
// example 10 in becomes 10 x 2.54 = 25.4 cm, and 1 cubic foot becomes 12 x 12 x 12 = 1728 cubic
// inches.
TEST_F(SheetEvents, UnitChangesConvertTheirFields) {
  struct Case {
    const char* UnitField;
    const char* From;
    const char* To;
    const char* Field;
    const char* Value;
    const char* Expected;
  };
  const Case cases[] = {
      {"LengthUnit", "in", "cm", "Length", "10", "25.4"},
      {"LengthUnit", "ft", "in", "Width", "2", "24"},
      {"CubeUnit", "cft", "cin", "Volume", "1", "1728"},
      {"WeightUnit", "kg", "lbs", "Weight", "10", "22.0462262185"},
      // Nothing converts from millimetres or an unknown code: the value stays.
      {"LengthUnit", "mm", "in", "Length", "30", "30"},
      {"LengthUnit", "furlong", "in", "Length", "30", "30"},
      // An empty value stays empty.
      {"LengthUnit", "in", "cm", "Width", "", ""},
  };
  for (const Case& c : cases) {
    // The order matters: setting the starting unit may itself convert what the field still holds
    // from the case before, so the value goes in after it and the target unit last.
    links().SetData(c.From, c.UnitField, 0);
    links().SetData(c.Value, c.Field, 0);
    links().SetData(c.To, c.UnitField, 0);
    const std::string got = links().GetData(c.Field, 0);
    // Expected texts with a decimal point are compared as numbers within 1e-6, the rest as exact
    // text. The empty expectation has to take the text branch, because std::stod throws on an
    // empty string.
    if (std::string(c.Expected).find('.') != std::string::npos)
      EXPECT_NEAR(std::stod(got), std::stod(c.Expected), 1e-6) << c.From << "->" << c.To;
    else
      EXPECT_EQ(got, c.Expected) << c.From << "->" << c.To;
  }
}

// A fill writes LengthUnit as well as Length, and that must not count as a unit change: 254 stays
// 254. The master's 100 is converted for the comparison alone, by the factor 2.54.
TEST_F(SheetEvents, FillingConvertsNothingButComparesInTheCurrentUnit) {
  TRVProductDataGrid row;
  ProductRow(row, {{"LengthUnit", "cm"}, {"Length", "254"}});
  TRVProductDataGrid master;
  ProductRow(master, {{"LengthUnit", "in"}, {"Length", "100"}});
  sheet->SetCompareData(row, master, 0);
  EXPECT_EQ(links().GetData("Length", 0), "254");
  const TRVLink& length = *links().FindLink("Length", 0);
  // 100 in is 254 cm: equal once the master is read in centimetres.
  EXPECT_NEAR(length.CompareFactor(), 2.54, 1e-9);
  EXPECT_EQ(length.CompareState(), rcsSameAsMaster);
}

TEST_F(SheetEvents, AChangedPictureIsStoredWithTheProductsIdentity) {
  TrvcPicture& picture = Control<TrvcPicture>(*sheet, "pcMain");
  int told = 0;
  sheet->Events.OnPictureChange = [&](TrvcPicture& p, int) {
    ++told;
    EXPECT_EQ(&p, &picture);
  };
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  picture.SetGraphic(image);
  // SetGraphic comes before this reset, so the modified flag checked below can only come from
  // OnPictureChanged.
  sheet->SetModified(false);
  picture.OnPictureChanged(&picture);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(picture.GetPictureInfo().TableName, "Products");
  EXPECT_EQ(picture.GetPictureInfo().ModelNumber, "M-100");
  EXPECT_EQ(picture.GetPictureInfo().FieldName, "MainPicture");
  EXPECT_TRUE(sheet->GetModified());
  EXPECT_TRUE(picture.RVLink().Modified());
  // The field's data is the picture's packed form, so a save of the product row carries the image
  // itself.
  EXPECT_EQ(links().GetData("MainPicture", 0), picture.GetPackedData());
  EXPECT_TRUE(sheet->PicturesPresent());
}

// Turns sheet-wide switches on and off again and checks that a control's own options win
// afterwards: an edit designed read-only stays read-only, and one designed invisible stays hidden.
TEST_F(SheetEvents, SwitchesReachEveryControl) {
  TRvcEdit& fixed = Control<TRvcEdit>(*sheet, "edSupplier");
  fixed.SetOptions(soVisible | soReadOnly);
  TRvcEdit& hidden = Control<TRvcEdit>(*sheet, "edBogusCalc");
  // No option bits at all, so soVisible is missing and the edit must stay hidden even after the
  // sheet is enabled again.
  hidden.SetOptions(0);
  TRvcEdit& price = Control<TRvcEdit>(*sheet, "edPrice");

  sheet->SetReadOnly(true);
  EXPECT_TRUE(price.ReadOnly);
  EXPECT_TRUE(Control<TRvcDraw>(*sheet, "ckApproved").ReadOnly);
  sheet->SetReadOnly(false);
  EXPECT_FALSE(price.ReadOnly);
  EXPECT_TRUE(fixed.ReadOnly);

  sheet->SetEnabled(false);
  EXPECT_FALSE(price.Visible);
  EXPECT_FALSE(Control<TrvcPicture>(*sheet, "pcMain").Visible);
  sheet->SetEnabled(true);
  EXPECT_TRUE(price.Visible);
  EXPECT_FALSE(hidden.Visible);
  EXPECT_TRUE(Control<TrvcPicture>(*sheet, "pcMain").Visible);

  sheet->SetShowPictures(false);
  EXPECT_FALSE(Control<TrvcPicture>(*sheet, "pcMain").ShowPicture());
  sheet->SetPicturesLocked(true);
  EXPECT_FALSE(Control<TrvcPicture>(*sheet, "pcMain").PicturesUnlocked);

  sheet->SetDebugMode(true);
  // The flag is read once through the sheet and once through an edit, since a control looks at its
  // own Environment().
  EXPECT_TRUE(sheet->Environment().Debug);
  EXPECT_TRUE(price.Environment().Debug);
  sheet->SetTraceMode(true);
  EXPECT_TRUE(sheet->Calculator().TraceMode);
}

TEST_F(SheetEvents, ZoomSizesTheBackgroundsAndScalesTheEdits) {
  TRvcEdit& price = Control<TRvcEdit>(*sheet, "edPrice");
  sheet->SetZoom(1.0);  // the current zoom: nothing moves
  EXPECT_EQ(price.Left, 96);
  sheet->SetZoom(1.5);
  // 11 in x 96 pixels x 1.5 = 1584, and in height 8.5 x 96 x 1.5 = 1224. The edit's Left follows
  // the same factor: 96 x 1.5 = 144.
  EXPECT_EQ(sheet->GetPage(0).BGImage().Width, 1584);
  EXPECT_EQ(sheet->GetPage(0).BGImage().Height, 1224);
  EXPECT_EQ(price.Left, 144);
  EXPECT_EQ(price.Width, 144);
}

}  // namespace
}  // namespace rv
