// Filling a prepared sheet from product rows and reading it back: values,
// master values, rates, precision from the product row, default options,
// translations, new products, status bytes and script errors.
#include <gtest/gtest.h>

#include "core/data/BatchFiles.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/form/tests/SheetFormFixture.h"

namespace rv {
namespace {

using test::Control;
using test::LoadedSheet;
using test::ProductRow;

// Carries product rows into a quote sheet and reads the result back through the sheet's links, by
// field name and position. ProductRow writes named cells into a grid, SetQuoteData or
// SetCompareData copies a row of it to the sheet, and the calculation blocks then derive further
// values. Within a test the sheet keeps its state from step to step, so later checks often depend
// on what an earlier fill left behind. Tests that need other controls or scripts replace the
// prepared sheet before they fill it.
class SheetFill : public ::testing::Test {
protected:
  std::unique_ptr<TRVForm> sheet = LoadedSheet();
  TRVProductDataGrid grid;
  // Asks the current sheet on each call, so it stays right after a test assigns a new sheet. A
  // reference kept across such an assignment would dangle.
  TRVControlLinkList& links() { return sheet->GetLinks(); }
};

TEST_F(SheetFill, SetQuoteDataFillsEveryFieldOfTheRowAndRecalculates) {
  // Cost is what Total is worked out from: ForwardCalcs doubles it, 4 * 2 = 8. Unrelated names no
  // field of the sheet and has to be passed over, where a rate without a field throws.
  ProductRow(grid, {{"Price", "12.5"}, {"Cost", "4"}, {"Supplier", "Acme"}, {"Unrelated", "x"}});
  sheet->SetModified(true);
  sheet->SetQuoteData(grid, nullptr, nullptr, 0);
  EXPECT_EQ(sheet->GetModelNumber(), "M-100");
  EXPECT_EQ(sheet->GetDashCode(), "A");
  EXPECT_EQ(links().GetData("Price", 0), "12.5");
  // Two edits share the Price field. The link keeps the text of the cell, "12.5", while the edit
  // shows it with its two visible decimals.
  EXPECT_EQ(Control<TRvcFloatEdit>(*sheet, "edPriceAgain").Text(), "12.50");
  EXPECT_EQ(links().GetData("Supplier", 0), "Acme");
  // The main block ran after the fill.
  EXPECT_EQ(links().GetData("Total", 0), "8");
  // A pop-up left empty takes its default option's value.
  EXPECT_EQ(links().GetData("LengthUnit", 0), "in");
  EXPECT_FALSE(sheet->Filling());

  // A second row replaces every value; what it lacks is empty.
  TRVProductDataGrid other;
  // Without a Cost the condition in ForwardCalcs is false and nothing is assigned to Total. The
  // empty Total below therefore shows that the fill itself cleared the 8 of the first row.
  ProductRow(other, {{"Price", "3"}}, "M-200", "");
  sheet->SetQuoteData(other, nullptr, nullptr, 0);
  EXPECT_EQ(links().GetData("Supplier", 0), "");
  EXPECT_EQ(links().GetData("Total", 0), "");
  EXPECT_EQ(sheet->GetModelNumber(), "M-200");
}

TEST_F(SheetFill, ItemsOfAMultiItemCellGoToTheirPositions) {
  // LoadedSheet takes a plain function pointer, so a design lambda must not capture anything.
  auto design = [](TRVForm& s) {
    test::DesignSheet(s);
    test::AddControl<TRvcEdit>(s.GetPage(1), "edSize2", "Sizes", 200).RVLink().SetDataPosition(2);
  };
  sheet = LoadedSheet(nullptr, design);
  const std::string sep(1, kItemSep);
  // Each item is closed by the separator and positions count from 1, so S, M and L are items 1 to
  // 3 and the edit at position 2 gets M.
  ProductRow(grid, {{"Sizes", "S" + sep + "M" + sep + "L" + sep}});
  sheet->SetQuoteData(grid, nullptr, nullptr, 0);
  EXPECT_EQ(links().GetData("Sizes", 2), "M");
}

TEST_F(SheetFill, TheGridsNullValueIsNoValueOnTheSheet) {
  auto design = [](TRVForm& s) {
    test::DesignSheet(s);
    test::AddControl<TRvcEdit>(s.GetPage(1), "edSize2", "Sizes", 200).RVLink().SetDataPosition(2);
  };
  sheet = LoadedSheet(nullptr, design);
  const std::string sep(1, kItemSep), mark = kNullText;
  struct Case {
    const char* name;
    std::string nullValue, sizes, supplier;
    std::string size2, supplierShown;
  };
  const Case cases[] = {
      // An import marks what its file does not give.
      {"item beyond the cell's last", mark, "S" + sep, "Acme", "", "Acme"},
      {"marked item and cell", mark, "S" + sep + mark + sep, mark, "", ""},
      // In a grid without a null value the mark is data ("keep the stored
      // value" when saved) and goes through as it stands.
      {"grid without a null value", "", mark + sep + mark + sep, mark, mark, mark},
  };
  // The sheet is shared by the cases while the grid is new in each. The second case thus has to
  // clear the Acme that the first one left in Supplier.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRVProductDataGrid row;
    row.SetNullValue(c.nullValue);
    ProductRow(row, {{"Sizes", c.sizes}, {"Supplier", c.supplier}});
    sheet->SetQuoteData(row, nullptr, nullptr, 0);
    EXPECT_EQ(links().GetData("Sizes", 2), c.size2);
    EXPECT_EQ(links().GetData("Supplier", 0), c.supplierShown);
  }
}

TEST_F(SheetFill, AddressGridsAskForTheirListsOnlyOutsideAFill) {
  auto design = [](TRVForm& s) {
    test::DesignSheet(s);
    // This control is set up through two links, one for the company and one for the contact, so it
    // is built by hand: the AddControl helper sets a single link.
    auto address = std::make_unique<TrvcEnterpriseAddressGrid>();
    address->Name = "agFactory";
    address->CompanyLink().SetDataName("FactoryID");
    address->CompanyLink().SetDataTable(test::kTable);
    address->ContactLink().SetDataName("FactoryContactID");
    address->ContactLink().SetDataTable(test::kTable);
    s.GetPage(1).AddControl(std::move(address));
  };
  sheet = LoadedSheet(nullptr, design);
  int asked = 0;
  sheet->Events.OnGetAddressLists = [&](TRVForm&, TAddressListPtr&, TAddressListPtr&) { ++asked; };
  const std::string id = "{12345678-1234-1234-1234-123456789ABC}";
  ProductRow(grid, {{"FactoryID", id}});
  sheet->SetQuoteData(grid, nullptr, nullptr, 0);
  EXPECT_EQ(links().GetData("FactoryID", 0), id);
  EXPECT_EQ(asked, 0);
  // A different id from the filled one, set outside a fill. The same kind of change that passed
  // silently during SetQuoteData now asks for the lists once.
  links().SetData("{87654321-1234-1234-1234-123456789ABC}", "FactoryID", 0);
  EXPECT_EQ(asked, 1);
}

TEST_F(SheetFill, DecimalPlacesOfTheProductRowWidenTheShownPrecision) {
  struct Case {
    const char* Float;
    const char* Currency;
    int Price;   // RndVisible of a plain float edit (designed 2, RndData 6)
    int Retail;  // of the currency edit
  };
  // The row's places are added to the designed 2 and the sum is capped at 6: 3 gives 5, while 9
  // would give 11 and shows 6. The float column acts on edPrice and the currency column on
  // edRetail, which has a currency symbol.
  const Case cases[] = {
      {"3", "1", 5, 3},
      {"9", "0", 6, 2},
      {"two", "", 2, 2},  // no integer, and an empty cell: 0
      {"", "4", 2, 6},
  };
  // One sheet goes through all the cases, so each fill must start from the designed precision. If
  // places were added to the last result, the third case could not come back from 6 to 2.
  for (const Case& c : cases) {
    TRVProductDataGrid row;
    ProductRow(row, {{"stdDecimalPlacesFloat", c.Float}, {"stdDecimalPlacesCurrency", c.Currency}});
    sheet->SetQuoteData(row, nullptr, nullptr, 0);
    EXPECT_EQ(Control<TRvcFloatEdit>(*sheet, "edPrice").RndVisible, c.Price) << c.Float;
    EXPECT_EQ(Control<TRvcFloatEdit>(*sheet, "edRetail").RndVisible, c.Retail) << c.Currency;
  }
  // A row without either column leaves the precision as it stands.
  TRVProductDataGrid plain;
  // The 6 checked below is what the last case left, 2 + 4.
  ProductRow(plain, {{"Price", "1"}});
  sheet->SetQuoteData(plain, nullptr, nullptr, 0);
  EXPECT_EQ(Control<TRvcFloatEdit>(*sheet, "edRetail").RndVisible, 6);
  // A new product goes back to the designed precision.
  sheet->InitNewProduct("N-1", "", nullptr, false);
  EXPECT_EQ(Control<TRvcFloatEdit>(*sheet, "edRetail").RndVisible, 2);
  EXPECT_EQ(Control<TRvcFloatEdit>(*sheet, "edPrice").RndVisible, 2);
}

TEST_F(SheetFill, RatesFillTheirFieldsAndReadBack) {
  ProductRow(grid, {{"Price", "1"}});
  TRVRateDataGrid rates;
  rates.AddRate("Products", "DutyRate", "Duty", 7.25, 0, 5);
  sheet->SetQuoteData(grid, nullptr, &rates, 0);
  EXPECT_EQ(links().GetData("DutyRate", 0), "7.25");
  // Filling a rate sets its master value too, so a rate that has just been filled equals its
  // master.
  EXPECT_EQ(links().FindLink("DutyRate", 0)->MasterData(), "7.25");
  links().SetData("8.5", "DutyRate", 0);
  // GetRates reads the field as it is now: the edit to 8.5 shows up, not the 7.25 that was passed
  // in.
  EXPECT_EQ(sheet->GetRates().GetRateValue(0), 8.5);

  // A rate naming no field of the sheet.
  TRVRateDataGrid stray;
  stray.AddRate("Products", "Freight", "Freight", 1, 0, 0);
  try {
    sheet->SetQuoteData(grid, nullptr, &stray, 0);
    FAIL() << "a rate without a field was filled";
  } catch (const ERVFormFieldListException& e) {
    EXPECT_STREQ(e.what(), "Field Freight.0 not found.");
  }
  // The filling state has to end on the error path as well. Left on, it would make later edits
  // count as part of a fill.
  EXPECT_FALSE(sheet->Filling());
  // GetRates answers 0 for a rate whose field the sheet lacks.
  EXPECT_EQ(sheet->GetRates().GetRateValue(0), 0);
}

TEST_F(SheetFill, CompareDataSetsValuesAndMasterValues) {
  ProductRow(grid, {{"Price", "10"}, {"Supplier", "Acme"}});
  TRVProductDataGrid master;
  // The master row has another key, M-1 (Z) against M-100 (A), and is compared all the same: the
  // two rows are not matched by product.
  ProductRow(master, {{"Price", "12"}, {"Supplier", "Acme"}}, "M-1", "Z");
  sheet->SetCompareData(grid, master, 0);
  const TRVLink& price = *links().FindLink("Price", 0);
  EXPECT_EQ(price.Data(), "10");
  EXPECT_EQ(price.MasterData(), "12");
  EXPECT_EQ(price.CompareState(), rcsDiffersFromMaster);
  EXPECT_EQ(links().FindLink("Supplier", 0)->CompareState(), rcsSameAsMaster);
  EXPECT_EQ(links().FindLink("ModelNumber", 0)->MasterData(), "M-1");
}

void DesignWithPictures(TRVForm& sheet) {
  test::DesignSheet(sheet);
  // AddControl sets the product table on every link, so the table is changed afterwards to match
  // the Picture column that the test adds to its grids.
  test::AddControl<TrvcPicture>(sheet.GetPage(1), "pcMain", "MainPicture", 200).RVLink().SetDataTable("Picture");
  test::AddControl<TrvcPicture>(sheet.GetPage(1), "pcAlt", "AltPicture", 300).RVLink().SetDataTable("Picture");
}

TEST(SheetFillPictures, CompareDataAsksOnlyForThePicturesItLeftEmpty) {
  std::unique_ptr<TRVForm> sheet = LoadedSheet(nullptr, DesignWithPictures);
  TRVProductDataGrid grid, master;
  for (TRVProductDataGrid* g : {&grid, &master}) {
    ProductRow(*g, {{"Price", "10"}});
    // Row 0 exists because ProductRow has just added it. AltPicture gets no column, which leaves
    // its control empty after the fill.
    g->SetCell(g->AddColumn("Picture", "MainPicture", dtString), 0, "packed picture");
  }
  // Unassigned, nobody is asked.
  sheet->SetCompareData(grid, master, 0);
  std::vector<std::string> asked;
  sheet->Events.OnNeedPicture = [&](TRVForm&, TrvcPicture& picture) {
    asked.push_back(picture.RVLink().DataName());
  };
  // The same data as before, now with a handler. MainPicture is filled from its cell, so the
  // handler hears of AltPicture alone, and once.
  sheet->SetCompareData(grid, master, 0);
  EXPECT_EQ(asked, std::vector<std::string>{"AltPicture"});
}

TEST_F(SheetFill, InitNewProductWithAndWithoutContinue) {
  // 258 is 0x0102, low byte 2 and second byte 1. The refused call below turns the low byte into 3
  // and keeps the second, giving 0x0103.
  ProductRow(grid, {{"Price", "12.5"}, {"stdRVStatus", "258"}});  // $0102
  sheet->SetQuoteData(grid, nullptr, nullptr, 0);

  // Refused: the values stay, the status still becomes Work In Progress.
  sheet->Events.OnNewProduct = [](TRVForm&, TRVRateDataGrid&, TRVRateDataGrid&, bool& cont, bool) { cont = false; };
  EXPECT_FALSE(sheet->InitNewProduct("N-1", "B", nullptr, false));
  EXPECT_EQ(links().GetData("Price", 0), "12.5");
  EXPECT_EQ(sheet->GetModelNumber(), "M-100");
  EXPECT_EQ(links().GetDataAsInteger("stdRVStatus", 0), 0x0103);

  // Accepted: cleared, defaults applied, the handler's rates filled with
  // the saved ones as master values.
  links().SetDefault("Acme", "Supplier", 0);
  sheet->Events.OnNewProduct = [](TRVForm&, TRVRateDataGrid& rates, TRVRateDataGrid& saved, bool& cont, bool) {
    // The flag arrives as true, so a handler that leaves it alone accepts the new product.
    EXPECT_TRUE(cont);
    // Index 0 is DutyRate, the one rate edit of the fixture. The 9 becomes its value and the 6 its
    // master value.
    rates.SetRateValue(0, 9);
    saved.SetRateValue(0, 6);
  };
  EXPECT_TRUE(sheet->InitNewProduct("N-1", "B", nullptr, false));
  EXPECT_EQ(links().GetData("Price", 0), "");
  EXPECT_EQ(links().GetData("Supplier", 0), "Acme");
  EXPECT_EQ(sheet->GetModelNumber(), "N-1");
  EXPECT_EQ(sheet->GetDashCode(), "B");
  EXPECT_EQ(links().GetData("DutyRate", 0), "9");
  EXPECT_EQ(links().FindLink("DutyRate", 0)->MasterData(), "6");
  EXPECT_EQ(sheet->GetStatus(), 3);
}

TEST_F(SheetFill, StatusKeepsItsSecondByte) {
  struct Case {
    std::int32_t Stored;
    std::uint8_t Set;
    std::int32_t Expected;
  };
  const Case cases[] = {
      {0x0103, 2, 0x0102},
      {0x0000, 1, 0x0001},
      {0x0307, 3, 0x0303},    // a low byte above 3 is none
      {0x70203, 0, 0x0200},   // the upper bits go
  };
  for (const Case& c : cases) {
    // The stored number is written directly, so that SetStatus meets bits it would not have
    // produced itself. For 0x70203 and status 0 the low byte is replaced, the second byte 2 stays
    // and the 7 above it is dropped, leaving 0x0200.
    links().SetDataAsInteger("stdRVStatus", 0, c.Stored);
    sheet->SetStatus(c.Set);
    EXPECT_EQ(links().GetDataAsInteger("stdRVStatus", 0), c.Expected) << c.Stored;
    EXPECT_EQ(sheet->GetStatus(), c.Set);
  }
  links().SetData("M-9", "ModelNumber", 0);
  links().SetData("C", "DashCode", 0);
  links().SetData("Jo", "stdLastAuthor", 0);
  links().SetData("46000.5", "stdLastRevised", 0);
  // 0x0201 comes apart as Status[0] = 1, the low byte, and Status[1] = 2, the second one.
  links().SetDataAsInteger("stdRVStatus", 0, 0x0201);
  const TFormProductInfo info = sheet->GetProductInfo();
  EXPECT_EQ(info.ModelNumber, "M-9");
  EXPECT_EQ(info.DashCode, "C");
  EXPECT_EQ(info.LastAuthor, "Jo");
  EXPECT_DOUBLE_EQ(info.LastRevised, 46000.5);
  EXPECT_EQ(info.Status[0], 1);
  EXPECT_EQ(info.Status[1], 2);
}

TEST_F(SheetFill, TranslationsReadTheMasterGridThenBatchOverridesAndDefaults) {
  auto design = [](TRVForm& s) {
    test::DesignSheet(s);
    TRVCalcBlockList& blocks = s.CalcBlocks();
    // In the script Q stands for the sheet and M for the master grid's row, so Supplier takes its
    // value from a column with another name.
    blocks.GetBlock(blocks.IndexOf("Translations")).SetText("Q.Supplier = M.Vendor");
  };
  auto batch = std::make_shared<TRVBatch>();
  // The word override is special only after a member function's declarator, so it is a valid
  // variable name here.
  TRVBatchSheetOverride& override = batch->SheetOverrides.FindOrAdd("Fixture");
  override.Grid.AddColumn("Fixture", "Colour", dtString);
  override.Grid.AddRow({"M-100", "A", "Green"});
  auto env = std::make_shared<SheetEnvironment>();
  env->Batch = batch;
  sheet = LoadedSheet(env, design);
  // The sheet came from a stream, so it is given the name under which the batch override was
  // added.
  sheet->QuoteInfo().FileName = "Fixture";

  TRVProductDataGrid master;
  master.AddColumn("Products", "Vendor", dtString);
  master.AddColumn("Picture", "MainPicture", dtString);
  master.AddRow({"M-100", "A", "Globex", "packed"});
  // The keys go in first: the master row and the override row both belong to M-100 (A).
  links().SetData("M-100", "ModelNumber", 0);
  links().SetData("A", "DashCode", 0);
  sheet->ApplyTranslations(&master, false);
  EXPECT_EQ(links().GetData("Supplier", 0), "Globex");
  // The master grid has no Colour column, so Green can come only from the batch override.
  EXPECT_EQ(links().GetData("Colour", 0), "Green");
  EXPECT_TRUE(sheet->GetModified());

  // Without a grid nothing happens.
  sheet->SetModified(false);
  sheet->ApplyTranslations(nullptr, false);
  EXPECT_FALSE(sheet->GetModified());
}

TEST_F(SheetFill, ScriptErrorsReachTheCaller) {
  auto design = [](TRVForm& s) {
    test::DesignSheet(s);
    TRVCalcBlockList& blocks = s.CalcBlocks();
    blocks.GetBlock(blocks.IndexOf("ForwardCalcs")).SetText("Q.Total = 1 / 0");
  };
  sheet = LoadedSheet(nullptr, design);
  ProductRow(grid, {{"Price", "1"}});
  EXPECT_THROW(sheet->SetQuoteData(grid, nullptr, nullptr, 0), ERVScriptError);
  EXPECT_FALSE(sheet->Filling());
  EXPECT_THROW(sheet->Recalculate(false), ERVScriptError);
  // ReverseCalcs assigns Cost, whose edit names ForwardCalcs as its calculation. That block now
  // divides by zero, so an assignment made by a script must not bring its error back here.
  EXPECT_NO_THROW(sheet->RunCalcBlock("ReverseCalcs", false));
  // The fixture's Note edit names this same missing block, and the sheet still loads and fills.
  // Running it by name is an error.
  EXPECT_THROW(sheet->RunCalcBlock("NoSuchBlock", false), ERVScriptError);
}

}  // namespace
}  // namespace rv
