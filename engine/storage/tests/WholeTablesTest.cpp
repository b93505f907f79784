// The work on whole tables that the engine's requests ask of storage: the
// quoted products the history lacks, the history a merge copies, products
// grouped by the tables holding them, the check-outs of a copy, and the
// clean-up and snapshots of a database folder's table file.
#include "ProductDatabaseFixture.h"
#include "engine/storage/RVDBISAMGlobalDataInterface.h"
#include "engine/storage/RVFolderTables.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace rv {
namespace {

// The values are cell texts, as the grid takes them, including the status number and the revision
// as a day count with a fraction.
struct TQuotedRow {
  const char* Model;
  const char* Dash;
  const char* Status;
  const char* Revised;
};

class WholeTables : public ProductDatabaseFixture {
protected:
  // Saves the products into Master_General with their status and revision.
  static void Save(TRVDBISAMDataInterface& data, const std::vector<TQuotedRow>& rows) {
    TRVProductDataGrid grid;
    Columns(grid, {{"Master_General", "stdRVStatus", dtInteger}});
    for (const TQuotedRow& row : rows) {
      const int r = grid.AddKeyRow(row.Model, row.Dash, true);
      Cell(grid, r, "Master_General", "stdRVStatus", row.Status);
      Cell(grid, r, "Master_General", "stdLastRevised", row.Revised);
    }
    // With the first flag false the save keeps the given revision, on which the history tests
    // depend. A failed ASSERT leaves just this helper; the calling test runs on with the failure
    // recorded.
    ASSERT_EQ(data.SaveProducts(grid, false, true, false), RESULT_OK);
  }

  // The grid's products as "model|dash", in row order.
  static std::string Keys(TRVProductDataGrid& grid) {
    // A blank dash code still shows its bar, so product b without one reads "b|".
    std::string keys;
    for (int r = 0; r < grid.RowCount(); ++r)
      keys += (keys.empty() ? "" : " ") + grid.GetModelNumber(r) + "|" + grid.GetDashCode(r);
    return keys;
  }

  // Appends quoted-history rows (sheet, model, dash, quote time, title).
  static void AddHistory(TRVDBISAMDataInterface& data, const std::vector<std::vector<std::string>>& rows) {
    TRVDataGrid grid;
    // Each row lists its texts in the order in which these columns are added.
    grid.AddColumn(kHistoryTable, "SheetName", dtString);
    grid.AddColumn(kHistoryTable, "ModelNumber", dtString);
    grid.AddColumn(kHistoryTable, "DashCode", dtString);
    grid.AddColumn(kHistoryTable, "QuoteTime", dtDateTime);
    grid.AddColumn(kHistoryTable, "SheetTitle", dtString);
    for (const auto& row : rows) grid.AddRow(row, true);
    data.AppendGridToTable(grid, kHistoryTable);
  }
};

TEST_F(WholeTables, UnrecordedQuotesAreTheQuotedProductsTheHistoryLacksAtTheirRevision) {
  TRVDBISAMDataInterface sheet;
  OpenMaster(sheet);
  TRVDBISAMGlobalDataInterface globals;
  globals.SetDirectory(folder_);
  ASSERT_EQ(globals.CreateTables(), RESULT_OK);
  // A and b have status 2 and count as quoted; C with status 3 does not, and so is missing from
  // the keys expected below.
  Save(sheet, {{"A", "1", "2", "46000.5"}, {"b", "", "2", "46001"}, {"C", "", "3", "46002"}});

  // A table that cannot be read loads nothing and leaves the interface's
  // tables as they were.
  TRVProductDataGrid none;
  EXPECT_EQ(sheet.LoadUnrecordedQuotes("Nowhere", none), RESULT_NOT_IMPLEMENTED);
  EXPECT_EQ(none.RowCount(), 0);
  // The count must be what it was before the failed call, so the table that could not be read has
  // not been left behind in the interface.
  EXPECT_EQ(sheet.Tables().Count(), 3);

  TRVProductDataGrid quoted;
  ASSERT_EQ(sheet.LoadUnrecordedQuotes("Master_General", quoted), RESULT_OK);
  EXPECT_EQ(Keys(quoted), "A|1 b|");
  EXPECT_EQ(CellOf(quoted, 0, "Master_General", "stdLastRevised"), "46000.5");
  // The grid that was just loaded is what gets recorded. The same query then finds both products
  // in the history at their current revision and returns nothing.
  ASSERT_EQ(globals.AddQuoteHistory(quoted, "Title"), RESULT_OK);
  TRVProductDataGrid recorded;
  EXPECT_EQ(sheet.LoadUnrecordedQuotes("Master_General", recorded), RESULT_OK);
  EXPECT_EQ(recorded.RowCount(), 0);

  // A recorded product revised since is quoted anew.
  OpenMaster(sheet);
  // b moves from revision 46001 to 46003.25, while the history holds 46001, so b is reported
  // again. A still matches its recorded 46000.5 and stays out.
  Save(sheet, {{"b", "", "2", "46003.25"}});
  TRVProductDataGrid revised;
  ASSERT_EQ(sheet.LoadUnrecordedQuotes("Master_General", revised), RESULT_OK);
  EXPECT_EQ(Keys(revised), "b|");
}

TEST_F(WholeTables, HistoryMergeAppendsOnlyTheRowsTheDestinationLacksIgnoringCase) {
  // A folder holds one table file, so the source needs a folder of its own.
  const std::string sourceFolder = folder_ + "/source";
  std::filesystem::create_directories(sourceFolder);
  TRVDBISAMGlobalDataInterface source, destination;
  source.SetDirectory(sourceFolder);
  destination.SetDirectory(folder_);
  ASSERT_EQ(source.CreateTables(), RESULT_OK);
  ASSERT_EQ(destination.CreateTables(), RESULT_OK);
  AddHistory(source, {{"Retail_One", "A", "1", "46000.5", "from"},
                      {"Retail_One", "b", "", "46001", "from"},
                      {"Retail_Two", "A", "1", "46000.5", "from"}});
  // This row equals the first source row in sheet, model, dash code and time except for case. The
  // titles "from" and "held" differ to show which of the two survives: the destination's row is
  // kept unchanged, and the other two source rows are added.
  AddHistory(destination, {{"RETAIL_ONE", "a", "1", "46000.5", "held"}});

  destination.AppendMissingHistory(source);
  const std::string rows = "SELECT SheetName, ModelNumber, DashCode, QuoteTime, SheetTitle FROM Sheet_History "
                           "ORDER BY SheetName, ModelNumber;";
  const std::string merged = "RETAIL_ONE|a|1|46000.5|held\nRetail_One|b||46001|from\nRetail_Two|A|1|46000.5|from\n";
  EXPECT_EQ(Shell(rows), merged);
  // Merging a second time must add nothing, since the destination now holds all the source rows.
  destination.AppendMissingHistory(source);
  EXPECT_EQ(Shell(rows), merged);

  // Only a database on the table layer can be read row by row.
  TRVDataInterface bare;
  EXPECT_THROW(destination.AppendMissingHistory(bare), std::logic_error);
}

TEST_F(WholeTables, ProductsGroupByTheTablesThatHoldThemIgnoringCase) {
  TRVDBISAMDataInterface data;
  OpenMaster(data);
  TRVProductDataGrid grid;
  Columns(grid, {{"Master_Packing", "Carton", dtString}});
  for (const char* model : {"P1", "P2", "Q1"}) {
    const int r = grid.AddKeyRow(model, "", true);
    Cell(grid, r, "Master_General", "stdLastRevised", "46000");
    // True for P1 and Q1, false for P2. A blank carton creates no Master_Packing row, so P2 is
    // held by Master_General alone.
    if (model[0] != 'P' || model[1] == '1') Cell(grid, r, "Master_Packing", "Carton", "Box");
  }
  ASSERT_EQ(data.SaveProducts(grid, false, true, false), RESULT_OK);

  std::vector<std::string> groups;
  // P1 and Q1 are both in Master_General and Master_Packing and form one group, P2 is in
  // Master_General alone, and P3, stored nowhere, still gets a group of its own. The names come
  // back as they were asked for, hence "p1" and not the stored "P1".
  for (const TRVProductKeys& group : data.GroupByTables({{"p1", ""}, {"P2", ""}, {"P3", ""}, {"Q1", ""}})) {
    std::string names;
    for (const auto& [model, dash] : group) names += model + " ";
    groups.push_back(names);
  }
  // Sorting makes the check independent of the order of the groups; capitals sort before small
  // letters, so "p1 Q1 " comes last. The order within a group is still checked.
  std::sort(groups.begin(), groups.end());
  EXPECT_EQ(groups, (std::vector<std::string>{"P2 ", "P3 ", "p1 Q1 "}));
}

TEST_F(WholeTables, CheckoutsComeInVersionOrderAndAnUnsharedOneHasNoVersion) {
  TRVDBISAMGlobalDataInterface data;
  data.SetDirectory(folder_);
  EXPECT_TRUE(data.ReadCheckouts().empty());  // no table yet
  ASSERT_EQ(data.CreateTables(), RESULT_OK);
  TGUID first, second;
  ASSERT_TRUE(TryStringToGUID("{01020304-0506-0708-090A-0B0C0D0E0F10}", first));
  ASSERT_TRUE(TryStringToGUID("{11020304-0506-0708-090A-0B0C0D0E0F10}", second));
  // A checkout is recorded with the version before the current one: 19 after raising to 20, and 29
  // after raising to 30. The identifier called second is added first, so sorting by identifier
  // would give a different order from sorting by version.
  data.RaiseEditVersion(20);
  data.AddCheckout(second);
  data.RaiseEditVersion(30);
  data.AddCheckout(first);
  TRVDataGrid unshared;
  unshared.AddColumn(kCheckoutsTable, "CheckoutID", dtGUID);
  unshared.AddColumn(kCheckoutsTable, "LastVersion", dtInt64);
  // The blank identifier reads back as the empty TGUID{}, and its stored 5 is reported as -1. That
  // puts it ahead of 19 and 29, although it was added last.
  unshared.AddRow({"", "5"}, true);
  data.AppendGridToTable(unshared, kCheckoutsTable);

  const std::vector<TRVCheckout> rows = data.ReadCheckouts();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].CheckoutID, TGUID{});
  EXPECT_EQ(rows[0].LastVersion, -1);
  EXPECT_EQ(rows[1].CheckoutID, second);
  EXPECT_EQ(rows[1].LastVersion, 19);
  EXPECT_EQ(rows[2].CheckoutID, first);
  EXPECT_EQ(rows[2].LastVersion, 29);
  // Neither adding nor reading checkouts moves the edit version.
  EXPECT_EQ(data.CurrentEditVersion(), 30);
}

TEST_F(WholeTables, OrphanRowsGoFromEveryTableButTheKeptOnesAndAFailingTableStopsNoOther) {
  // The shell creates the tables directly, so they can have shapes the engine would not choose
  // here: Broken lacks both key columns, and the same products appear in different case.
  Shell("CREATE TABLE Master_General(ModelNumber TEXT, DashCode TEXT, stdDBStatusCode INTEGER);"
        "INSERT INTO Master_General VALUES ('A', '1', 1), ('b', '2', 4), ('C', '3', NULL);"
        "CREATE TABLE Sheet_One(ModelNumber TEXT, DashCode TEXT);"
        "INSERT INTO Sheet_One VALUES ('a', '1'), ('B', '2'), ('X', '9');"
        "CREATE TABLE Kept_Table(ModelNumber TEXT, DashCode TEXT);"
        "INSERT INTO Kept_Table VALUES ('X', '9');"
        "CREATE TABLE Broken(Other TEXT);"
        "INSERT INTO Broken VALUES ('x');"
        "CREATE TABLE Sheet_Two(ModelNumber TEXT, DashCode TEXT);"
        "INSERT INTO Sheet_Two VALUES ('Y', '0'), ('C', '3');");
  // Of the codes 1, 4 and NULL, just 4 marks a product as deleted.
  EXPECT_EQ(MarkedDeletedProducts(folder_), (TRVProductKeys{{"b", "2"}}));

  std::vector<std::string> errors;
  // A row is an orphan if no row of Master_General has its model and dash code, ignoring case. X
  // and Y go, while B stays because b, though marked as deleted, is still listed there. Kept_Table
  // keeps its X, as the names to keep are also matched without regard to case.
  DeleteOrphanRows(folder_, {"KEPT_TABLE", "Master_General"}, errors);
  const std::string keys = "SELECT group_concat(ModelNumber || '|' || DashCode, ' ') FROM ";
  EXPECT_EQ(Shell(keys + "Sheet_One;"), "a|1 B|2\n");
  EXPECT_EQ(Shell(keys + "Kept_Table;"), "X|9\n");
  EXPECT_EQ(Shell(keys + "Sheet_Two;"), "C|3\n");
  EXPECT_EQ(Shell("SELECT count(*) FROM Broken;"), "1\n");
  // Broken yields one message beginning with its name and keeps its row, and Sheet_Two has been
  // cleaned all the same.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Broken: ", 0), 0u) << errors[0];

  // The tables not listed go, Broken among them. The result shows the stored spelling Sheet_One,
  // not the one passed in.
  DropTablesExcept(folder_, {"sheet_one", "Master_General"});
  EXPECT_EQ(TableNamesIn(folder_), (std::vector<std::string>{"Master_General", "Sheet_One"}));
}

TEST_F(WholeTables, SnapshotsCopyTheFileOrItsMasterTablesAndNameAMissingSource) {
  Shell("CREATE TABLE Master_General(ModelNumber TEXT); INSERT INTO Master_General VALUES ('A');"
        "CREATE TABLE Master_Rates(RateValue FLOAT);"
        "CREATE TABLE Sheet_One(ModelNumber TEXT); INSERT INTO Sheet_One VALUES ('A');");
  SnapshotTableFile(folder_, folder_ + "/whole", false);
  EXPECT_EQ(TableNamesIn(folder_ + "/whole"), (std::vector<std::string>{"Master_General", "Master_Rates", "Sheet_One"}));
  // With the last argument true, Sheet_One is missing from the copy; the check of folder_ after it
  // shows that the source has kept it.
  SnapshotTableFile(folder_, folder_ + "/master", true);
  EXPECT_EQ(TableNamesIn(folder_ + "/master"), (std::vector<std::string>{"Master_General", "Master_Rates"}));
  EXPECT_EQ(TableNamesIn(folder_), (std::vector<std::string>{"Master_General", "Master_Rates", "Sheet_One"}));

  // Listing the tables of a folder without a table file gives an empty list, whereas taking a
  // snapshot of it is an error.
  EXPECT_TRUE(TableNamesIn(folder_ + "/none").empty());
  try {
    SnapshotTableFile(folder_ + "/none", folder_ + "/copy", false);
    ADD_FAILURE() << "a missing table file was copied";
  } catch (const std::exception& e) {
    // The message must name the full path of the file that could not be opened. Only this
    // beginning is compared, since the reason after it comes from the layer below.
    const std::string expected = "Opening the table file " + folder_ + "/none/" + db::Database::kFileName + ": ";
    EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace rv
