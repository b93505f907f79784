/*
 * Checks how a batch of products and its overrides moves between XML files, memory and a product
 * grid. The fixture gives each file test a temporary path; one test loads hand-written XML,
 * another saves a batch built in memory and loads it into a second one. The last test needs no
 * file: it lays the master overrides over a grid, then turns that grid into a model and dash list.
 * Cell reads results by table and field, so the checks do not depend on column positions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/data/BatchFiles.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
const std::string B6(1, kItemSep);

class BatchFile : public ::testing::Test {
protected:
  // The process id and the test name are both part of the path, so that tests running at the same
  // time do not share a file.
  void SetUp() override {
    path_ = (fs::temp_directory_path() /
             ("rv_batch_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml"))
                .string();
  }
  void TearDown() override { fs::remove(path_); }
  // The temporary stream closes at the end of the statement, so the text is written out before a
  // load follows. A second call replaces the earlier content.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string path_;
};

// Answers "<missing>" for an absent column, which a test can then tell from a present but empty
// cell. The row comes before the column here, while GetCell takes the column first.
std::string Cell(TRVProductDataGrid& g, int row, const std::string& table, const std::string& field) {
  const int col = g.IndexOfColumn(table, field);
  return col < 0 ? "<missing>" : g.GetCell(col, row);
}

TEST_F(BatchFile, ReadsProductsAndRetailOverrides) {
  Write("<?xml version=\"1.0\"?>\n<Wrapper><RVBatch BatchID=\"B-7\">"
        "<Product ModelNumber=\"M1\" DashCode=\"\"/>"
        "<Product ModelNumber=\"M2\" DashCode=\"02\"><RetailOverride TemplateName=\"Spring Quote\">"
        "<Price> 9.99 </Price><Colour>Red</Colour><Notes>n</Notes><bad-name>x</bad-name></RetailOverride>"
        "<Ignored/></Product></RVBatch></Wrapper>");
  TRVBatch batch;
  batch.LoadFromFile(path_);
  EXPECT_EQ(batch.BatchID, "B-7");
  ASSERT_EQ(batch.Products.Count(), 2);
  EXPECT_EQ(batch.Products.GetItem(1).DashCode, "02");
  // Only the RetailOverride child makes an entry; the Ignored element beside it adds none.
  ASSERT_EQ(batch.SheetOverrides.Count(), 1);
  TRVBatchSheetOverride& o = batch.SheetOverrides.GetItem(0);
  ASSERT_EQ(o.Grid.RowCount(), 1);
  EXPECT_EQ(o.Grid.ColumnCount(), 5);  // keys and the three plain names
  EXPECT_EQ(Cell(o.Grid, 0, "Spring Quote", "Price"), "9.99");
  EXPECT_EQ(batch.MasterOverrides.RowCount(), 0);

  // Well-formed XML without an RVBatch element must raise before BatchID is replaced.
  Write("<?xml version=\"1.0\"?>\n<Other/>");
  batch.BatchID = "kept";
  EXPECT_THROW(batch.LoadFromFile(path_), ERVBatchException);
  EXPECT_EQ(batch.BatchID, "kept");
}

TEST_F(BatchFile, OverridesSurviveASaveAndReload) {
  TRVBatch batch;
  batch.BatchID = "A&B \"spring\"";
  batch.Products.Add("A&B-1", "<x>");
  batch.Products.Add("Plain", "");
  const int r = batch.MasterOverrides.AddKeyRow("A&B-1", "<x>", true);
  const auto set = [&](TRVProductDataGrid& g, int row, const char* table, const char* field, const std::string& v) {
    g.AddColumn(table, field, dtUnknown);
    g.SetCell(g.IndexOfColumn(table, field), row, v);
  };
  set(batch.MasterOverrides, r, "Master_General", "stdProductName", "Bear & Co");
  set(batch.MasterOverrides, r, "Master_General", "SingleUPC", "y");
  set(batch.MasterOverrides, r, "Master_Assortments", "Asst_Color", "Red" + B6 + "Blue" + B6);
  set(batch.MasterOverrides, r, "Master_Dolls", "Doll_Name", kNullText);
  TRVBatchSheetOverride& sheet = batch.SheetOverrides.FindOrAdd("Retailer <One>");
  const int sr = sheet.Grid.AddKeyRow("A&B-1", "<x>", true);
  set(sheet.Grid, sr, "Retailer <One>", "Price", "1 < 2");
  batch.SaveToFile(path_);
  // xmllint judges the escaping independently of the reader under test. It has to be installed,
  // because a failed launch gives a non-zero status too.
  EXPECT_EQ(std::system(("xmllint --noout '" + path_ + "'").c_str()), 0);

  TRVBatch back;
  back.LoadFromFile(path_);
  EXPECT_EQ(back.BatchID, batch.BatchID);
  ASSERT_EQ(back.Products.Count(), 2);
  EXPECT_EQ(back.Products.GetItem(0).ModelNumber, "A&B-1");
  EXPECT_EQ(back.Products.GetItem(0).DashCode, "<x>");
  ASSERT_EQ(back.MasterOverrides.RowCount(), 1);
  EXPECT_EQ(Cell(back.MasterOverrides, 0, "Master_General", "stdProductName"), "Bear & Co");
  EXPECT_EQ(Cell(back.MasterOverrides, 0, "Master_General", "SingleUPC"), "y");
  EXPECT_EQ(Cell(back.MasterOverrides, 0, "Master_Assortments", "Asst_Color"), "Red" + B6 + "Blue" + B6);
  // A null cell does not come back, and as it was the only value of its column, the reloaded grid
  // lacks the column altogether.
  EXPECT_EQ(Cell(back.MasterOverrides, 0, "Master_Dolls", "Doll_Name"), "<missing>");
  ASSERT_EQ(back.SheetOverrides.Count(), 1);
  TRVBatchSheetOverride& s = back.SheetOverrides.GetItem(0);
  EXPECT_EQ(s.TemplateName, "Retailer <One>");
  EXPECT_EQ(Cell(s.Grid, 0, "Retailer <One>", "Price"), "1 < 2");

  // A product without overrides is an empty element.
  std::ifstream in(path_);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<Product ModelNumber=\"Plain\" DashCode=\"\" />"), std::string::npos) << text;
}

TEST(Batch, ApplyOverridesFillsOnlyWhatIsOverridden) {
  TRVBatch batch;
  const int m = batch.MasterOverrides.AddKeyRow("M1", "", true);
  batch.MasterOverrides.AddColumn("Master_Assortments", "Asst_Color", dtUnknown);
  batch.MasterOverrides.AddColumn("Master_General", "Color", dtUnknown);
  batch.MasterOverrides.AddColumn("Master_General", "Size", dtUnknown);
  // The empty middle item overrides nothing at its position: Red, empty, Blue laid over x, Green,
  // y gives Red, Green, Blue.
  batch.MasterOverrides.SetCell(batch.MasterOverrides.IndexOfColumn("*", "Asst_Color"), m,
                                "Red" + B6 + B6 + "Blue" + B6);
  batch.MasterOverrides.SetCell(batch.MasterOverrides.IndexOfColumn("*", "Color"), m, kNullText);
  batch.MasterOverrides.SetCell(batch.MasterOverrides.IndexOfColumn("*", "Size"), m, " XL ");

  TRVProductDataGrid grid;
  const int a = grid.AddKeyRow("M1", "", true);
  const int b = grid.AddKeyRow("M2", "", true);
  grid.AddColumn("Master_Assortments", "Asst_Color", dtString);
  grid.AddColumn("Master_General", "Color", dtString);
  grid.SetCell(grid.IndexOfColumn("*", "Asst_Color"), a, "x" + B6 + "Green" + B6 + "y" + B6);
  grid.SetCell(grid.IndexOfColumn("*", "Color"), a, "Navy");
  grid.SetCell(grid.IndexOfColumn("*", "Color"), b, "Pink");
  batch.ApplyOverrides(grid);
  const int ra = grid.FindProduct("M1", ""), rb = grid.FindProduct("M2", "");
  EXPECT_EQ(Cell(grid, ra, "Master_Assortments", "Asst_Color"), "Red" + B6 + "Green" + B6 + "Blue" + B6);
  EXPECT_EQ(Cell(grid, ra, "Master_General", "Color"), "Navy");
  // The grid had no Size column. Applying the override adds it and trims " XL " to "XL", while M2,
  // which has no override, gets an empty cell.
  EXPECT_EQ(Cell(grid, ra, "*", "Size"), "XL");
  EXPECT_EQ(Cell(grid, rb, "Master_General", "Color"), "Pink");
  EXPECT_EQ(Cell(grid, rb, "*", "Size"), "");

  TRVModelDashList list;
  // The entry put in first shows that the conversion replaces the list: appending would give a
  // count of 3.
  list.Add("old", "");
  GridToModelDashList(grid, list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(1).ModelNumber, "M2");
}

}  // namespace
}  // namespace rv
