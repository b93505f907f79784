/*
 * Saves, loads and deletes products through data_ and checks the outcome from two sides: with SQL
 * run by the sqlite3 shell on the database file, and with cells of the grids themselves. A test
 * fills a TRVProductDataGrid, one row per product and one column per table field, and hands it to
 * SaveProducts or LoadProducts. A Master_Assortments cell holds several items, each ended by the
 * byte 0xB6, and item n belongs to the stored row whose Dyn_Position is n. SetUp opens the master
 * tables before a test body uses data_. Two tests append records straight to the tables, so what
 * they load has not passed through a save.
 */
#include "ProductDatabaseFixture.h"

namespace rv {
namespace {

class ProductRows : public ProductDatabaseFixture {
protected:
  void SetUp() override {
    ProductDatabaseFixture::SetUp();
    OpenMaster(data_);
  }

  // One row per product: brand, assortment items, packing carton.
  void Grid(TRVProductDataGrid& grid, const std::vector<std::vector<std::string>>& rows) {
    Columns(grid, {{"Master_General", "BrandName", dtString},
                   {"Master_General", "stdRVStatus", dtInteger},
                   {"Master_General", "stdVersion", dtInteger},
                   {"Master_Assortments", "Item", dtString},
                   {"Master_Assortments", "Qty", dtInteger},
                   {"Master_Packing", "Carton", dtString}});
    // Each inner vector needs six texts: model, dash code, brand, items, quantities and carton.
    // The cells of stdRVStatus and stdVersion are left unset, so a test can see what the save
    // itself puts there.
    for (const auto& r : rows) {
      int row = grid.AddKeyRow(r[0], r[1], false);
      Cell(grid, row, "Master_General", "BrandName", r[2]);
      Cell(grid, row, "Master_Assortments", "Item", r[3]);
      Cell(grid, row, "Master_Assortments", "Qty", r[4]);
      Cell(grid, row, "Master_Packing", "Carton", r[5]);
    }
  }

  TRVDBISAMDataInterface data_;
};

TEST_F(ProductRows, SavesAndLoadsStaticAndDynamicTables) {
  TRVProductDataGrid grid;
  // A hex escape swallows every hex digit after it, so the literal has to be split after \xB6 when
  // the next character is a digit or a letter from a to f. Without the split, \xB6 followed by 4
  // would be read as the single value 0xB64.
  Grid(grid, {{"M1", "A", "Acme", "cup\xB6plate\xB6", "2\xB6" "4\xB6", "Box"},
              {"M2", "", "Zeta", "", "", ""}});
  ASSERT_EQ(data_.SaveProducts(grid, true, true, false), RESULT_OK);
  // The two cells are taken apart in step: "cup" and "2" form position 1, "plate" and "4" position
  // 2. M2 has blank items and quantities and so gets no row here, though it does get one in
  // Master_General.
  EXPECT_EQ(Shell("SELECT ModelNumber, Dyn_Position, Item, Qty FROM Master_Assortments ORDER BY 1, 2"),
            "M1|1|cup|2\nM1|2|plate|4\n");
  EXPECT_EQ(Shell("SELECT ModelNumber, BrandName, stdRVStatus, stdVersion FROM Master_General ORDER BY 1"),
            "M1|Acme|3|1\nM2|Zeta|3|1\n");
  EXPECT_EQ(Shell("SELECT count(*) FROM Master_Packing"), "1\n");  // M2's blank packing row is not created

  TRVProductDataGrid back;
  // The keys are given in lower case while "M1" and "A" are stored, so this load also proves that
  // products are found regardless of case.
  Grid(back, {{"m1", "a", "", "", "", ""}});
  ASSERT_EQ(data_.LoadProducts(back, false), RESULT_OK);
  EXPECT_EQ(CellOf(back, 0, "Master_General", "BrandName"), "Acme");
  EXPECT_EQ(CellOf(back, 0, "Master_Assortments", "Item"), "cup\xB6plate\xB6");
  EXPECT_EQ(CellOf(back, 0, "Master_Assortments", "Qty"), "2\xB6" "4\xB6");
  EXPECT_EQ(CellOf(back, 0, "Master_Packing", "Carton"), "Box");
  EXPECT_EQ(back.GetColumn(back.IndexOfColumn("Master_Assortments", "Item")).TableKind, 2);

  // Saving again raises the version and keeps the stored rows in step.
  Cell(grid, 0, "Master_Assortments", "Item", "mug\xB6");
  Cell(grid, 0, "Master_Assortments", "Qty", "5\xB6");
  ASSERT_EQ(data_.SaveProducts(grid, true, true, false), RESULT_OK);
  EXPECT_EQ(Shell("SELECT Dyn_Position, Item, Qty FROM Master_Assortments WHERE ModelNumber = 'M1' ORDER BY 1"),
            "1|mug|5\n2|plate|4\n");
  EXPECT_EQ(Shell("SELECT stdVersion FROM Master_General WHERE ModelNumber = 'M1'"), "2\n");
  ASSERT_EQ(data_.SaveProducts(grid, true, true, true), RESULT_OK);  // ReplaceRows
  EXPECT_EQ(Shell("SELECT Dyn_Position, Item, Qty FROM Master_Assortments WHERE ModelNumber = 'M1' ORDER BY 1"),
            "1|mug|5\n");
}

TEST_F(ProductRows, InterleavedTablesAndItemsOfUnevenCountsAreStoredPositionByPosition) {
  // Columns of the tables interleaved, the main table also as "*", items of
  // different counts per column, a blank position between two items and a
  // position whose only text is a control character.
  TRVProductDataGrid grid;
  // Quantities come before items and other tables' columns lie between them, so the save has to
  // gather a table's columns by name and cannot count on them being neighbours.
  Columns(grid, {{"Master_Assortments", "Qty", dtInteger},
                 {"*", "BrandName", dtString},
                 {"Master_Packing", "Carton", dtString},
                 {"Master_Assortments", "Item", dtString},
                 {"Master_General", "stdVersion", dtInteger}});
  // M1 splits into quantities 1, blank, 3 and items cup, blank, bowl, jug. Position 2 is blank in
  // both and is not stored, yet bowl keeps position 3; jug at position 4 has no quantity. M2's
  // position 2 holds just \x01, which counts as blank, so its single stored row is position 3 with
  // quantity 9.
  const struct {
    const char *model, *qty, *brand, *carton, *item;
  } rows[] = {
      {"M1", "1\xB6\xB6" "3\xB6", "Acme", "Box", "cup\xB6\xB6" "bowl\xB6" "jug\xB6"},
      {"M2", "\xB6\x01\xB6" "9\xB6", "Zeta", "", "\xB6\xB6"},
      {"M3", "", "", "Crate", "plate\xB6"},
  };
  for (const auto& r : rows) {
    const int row = grid.AddKeyRow(r.model, "", false);
    Cell(grid, row, "Master_Assortments", "Qty", r.qty);
    Cell(grid, row, "*", "BrandName", r.brand);
    Cell(grid, row, "Master_Packing", "Carton", r.carton);
    Cell(grid, row, "Master_Assortments", "Item", r.item);
  }
  ASSERT_EQ(data_.SaveProducts(grid, true, true, false), RESULT_OK);
  EXPECT_EQ(Shell("SELECT ModelNumber, Dyn_Position, Item, Qty FROM Master_Assortments ORDER BY 1, 2"),
            "M1|1|cup|1\nM1|3|bowl|3\nM1|4|jug|\nM2|3||9\nM3|1|plate|\n");
  // The brand given under "*" lands in Master_General. M3 has a blank brand and still gets its
  // row, with version 1, unlike the other two tables, where a blank product leaves no row.
  EXPECT_EQ(Shell("SELECT ModelNumber, BrandName, stdVersion FROM Master_General ORDER BY 1"),
            "M1|Acme|1\nM2|Zeta|1\nM3||1\n");
  EXPECT_EQ(Shell("SELECT ModelNumber, Carton FROM Master_Packing ORDER BY 1"), "M1|Box\nM3|Crate\n");
}

TEST_F(ProductRows, VersionsAndQuoteStatus) {
  TRVProductDataGrid grid;
  Grid(grid, {{"M1", "", "Acme", "", "", ""}});
  // The save sets the low bits and keeps the higher one: 0x0200 goes in and 0x0203 comes out,
  // which the shell prints below as 515. The new status and version are also written back into the
  // grid that was saved.
  Cell(grid, 0, "Master_General", "stdRVStatus", std::to_string(0x0200));
  ASSERT_EQ(data_.SaveProducts(grid, true, true, false), RESULT_OK);
  EXPECT_EQ(CellOf(grid, 0, "Master_General", "stdVersion"), "1");
  EXPECT_EQ(CellOf(grid, 0, "Master_General", "stdRVStatus"), std::to_string(0x0203));
  ASSERT_EQ(data_.SaveProducts(grid, true, true, false), RESULT_OK);
  ASSERT_EQ(data_.SaveProducts(grid, true, true, false), RESULT_OK);
  EXPECT_EQ(Shell("SELECT stdVersion, stdRVStatus, stdLastRevised > 40000 FROM Master_General"), "3|515|1\n");
  // Without version updates the stored version stays (a reset to 1 would
  // make a product look older than copies of it elsewhere).
  Cell(grid, 0, "Master_General", "stdVersion", "99");
  ASSERT_EQ(data_.SaveProducts(grid, false, true, false), RESULT_OK);
  EXPECT_EQ(Shell("SELECT stdVersion FROM Master_General"), "3\n");
  TRVProductDataGrid fresh;
  Grid(fresh, {{"M9", "", "New", "", "", ""}});
  ASSERT_EQ(data_.SaveProducts(fresh, false, true, false), RESULT_OK);
  EXPECT_EQ(Shell("SELECT stdVersion FROM Master_General WHERE ModelNumber = 'M9'"), "1\n");
}

TEST_F(ProductRows, RefusedSavesChangeNothing) {
  TRVProductDataGrid grid;
  Grid(grid, {{"M1", "", "Acme", "cup\xB6", "1\xB6", "Box"}});
  ASSERT_EQ(data_.SaveProducts(grid, true, true, false), RESULT_OK);
  // The full text of both tables serves as the reference: after three refused saves it must be
  // identical, character for character.
  std::string before = Shell("SELECT * FROM Master_General; SELECT * FROM Master_Assortments");

  TRVProductDataGrid noRevised;
  // AddColumn is called directly here, so the grid has no stdLastRevised column and the save is
  // refused as a whole. The brand is column 2 because the two key columns come before it.
  noRevised.AddColumn("Master_General", "BrandName", dtString);
  noRevised.AddKeyRow("M1", "", false);
  noRevised.SetCell(2, 0, "Other");
  EXPECT_EQ(data_.SaveProducts(noRevised, true, true, false), ERROR_MISSING_REVISED_DATE);

  // With the second flag false, a product that is not stored refuses the whole grid. M1 exists and
  // is listed first, but its changes must not be stored either.
  TRVProductDataGrid newOne;
  Grid(newOne, {{"M1", "", "Changed", "bowl\xB6", "", ""}, {"M7", "", "New", "", "", ""}});
  EXPECT_EQ(data_.SaveProducts(newOne, true, false, false), ERROR_NONEXISTENT_PRODUCT);

  // A failing row rolls back the rows before it too.
  TRVProductDataGrid failing;
  Grid(failing, {{"M1", "", "Changed", "bowl\xB6", "", ""}, {"M2", "", "Two", "", "", ""}});
  // The field does not exist in Master_Packing, so this failure comes as an exception and not as a
  // result code like the two above.
  failing.AddColumn("Master_Packing", "NoSuchField", dtString);
  Cell(failing, 1, "Master_Packing", "NoSuchField", "x");
  try {
    data_.SaveProducts(failing, true, true, false);
    FAIL() << "no exception";
  } catch (const ERVPostException& e) {
    // rfind with position 0 tests for a prefix. The parentheses hold the dash code, blank for M1,
    // and the text after the colon is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Product M1 () raised Error (9): ", 0), 0u) << e.what();
  }
  EXPECT_EQ(Shell("SELECT * FROM Master_General; SELECT * FROM Master_Assortments"), before);
  // The interface goes on working after the rollback.
  TRVProductDataGrid back;
  Grid(back, {{"M1", "", "", "", "", ""}});
  data_.LoadProducts(back, false);
  EXPECT_EQ(CellOf(back, 0, "Master_General", "BrandName"), "Acme");
  EXPECT_EQ(CellOf(back, 0, "Master_Assortments", "Item"), "cup\xB6");
}

// Stored texts holding the grid's value or row end byte come back with
// blanks in their place, in both load modes; other texts come back as they are.
TEST_F(ProductRows, LoadedTextsCannotSplitTheGridRow) {
  // The record is written directly to the table, so the separator bytes 0x1E and 0x1F are sure to
  // be in the stored text when it is loaded.
  db::Table& g = data_.Tables().FindTable("Master_General");
  g.Append();
  g.SetText(0, "M1");
  g.SetText(1, "A");
  g.SetText(g.FieldIndex("BrandName"), "Ac\x1Eme\x1F");
  g.SetText(g.FieldIndex("stdProductName"), "plain");
  g.Post();
  TRVProductDataGrid columns;
  columns.AddColumn("Master_General", "BrandName", dtString);
  columns.AddColumn("Master_General", "stdProductName", dtString);
  columns.AddKeyRow("M1", "A", false);
  data_.LoadProducts(columns, false);
  // A grid with just a picture column makes the load add the stored fields as columns by itself,
  // which is the second load mode; the first fills the columns named beforehand.
  TRVProductDataGrid full;
  full.AddPictureColumn("MainPicture");
  full.AddKeyRow("M1", "A", false);
  data_.LoadProducts(full, false);
  for (TRVProductDataGrid* grid : {&columns, &full}) {
    EXPECT_EQ(CellOf(*grid, 0, "Master_General", "BrandName"), "Ac me ");
    EXPECT_EQ(CellOf(*grid, 0, "Master_General", "stdProductName"), "plain");
  }
}

TEST_F(ProductRows, LoadsPositionsAssortmentsOfEveryDashCodeAndAllFields) {
  db::Table& a = data_.Tables().FindTable("Master_Assortments");
  struct Stored {
    const char* model;
    const char* dash;
    int pos;
    const char* item;
  } stored[] = {{"M1", "A", 1, "first"}, {"M1", "A", 3, "third"}, {"M1", "B", 1, "other"}};
  for (const Stored& s : stored) {
    a.Append();
    a.SetText(0, s.model);
    a.SetText(1, s.dash);
    a.Set(2, db::Value::Integer(s.pos));
    a.SetText(3, s.item);
    a.Post();
  }
  db::Table& g = data_.Tables().FindTable("Master_General");
  g.Append();
  g.SetText(0, "M1");
  g.SetText(1, "A");
  g.SetText(g.FieldIndex("stdLastAuthor"), "rvdevaccount");
  g.Post();

  TRVProductDataGrid grid;
  // dtUnknown lets the test see that the load replaces the column's type with that of the stored
  // field.
  grid.AddColumn("Master_Assortments", "Item", dtUnknown);
  grid.AddColumn("Master_General", "stdLastAuthor", dtString);
  grid.AddKeyRow("M1", "A", false);
  data_.LoadProducts(grid, false);
  // The missing position 2 comes back as an empty item, so "third" remains the third item. With
  // the flag true, below, the rows of all dash codes of the model are strung together without
  // gaps: first, third, other.
  EXPECT_EQ(CellOf(grid, 0, "Master_Assortments", "Item"), "first\xB6\xB6third\xB6");
  EXPECT_EQ(grid.GetColumn(grid.IndexOfColumn("Master_Assortments", "Item")).DataType, dtString);
  // The stored author "rvdevaccount" is replaced by "RVServer" on loading, in both load modes.
  EXPECT_EQ(CellOf(grid, 0, "Master_General", "stdLastAuthor"), "RVServer");
  data_.LoadProducts(grid, true);
  EXPECT_EQ(CellOf(grid, 0, "Master_Assortments", "Item"), "first\xB6third\xB6other\xB6");

  // Only picture columns: every stored field becomes a column.
  TRVProductDataGrid full;
  full.AddPictureColumn("MainPicture");
  full.AddKeyRow("M1", "A", false);
  data_.LoadProducts(full, false);
  EXPECT_EQ(CellOf(full, 0, "Master_General", "stdLastAuthor"), "RVServer");
  // Three empty items stand for positions 1 to 3: no quantity was stored, but the cell still lines
  // up with the Item cell.
  EXPECT_EQ(CellOf(full, 0, "Master_Assortments", "Qty"), "\xB6\xB6\xB6");
  EXPECT_EQ(CellOf(full, 0, "Master_Packing", "Carton"), "<no column>");  // no stored rows there
  int cost = full.IndexOfColumn("Master_General", "Cost");
  // This has to stop the test on a negative index, because the next lines use cost to address a
  // column.
  ASSERT_GE(cost, 0);
  EXPECT_EQ(full.GetColumn(cost).DataType, dtCurrency);
  // Cost was not set in the stored record, and the load gives it as -1.
  EXPECT_EQ(full.GetCell(cost, 0), "-1");

  TRVProductDataGrid unknown;
  unknown.AddColumn("Retail_Q", "Price", dtFloat);
  unknown.AddKeyRow("M1", "A", false);
  EXPECT_THROW(data_.LoadProducts(unknown, false), std::runtime_error);

  // The grid's row is M1/A, so M1/B keeps its assortment row, even though the last load put B's
  // item into that same grid row.
  data_.DeleteProducts(grid);
  EXPECT_EQ(Shell("SELECT count(*) FROM Master_General; SELECT ModelNumber || DashCode FROM Master_Assortments"),
            "0\nM1B\n");
}

}  // namespace
}  // namespace rv
