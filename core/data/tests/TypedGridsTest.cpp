/*
 * Covers the grids built on the general data grid, each with fixed key columns and typed access to
 * cells that are stored as text. Badly formed cell text is a recurring case: the typed readers
 * answer with a fallback value and do not raise. The later tests deal with cells that hold several
 * items, which are grouped by table and split into one row per item. There the groupings can be
 * prepared beforehand and refilled row by row, and the result has to match the direct way.
 */
#include <gtest/gtest.h>

#include "core/data/AddressDataGrid.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/DataColumnGroupings.h"
#include "core/data/GridText.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/ProductDataGridList.h"
#include "core/data/ProductDataGridSearcher.h"
#include "core/data/RateDataGrid.h"
#include "platform/stream/Stream.h"

namespace rv {
namespace {

// Ends or separates the items inside one cell.
const std::string B6(1, kItemSep);
// Set as a grid's null value in the address test, to check that a null cell is not read as data.
const std::string AC(1, kNullChar);

// A mistyped literal is reported as a failure, but the test goes on with whatever g then holds.
TGUID Guid(const char* text) {
  TGUID g;
  EXPECT_TRUE(TryStringToGUID(text, g)) << text;
  return g;
}

// A new product grid already has its two key columns, and Clear returns to exactly that state,
// dropping added columns along with the rows.
TEST(ProductDataGrid, KeyColumnsAfterCreateClearAndLoad) {
  TRVProductDataGrid g;
  ASSERT_EQ(g.ColumnCount(), 2);
  EXPECT_EQ(g.GetColumn(0).FieldName(), "ModelNumber");
  EXPECT_EQ(g.GetColumn(1).FieldName(), "DashCode");
  EXPECT_EQ(g.GetColumn(0).TableName(), "");
  EXPECT_EQ(g.KeyCount(), 2);
  g.AddColumn("Master_General", "stdProductName", dtString);
  g.AddKeyRow("M", "D", true);
  g.Clear();
  EXPECT_EQ(g.ColumnCount(), 2);
  EXPECT_EQ(g.RowCount(), 0);
  EXPECT_EQ(g.KeyCount(), 2);

  // Loading a stream leaves exactly the stream's columns and key count.
  TRVDataGrid plain;
  plain.AddColumn("", "ModelNumber", dtString);
  plain.AddColumn("", "DashCode", dtString);
  plain.AddColumn("", "Extra", dtString);
  plain.SetKeyCount(3);
  plain.AddRow({"m", "d", "x"});
  TMemoryStream s;
  plain.SaveToStream(s);
  s.SetPosition(0);
  TRVProductDataGrid loaded;
  loaded.LoadFromStream(s);
  EXPECT_EQ(loaded.ColumnCount(), 3);
  EXPECT_EQ(loaded.KeyCount(), 3);
  // The row was stored as m and d, so the lookup ignores case.
  EXPECT_EQ(loaded.FindProduct("M", "D"), 0);
}

// The cell holds a decimal number that is read as two bytes, the low one being the status code. A
// byte of 4 reads as 0 while the other is kept: 772 is 0x0304 and gives 0x0300, 1025 is 0x0401 and
// gives 0x0001, and 515, 0x0203, is unchanged. The cell's text stays as it was.
TEST(ProductDataGrid, StatusWords) {
  const struct {
    const char* text;
    std::uint16_t status;
  } cases[] = {{"772", 0x0300}, {"1025", 0x0001}, {"", 0}, {"abc", 0}, {"515", 0x0203}, {"3", 3}};
  for (const auto& c : cases) {
    TRVProductDataGrid g;
    const int col = g.AddColumn("Master_General", "stdRVStatus", dtInteger);
    g.AddRow({"M", "D", c.text});
    EXPECT_EQ(g.GetCell(col, 0), c.text);
    EXPECT_EQ(g.GetStatus(0), c.status) << c.text;
    EXPECT_EQ(g.GetStatusCode(0), c.status & 0xFF) << c.text;
  }
  TRVProductDataGrid g;
  g.AddKeyRow("M", "D", true);
  EXPECT_EQ(g.GetStatus(0), 0);
  // Without a status column reading gives 0, but writing has nowhere to go and raises.
  EXPECT_THROW(g.SetStatus(0, 1), EListError);
  g.AddColumn("*", "stdRVStatus", dtInteger);
  g.SetStatus(0, 0x0201);
  // Replaces only the low byte, so 0x0201 becomes 0x0203.
  g.SetStatusCode(0, 3);
  EXPECT_EQ(g.GetStatus(0), 0x0203);
}

TEST(ProductDataGrid, LastRevisedAndFind) {
  TRVProductDataGrid g;
  const int col = g.AddColumn("Master_General", "stdLastRevised", dtDateTime);
  g.AddKeyRow("B", "1", true);
  g.AddKeyRow("A", "", true);
  // Blanks around the number and a decimal comma are both accepted. The row is looked up by key,
  // so the test does not rely on where adding has placed it.
  g.SetCell(col, g.FindProduct("b", "1"), " 45602,25 ");
  EXPECT_DOUBLE_EQ(g.GetLastRevised("Master_General", g.FindProduct("B", "1")), 45602.25);
  EXPECT_EQ(g.GetLastRevised("Master_General", g.FindProduct("A", "")), 0);
  EXPECT_EQ(g.GetLastRevised("Other", 0), 0);
  EXPECT_EQ(g.FindProduct("A", " "), -1) << "keys are not trimmed by FindProduct";
  TRVProductDataGridSearcher searcher(&g);
  EXPECT_EQ(searcher.Find("B", "1"), g.FindProduct("B", "1"));
  EXPECT_EQ(searcher.Find("b", "1"), -1) << "the searcher compares case-sensitively";
  // Rebuilding without a grid leaves an empty searcher.
  searcher.Rebuild(nullptr);
  EXPECT_EQ(searcher.Count(), 0);
}

// All six columns are keys, so adding the same rate again returns the existing row; the table name
// is trimmed before the comparison.
TEST(RateDataGrid, RatesAndTables) {
  TRVRateDataGrid g;
  ASSERT_EQ(g.ColumnCount(), 6);
  EXPECT_EQ(g.KeyCount(), 6);
  const int first = g.AddRate(" Duty ", "Rate1", "Friendly", 0.125, 45602.5, 1);
  EXPECT_EQ(g.AddRate("Duty", "Rate1", "Friendly", 0.125, 45602.5, 1), first);
  EXPECT_EQ(g.RowCount(), 1);
  // Each cell ends with 1F and each row with 1E. The literal is broken up because a hex escape
  // takes in every hex digit that follows: an F or 0 directly after it would become part of the
  // character.
  EXPECT_EQ(g.GetRows().GetRowText(0), "Duty\x1FRate1\x1F" "Friendly\x1F" "0.125\x1F" "45602.5\x1F" "1\x1F\x1E");
  g.AddRate("duty", "Rate2", "", 2.5, 0, 0);
  g.AddRate("Freight", "F", "", 1e20, 0, 0);
  EXPECT_DOUBLE_EQ(g.GetRateValue(g.FindRate("Duty", "Rate1")), 0.125);
  EXPECT_DOUBLE_EQ(g.GetRateDate(g.FindRate("Duty", "Rate1")), 45602.5);
  EXPECT_DOUBLE_EQ(g.GetRateValue(g.FindRate("Freight", "F")), 1e20);
  g.SetRateValue(g.FindRate("Duty", "Rate2"), 3.75);
  EXPECT_EQ(g.GetCell(3, g.FindRate("Duty", "Rate2")), "3.75");
  g.SetCell(3, 0, "x");
  EXPECT_EQ(g.GetRateValue(0), 0);
  std::vector<std::string> tables;
  g.GetRateTables(tables);
  // "duty" and "Duty" count as one table.
  EXPECT_EQ(tables, (std::vector<std::string>{"Duty", "Freight"}));
}

// A status that is not a number reads as 2, and a damaged id as the null GUID, after which the row
// can no longer be found by its old id.
TEST(CategoryDataGrid, IdsNamesAndStatus) {
  TRVCategoryDataGrid g;
  EXPECT_EQ(g.KeyCount(), 3);
  const TGUID id = Guid("{0A1B2C3D-0000-1111-2222-333344445555}");
  const int row = g.AddCategory(id, "Toys", 1);
  EXPECT_EQ(g.FindCategory(id), row);
  EXPECT_EQ(g.GetCell(0, row), "{0A1B2C3D-0000-1111-2222-333344445555}");
  EXPECT_EQ(g.GetCategoryName(row), "Toys");
  EXPECT_EQ(g.GetCategoryID(row), id);
  EXPECT_EQ(g.GetStatusCode(row), 1);
  g.SetCell(2, row, "x");
  EXPECT_EQ(g.GetStatusCode(row), 2);
  g.SetCell(0, row, "not a guid");
  EXPECT_TRUE(g.GetCategoryID(row).IsNull());
  EXPECT_EQ(g.FindCategory(id), -1);
}

// Type, company and contact together identify an address, so adding the same three again returns
// the same row. The type is stored as a GUID with its number in front, and a null cell reads as
// type 0.
TEST(AddressDataGrid, ColumnsKeysAndCompanyType) {
  TRVAddressDataGrid g;
  const char* order[] = {"CompanyID",    "ContactID",     "CompanyType",  "CompanyAddr01", "CompanyAddr02",
                         "CompanyCity",  "CompanyCountry", "CompanyGLN",  "CompanyName",   "CompanyState",
                         "CompanyTitle", "CompanyWebPage", "CompanyZip",  "ContactEmail",  "ContactFax",
                         "ContactName",  "ContactPhone",  "ContactTitle"};
  ASSERT_EQ(g.ColumnCount(), 18);
  for (int c = 0; c < 18; ++c) EXPECT_EQ(g.GetColumn(c).FieldName(), order[c]) << c;
  EXPECT_EQ(g.KeyCount(), 3);
  const TGUID company = Guid("{11111111-2222-3333-4444-555555555555}");
  const int row = g.AddAddress(ctUSRep, company, TGUID{}, false);
  EXPECT_EQ(g.AddAddress(ctUSRep, company, TGUID{}, false), row);
  EXPECT_EQ(g.GetCell(2, row), "{00000003-0000-0000-0000-000000000000}");
  EXPECT_EQ(g.GetCompanyType(row), ctUSRep);
  EXPECT_EQ(g.GetCompanyID(row), company);
  EXPECT_TRUE(g.GetContactID(row).IsNull());
  g.SetNullValue(AC);
  g.SetCell(2, row, AC);
  EXPECT_EQ(g.GetCompanyType(row), 0);
  g.SetCell(0, row, "garbage");
  EXPECT_TRUE(g.GetCompanyID(row).IsNull());
}

// A product grid with a static main table ("*") and a dynamic table.
void FillSplitSource(TRVProductDataGrid& g) {
  g.AddColumn("*", "stdProductName", dtString);
  g.AddColumn("Master_Assortments", "Qty", dtInteger);
  g.AddColumn("Master_Assortments", "Desc", dtString);
  g.AddPictureColumn("MainPicture");
  const int row = g.AddKeyRow("M1", "D", true);
  g.SetCell(g.IndexOfColumn("*", "stdProductName"), row, "Name");
  // Three items here but two in the next cell; a separator at the end does not start another item.
  g.SetCell(g.IndexOfColumn("Master_Assortments", "Qty"), row, "1" + B6 + "2" + B6 + "3" + B6);
  g.SetCell(g.IndexOfColumn("Master_Assortments", "Desc"), row, "a" + B6 + "b" + B6);
  g.SetCell(g.IndexOfColumn("Picture", "MainPicture"), row, "p.jpg");
}

// Splitting has two steps: SplitColumns makes one grid per table, then SplitRow fills them from
// one source row. Columns of the table "*" go to the main table named in the call.
TEST(ProductDataGridList, SplitColumnsAndRowsWithAndWithoutGroupings) {
  TRVProductDataGrid source;
  FillSplitSource(source);
  TRVProductDataGridList list;
  list.SplitColumns("Master_General", source);
  ASSERT_EQ(list.Count(), 3);
  const int general = list.IndexOfTable("MASTER_GENERAL");
  const int assort = list.IndexOfTable("Master_Assortments");
  ASSERT_GE(general, 0);
  ASSERT_GE(assort, 0);
  EXPECT_GE(list.IndexOfTable("Picture"), 0);
  EXPECT_EQ(list.GetGrid(assort).GetColumn(0).TableName(), "Master_Assortments");
  // Two key columns plus the table's own two.
  EXPECT_EQ(list.GetGrid(assort).ColumnCount(), 4);

  TRVDataColumnGroupings groups;
  // With these arguments the picture table gets no group, and the largest item count is already
  // known before any row is filled.
  groups.Build(source, "Master_General", false, true, 0);
  EXPECT_EQ(groups.Count(), 2);
  EXPECT_EQ(groups.GetGroup(groups.IndexOfTable("Master_Assortments")).MaxItems, 3);

  // Runs once without and once with groupings, and both must agree. The second pass still finds
  // three rows, so SplitRow replaces the earlier rows and does not add to them.
  for (TRVDataColumnGroupings* g : {static_cast<TRVDataColumnGroupings*>(nullptr), &groups}) {
    list.SplitRow(source, 0, g, false, "Master_General");
    TRVProductDataGrid& a = list.GetGrid(assort);
    ASSERT_EQ(a.RowCount(), 3) << (g ? "groupings" : "plain");
    const int qty = a.IndexOfColumn("Master_Assortments", "Qty");
    const int desc = a.IndexOfColumn("Master_Assortments", "Desc");
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(a.GetModelNumber(k), "M1");
      EXPECT_EQ(a.GetCell(qty, k), std::to_string(k + 1));
    }
    EXPECT_EQ(a.GetCell(desc, 1), "b");
    // Desc has only two items, so the third row gets an empty cell while its keys are still filled
    // in.
    EXPECT_EQ(a.GetCell(desc, 2), "");
    TRVProductDataGrid& m = list.GetGrid(general);
    ASSERT_EQ(m.RowCount(), 1);
    EXPECT_EQ(m.GetCell(m.IndexOfColumn("Master_General", "stdProductName"), 0), "Name");
    EXPECT_EQ(list.GetGrid(list.IndexOfTable("Picture")).RowCount(), 0) << "pictures left out";
  }
  list.Clear();
  EXPECT_THROW(list.SplitRow(source, 0, nullptr, false, "Master_General"), EListError);
}

// Built this way, the groups exist but report no items until FillItems has read a row. Asking for
// an item past the end gives an empty text.
TEST(DataColumnGroupings, FillItemsAndGetItem) {
  TRVProductDataGrid source;
  FillSplitSource(source);
  TRVDataColumnGroupings groups;
  groups.Build(source, "Main", true, false, 0);
  EXPECT_EQ(groups.Count(), 3);
  const int main = groups.IndexOfTable("main");
  ASSERT_GE(main, 0);
  EXPECT_EQ(groups.GetGroup(main).MaxItems, 0);
  groups.FillItems(source, 0, "Main");
  const int a = groups.IndexOfTable("Master_Assortments");
  EXPECT_EQ(groups.GetGroup(a).MaxItems, 3);
  EXPECT_EQ(groups.GetItem(a, 0, 1), "b");  // Desc comes first in column order
  EXPECT_EQ(groups.GetItem(a, 0, 5), "");
  EXPECT_EQ(groups.GetGroup(main).MaxItems, 1);
}

TEST(DataColumnGroupings, RefillingForEveryRowKeepsNoItemsOfTheRowBefore) {
  // Items of one row are written over those of the row before: each row's
  // items equal those of groupings filled for that row alone.
  TRVProductDataGrid source;
  source.AddColumn("Master_Assortments", "Desc", dtString);
  source.AddColumn("Master_Assortments", "Qty", dtString);
  // Long and short rows take turns, three items and then one for example, so anything left over
  // from the row before would show. The literals are split after the separator, or a following
  // letter such as b would be read as part of the hex escape.
  const std::vector<std::pair<std::string, std::string>> cells = {
      {"a\xB6" "b\xB6" "c\xB6", "1\xB6" "2\xB6"}, {"x\xB6", ""}, {" \x01 ", "\xB6\xB6"}, {"", "9\xB6" "8\xB6" "7\xB6" "6\xB6"},
      {"long item text beyond the short form\xB6" "b", "3"}};
  for (std::size_t r = 0; r < cells.size(); ++r) {
    const int row = source.AddKeyRow("M" + std::to_string(r), "", false);
    source.SetCell(2, row, cells[r].first);
    source.SetCell(3, row, cells[r].second);
  }
  TRVDataColumnGroupings reused;
  reused.Build(source, "Main", false, false, 0);
  for (int r = 0; r < source.RowCount(); ++r) {
    reused.FillItems(source, r, "Main");
    // Built anew for each row, so it cannot hold anything from an earlier one and serves as the
    // expected result.
    TRVDataColumnGroupings fresh;
    fresh.Build(source, "Main", false, false, 0);
    fresh.FillItems(source, r, "Main");
    ASSERT_EQ(reused.Count(), fresh.Count());
    for (int g = 0; g < fresh.Count(); ++g) {
      EXPECT_EQ(reused.GetGroup(g).MaxItems, fresh.GetGroup(g).MaxItems) << "row " << r;
      EXPECT_EQ(reused.GetGroup(g).Items, fresh.GetGroup(g).Items) << "row " << r;
    }
  }
  // Two separators in a row keep an empty item between them, while an empty cell has no items at
  // all.
  EXPECT_EQ(SplitItems("a\xB6\xB6" "b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(SplitItems("").empty());
}

}  // namespace
}  // namespace rv
