/*
 * Checks the data interface in two parts: first the bare base class, which must refuse work
 * instead of pretending it was done, then the in-memory implementation. The in-memory tests share
 * a fixture that opens the main table before each body and gives every test its own empty store.
 * Grids travel both ways: a test fills one, passes it to a save, load or delete call, then reads
 * the result code, the cells written back into that grid and the store's public containers. Steps
 * inside one test build on each other, so their order matters.
 */
#include "core/data/DataInterface.h"

#include <gtest/gtest.h>

#include "core/data/AddressDataGrid.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/MemoryDataInterface.h"
#include "core/data/RVConstants.h"

namespace rv {
namespace {

TEST(DataInterface, TheBareContractAnswersNotImplemented) {
  TRVDataInterface bare;
  TRVProductList products;
  TRVCategoryList categories;
  TRVAddressList addresses;
  TRVExchangeRateList rates;
  TRVProductDataGrid productGrid;
  TRVRateDataGrid rateGrid;
  TRVAddressDataGrid addressGrid;
  TRVCategoryDataGrid categoryGrid;
  TCategoryChangeList changes;
  // The lambdas capture by reference, so the grids and lists above must stay alive until the loop
  // has run. Wrapping the calls lets one loop check them all, and the streamed index tells which
  // entry failed.
  const std::function<std::int32_t()> operations[] = {
      [&] { return bare.LoadProductList(products, &categories); },
      [&] { return bare.LoadCompanies(addresses); },
      [&] { return bare.LoadContacts(addresses); },
      [&] { return bare.LoadCategories(categories); },
      [&] { return bare.LoadExchangeRates(rates); },
      [&] { return bare.LoadProducts(productGrid, true); },
      [&] { return bare.SaveProducts(productGrid, true, true, false); },
      [&] { return bare.DeleteProducts(productGrid); },
      [&] { return bare.LoadRates(rateGrid); },
      [&] { return bare.SaveRates(rateGrid); },
      [&] { return bare.DeleteRates(rateGrid); },
      [&] { return bare.SaveAddresses(addressGrid); },
      [&] { return bare.DeleteAddresses(addressGrid); },
      [&] { return bare.ReactivateAddresses(addressGrid); },
      [&] { return bare.Reserved19(nullptr); },
      [&] { return bare.Reserved20(nullptr); },
      [&] { return bare.Reserved21(nullptr); },
      [&] { return bare.UpdateCategories(categoryGrid, &changes); },
      [&] { return bare.Reserved23(nullptr); },
  };
  for (std::size_t i = 0; i < std::size(operations); ++i) EXPECT_EQ(operations[i](), RESULT_NOT_IMPLEMENTED) << i;
  // The merge's whole-table work finds nothing here, and a write is refused
  // rather than reported done.
  EXPECT_FALSE(bare.HasTable("Master_General"));
  EXPECT_TRUE(bare.ListProductRevisions().empty());
  EXPECT_EQ(bare.CurrentEditVersion(), 0);
  EXPECT_EQ(bare.LoadUnrecordedQuotes("Retail_One", productGrid), RESULT_NOT_IMPLEMENTED);
  // The flag shows that the refusal comes before the callback runs; the exception alone would not
  // rule out work already started.
  bool ran = false;
  EXPECT_THROW(bare.WriteAtomically([&] { ran = true; }), std::logic_error);
  EXPECT_FALSE(ran);
  EXPECT_THROW(bare.RaiseEditVersion(5), std::logic_error);
  TRVDataInterface source;
  EXPECT_THROW(bare.AppendMissingHistory(source), std::logic_error);
  EXPECT_EQ(bare.CreateTables(), RESULT_OK);
  EXPECT_EQ(bare.GetDataVersion(), 0);
  EXPECT_EQ(bare.MainTable, "");
  // The call answers not implemented yet still records the table name, so MainTable changes from
  // empty to the requested name.
  EXPECT_EQ(bare.OpenTables(nullptr, "Master_General"), RESULT_NOT_IMPLEMENTED);
  EXPECT_EQ(bare.MainTable, "Master_General");
  bare.Close();
  EXPECT_NE(RequestCodeToStr(RESULT_NOT_IMPLEMENTED).find("Unknown Result"), std::string::npos);
  EXPECT_FALSE(IsReplyCode(0));
}

// A product grid of the main table with the given products.
void FillGrid(TRVProductDataGrid& grid, std::initializer_list<const char*> models, bool withRevised = true) {
  // Leaving this column out is how a test provokes ERROR_MISSING_REVISED_DATE. The column is added
  // without filling its cells, so a date found there after a save was put in by the save.
  if (withRevised) grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
  grid.AddColumn("Master_General", "stdRVStatus", dtInteger);
  grid.AddColumn("Master_General", "stdProductName", dtString);
  grid.AddColumn("Master_Assortments", "Colour", dtString);
  for (const char* model : models) {
    const int row = grid.AddKeyRow(model, "01", true);
    grid.SetCell(grid.IndexOfColumn("*", "stdProductName"), row, std::string("Name of ") + model);
    grid.SetCell(grid.IndexOfColumn("*", "stdRVStatus"), row, "256");  // closeout, no quote status
    // Each colour ends with the \xB6 byte. The literal is split because a hex escape takes every
    // hex digit that follows: written in one piece, the B of Blue would be read as part of the
    // escape.
    grid.SetCell(grid.IndexOfColumn("*", "Colour"), row, "Red\xB6" "Blue\xB6");
  }
}

class MemoryData : public ::testing::Test {
protected:
  // ASSERT rather than EXPECT: a fatal failure in SetUp keeps the test body from running against a
  // store that was not opened.
  void SetUp() override { ASSERT_EQ(data_.OpenTables(nullptr, "Master_General"), RESULT_OK); }
  std::string Stored(const char* table, const char* field, const char* model, const char* dash = "01") {
    const int row = data_.Products.FindProduct(model, dash);
    const int col = data_.Products.IndexOfColumn(table, field);
    return row < 0 || col < 0 ? "<none>" : data_.Products.GetCell(col, row);
  }
  TRVMemoryDataInterface data_;
};

TEST_F(MemoryData, SavesProductsAllOrNothing) {
  TRVProductDataGrid noDate;
  FillGrid(noDate, {"AB"}, false);
  EXPECT_EQ(data_.SaveProducts(noDate, true, true, false), ERROR_MISSING_REVISED_DATE);

  TRVProductDataGrid grid;
  FillGrid(grid, {"AB", "CD"});
  // With the third argument false, products not yet stored are refused. Neither of the two rows
  // may remain, hence the row count of 0.
  EXPECT_EQ(data_.SaveProducts(grid, true, false, false), ERROR_NONEXISTENT_PRODUCT);
  EXPECT_EQ(data_.Products.RowCount(), 0);

  EXPECT_EQ(data_.SaveProducts(grid, true, true, false), RESULT_OK);
  EXPECT_EQ(data_.Products.RowCount(), 2);
  // 256 is 0x100, with a low byte of 0; the save sets that byte to 3, giving 0x103, or 259. The
  // caller's grid receives the same value, as checked below.
  EXPECT_EQ(Stored("Master_General", "stdRVStatus", "AB"), "259");  // quote status 0 became 3
  EXPECT_EQ(Stored("Master_General", "stdVersion", "AB"), "1");
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn("*", "stdRVStatus"), 0), "259");
  EXPECT_GT(grid.GetLastRevised("*", 0), 40000.0);
  EXPECT_EQ(Stored("Master_Assortments", "Colour", "CD"), "Red\xB6" "Blue\xB6");

  EXPECT_EQ(data_.SaveProducts(grid, true, false, false), RESULT_OK);
  EXPECT_EQ(Stored("Master_General", "stdVersion", "AB"), "2");
  // With the second argument false the stored version goes from 2 to 1, where the save before it,
  // with true, had raised it from 1 to 2.
  EXPECT_EQ(data_.SaveProducts(grid, false, false, false), RESULT_OK);
  EXPECT_EQ(Stored("Master_General", "stdVersion", "AB"), "1");
  // Replacing the rows of a product that may not be created again refuses
  // the whole save.
  EXPECT_EQ(data_.SaveProducts(grid, false, false, true), ERROR_NONEXISTENT_PRODUCT);
  EXPECT_EQ(data_.Products.RowCount(), 2);

  TRVProductDataGrid gone;
  // The lower-case key must remove the stored "AB", so product keys match without regard to case.
  // "CD" is the one row left.
  gone.AddKeyRow("ab", "01", true);
  EXPECT_EQ(data_.DeleteProducts(gone), RESULT_OK);
  EXPECT_EQ(Stored("Master_General", "stdVersion", "AB"), "<none>");
  EXPECT_EQ(data_.Products.RowCount(), 1);
}

TEST_F(MemoryData, LoadsProductsWholeOrByColumn) {
  TRVProductDataGrid stored;
  FillGrid(stored, {"AB", "CD"});
  // A second dash code of the same model with a colour of its own, needed for the merged load at
  // the end of this test.
  stored.AddKeyRow("AB", "02", true);
  stored.SetCell(stored.IndexOfColumn("*", "Colour"), stored.FindProduct("AB", "02"), "Green\xB6");
  ASSERT_EQ(data_.SaveProducts(stored, true, true, false), RESULT_OK);

  TRVProductDataGrid pictures;
  // A grid that names only a picture column still gets the whole product: the general fields are
  // added, while the picture cell the caller filled is left alone.
  pictures.AddPictureColumn("MainPicture");
  pictures.AddKeyRow("AB", "01", true);
  pictures.SetCell(2, 0, "client's picture");
  EXPECT_EQ(data_.LoadProducts(pictures, false), RESULT_OK);
  EXPECT_EQ(pictures.GetData("Master_General", "stdProductName", 0, 0), "Name of AB");
  EXPECT_EQ(pictures.GetData("Master_General", "stdVersion", 0, 0), "1");
  EXPECT_EQ(pictures.GetData("Picture", "MainPicture", 0, 0), "client's picture");

  TRVProductDataGrid columns;
  columns.AddColumn("Master_Assortments", "Colour", dtString);
  columns.AddKeyRow("AB", "01", true);
  columns.AddKeyRow("ZZ", "01", true);
  // Columns 0 and 1 hold the key, so the first added column is 2. Row 1 is "ZZ", which is not
  // stored: the load must blank its old text and keep the row.
  columns.SetCell(2, 1, "stale");
  EXPECT_EQ(data_.LoadProducts(columns, false), RESULT_OK);
  EXPECT_EQ(columns.ColumnCount(), 3);
  EXPECT_EQ(columns.GetCell(2, columns.FindProduct("AB", "01")), "Red\xB6" "Blue\xB6");
  EXPECT_EQ(columns.GetCell(2, columns.FindProduct("ZZ", "01")), "");
  // With true, the colours of the model's other dash codes are joined in: Red and Blue from "01",
  // then Green from "02".
  EXPECT_EQ(data_.LoadProducts(columns, true), RESULT_OK);
  EXPECT_EQ(columns.GetCell(2, columns.FindProduct("AB", "01")), "Red\xB6" "Blue\xB6" "Green\xB6");
}

TEST_F(MemoryData, LoadsTheProductListWithCategoryNames) {
  TRVProductDataGrid grid;
  // Filled in reverse order on purpose: the loaded list must still start with "AB".
  FillGrid(grid, {"CD", "AB"});
  grid.AddColumn("Master_General", "RVCategory", dtGUID);
  grid.AddColumn("Master_General", "HighlightModelDash", dtString);
  TGUID toys;
  toys.D1 = 7;
  grid.SetCell(grid.IndexOfColumn("*", "RVCategory"), grid.FindProduct("AB", "01"), GUIDToString(toys));
  grid.SetCell(grid.IndexOfColumn("*", "HighlightModelDash"), grid.FindProduct("AB", "01"), "navy");
  ASSERT_EQ(data_.SaveProducts(grid, true, true, false), RESULT_OK);
  TRVCategoryList categories;
  categories.Add(toys, "Toys", true);

  TRVProductList list;
  // An entry left from earlier use; the count of 2 after loading shows that the list is replaced,
  // not extended.
  list.Add("old", "", "");
  EXPECT_EQ(data_.LoadProductList(list, &categories), RESULT_OK);
  ASSERT_EQ(list.Count(), 2);
  const auto ab = list.GetItem(0);
  EXPECT_EQ(ab->ModelNumber, "AB");
  EXPECT_EQ(ab->Category, "Toys");
  // 0x0103 is the 259 produced by the save: the 0x100 from the grid plus quote status 3.
  EXPECT_EQ(ab->GetStatus(), 0x0103);
  EXPECT_EQ(ab->HighlightColor, kMarkedProductColor);
  EXPECT_EQ(list.GetItem(1)->Category, "");
  EXPECT_EQ(list.GetItem(1)->HighlightColor, clNone);

  data_.Close();
  EXPECT_EQ(data_.LoadProductList(list, nullptr), RESULT_NOT_IMPLEMENTED);
}

TEST_F(MemoryData, UpdatesCategoriesAndReportsTheChanges) {
  TRVCategoryDataGrid empty;
  EXPECT_EQ(data_.UpdateCategories(empty, nullptr), ERROR_GENERICERROR);

  TRVCategoryDataGrid added;
  added.AddCategory(TGUID{}, "Garden", 1);
  added.AddCategory(TGUID{}, "Toys", 1);
  EXPECT_EQ(data_.UpdateCategories(added, nullptr), RESULT_DATA_UPDATED);
  ASSERT_EQ(data_.Categories.Count(), 2);
  // The save writes the new IDs back into the caller's grid, so the row can be found by the stored
  // ID. A caller needs that ID to rename the category later.
  const TGUID garden = added.GetCategoryID(added.FindCategory(data_.Categories.GetItem(0)->ID));
  EXPECT_FALSE(garden.IsNull());

  TRVCategoryDataGrid changed;
  changed.AddCategory(data_.Categories.GetItem(0)->ID, "Outdoor", 1);
  changed.AddCategory(TGUID{}, "toys", 2);  // found by name, then deleted
  TCategoryChangeList changes;
  EXPECT_EQ(data_.UpdateCategories(changed, &changes), RESULT_DATA_UPDATED);
  ASSERT_EQ(changes.Count(), 2);
  // Changes are looked up by the name before the update, ignoring case: "garden" finds the entry
  // that became "Outdoor".
  EXPECT_EQ(changes.GetItem(changes.IndexOfOldName("garden")).NewName, "Outdoor");
  EXPECT_EQ(changes.GetItem(changes.IndexOfOldName("Toys")).ChangeType, ccDelete);
  // Deleting clears Active and keeps the entry, so the count stays at 2.
  EXPECT_EQ(data_.Categories.Count(), 2);
  EXPECT_FALSE(data_.Categories.GetItem(data_.Categories.IndexOfName("toys", false))->Active);

  TRVCategoryList loaded;
  EXPECT_EQ(data_.LoadCategories(loaded), 0);
  EXPECT_EQ(loaded.IndexOfName("Outdoor", true), 0);
}

TEST_F(MemoryData, SavesAddressesFindingIdenticalOnes) {
  const auto fill = [](TRVAddressDataGrid& g) {
    g.AddColumn("Master_Companies", "CompanyName", dtString);
    g.AddColumn("Master_Contacts", "ContactName", dtString);
    const int row = g.AddAddress(ctFactory, TGUID{}, TGUID{}, true);
    g.SetCell(g.IndexOfColumn("Master_Companies", "CompanyName"), row, "Acme");
    g.SetCell(g.IndexOfColumn("Master_Contacts", "ContactName"), row, "Jo");
  };
  TRVAddressDataGrid first;
  fill(first);
  EXPECT_EQ(data_.SaveAddresses(first), RESULT_DATA_ADDED);
  const TGUID company = first.GetCompanyID(0), contact = first.GetContactID(0);
  EXPECT_FALSE(company.IsNull());
  ASSERT_EQ(data_.Companies.Count(), 1);
  EXPECT_EQ(data_.Companies.GetItem(0)->GetName(), "Acme");
  EXPECT_EQ(data_.Companies.GetItem(0)->GetCompanyType(), ctFactory);
  // A contact stores the ID of its company here, so the new company's ID must be known when the
  // contact is written.
  EXPECT_EQ(data_.Contacts.GetItem(0)->TypeOrCompanyID, company);

  TRVAddressDataGrid again;
  fill(again);
  EXPECT_EQ(data_.SaveAddresses(again), RESULT_OK);  // the identical entries are taken
  EXPECT_EQ(again.GetCompanyID(0), company);
  EXPECT_EQ(again.GetContactID(0), contact);
  EXPECT_EQ(data_.Companies.Count(), 1);

  // The row now carries the IDs taken over above, so a different name changes the existing company
  // instead of adding a second one.
  again.SetCell(again.IndexOfColumn("Master_Companies", "CompanyName"), 0, "Acme Ltd");
  EXPECT_EQ(data_.SaveAddresses(again), RESULT_DATA_UPDATED);
  EXPECT_EQ(data_.Companies.GetItem(0)->GetName(), "Acme Ltd");

  // Deletion only marks both entries inactive; because they and their IDs survive, the same grid
  // can bring them back.
  EXPECT_EQ(data_.DeleteAddresses(again), RESULT_OK);
  EXPECT_FALSE(data_.Companies.GetItem(0)->Active);
  EXPECT_FALSE(data_.Contacts.GetItem(0)->Active);
  EXPECT_EQ(data_.ReactivateAddresses(again), RESULT_OK);
  EXPECT_TRUE(data_.Contacts.GetItem(0)->Active);

  TRVAddressList companies;
  EXPECT_EQ(data_.LoadCompanies(companies), 0);
  EXPECT_EQ(companies.Count(), 1);
}

TEST_F(MemoryData, ReplacesTheRateTablesAGridNames) {
  TRVRateDataGrid rates;
  rates.AddRate("Shop", "Duty", "Duty rate", 0.05, 0, 0);
  rates.AddRate("Shop", "Freight", "Freight", 12.5, 0, 0);
  rates.AddRate("Other", "Duty", "Duty", 0.1, 0, 0);
  EXPECT_EQ(data_.SaveRates(rates), RESULT_OK);
  EXPECT_EQ(data_.Rates.RowCount(), 3);

  TRVRateDataGrid shop;
  // Three rows become two: both "Shop" rows give way to this single one, and "Other" is untouched.
  // The table name matches in any case.
  shop.AddRate("shop", "Duty", "", 0.07, 0, 0);
  EXPECT_EQ(data_.SaveRates(shop), RESULT_OK);  // the table's rows are replaced
  EXPECT_EQ(data_.Rates.RowCount(), 2);

  TRVRateDataGrid asked;
  // A row with just a table name acts as the request. Loading replaces it with that table's stored
  // rows, so one row remains, not two.
  asked.AddRate("SHOP", "", "", 0, 0, 0);
  EXPECT_EQ(data_.LoadRates(asked), RESULT_OK);
  ASSERT_EQ(asked.RowCount(), 1);
  EXPECT_EQ(asked.GetRateValue(0), 0.07);
  EXPECT_GT(asked.GetRateDate(0), 40000.0);

  EXPECT_EQ(data_.DeleteRates(asked), RESULT_OK);
  EXPECT_EQ(data_.Rates.RowCount(), 1);
  // A grid that names no table loads every stored rate, here the one "Other" row left after the
  // deletion.
  TRVRateDataGrid all;
  EXPECT_EQ(data_.LoadRates(all), RESULT_OK);
  EXPECT_EQ(all.RowCount(), 1);
}

}  // namespace
}  // namespace rv
