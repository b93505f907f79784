/*
 * Runs the product database interface against real tables in a temporary folder, from creating and
 * restructuring them to queries, category changes and the product list. A test opens the tables
 * from definitions first, since the other calls work on the tables this yields. Records are then
 * written through the table objects with Append, field values and Post, and read back through the
 * interface or by separate SQL with Shell. That second way shows what was really stored, not just
 * what the interface reports. Each test has its own interface object.
 */
#include "ProductDatabaseFixture.h"

#include "core/base/LocalTime.h"
#include "engine/storage/RVFieldText.h"
#include "platform/db/DbError.h"
#include "platform/text/DateTime.h"

namespace rv {
namespace {

class ProductDatabase : public ProductDatabaseFixture {};

TEST_F(ProductDatabase, OpenTablesCreatesTablesFromDefinitions) {
  TRVDBISAMDataInterface data;
  OpenMaster(data);
  EXPECT_EQ(data.Tables().Count(), 3);
  // Columns are listed in table order: the three key fields, the table's own fields, and last
  // _rvkey, which no definition names.
  EXPECT_EQ(Shell("SELECT name || ':' || type FROM pragma_table_info('Master_Assortments')"),
            "ModelNumber:VARCHAR(16)\nDashCode:VARCHAR(16)\nDyn_Position:INTEGER\nItem:VARCHAR(40)\n"
            "Qty:INTEGER\n_rvkey:BLOB\n");
  // ORDER BY cid sorts by place in the table, not by the order of the IN list. RVCategory and Cost
  // are defined behind the standard fields, so their types come last.
  EXPECT_EQ(Shell("SELECT type FROM pragma_table_info('Master_General') WHERE name IN ('RVCategory', 'stdNotes', "
                  "'stdEditVersion', 'Cost') ORDER BY cid"),
            "TEXT\nBIGINT\nBYTES_BLOB(16)\nCURRENCY\n");
  EXPECT_EQ(Shell("SELECT description, major, minor, keyfields FROM _rvtables WHERE name = 'Master_Assortments'"),
            "Test: Master_Assortments|40000|1|ModelNumber;DashCode;Dyn_Position\n");
}

TEST_F(ProductDatabase, OpenTablesRestructuresOnlyOutdatedTables) {
  TRVDBISAMDataInterface data;
  data.SetDirectory(folder_);
  data.SetPrivateDir(folder_);
  TRVFieldDefListObjectList lists;
  MasterDefs(lists, 1, false);  // Master_General without stdNotes
  // Creating the tables reports OK even without stdNotes. The gap counts only when an existing
  // table is opened, and as these definitions cannot fill it, the next call reports a restructure.
  EXPECT_EQ(data.OpenTables(&lists, "Master_General"), RESULT_OK);
  EXPECT_EQ(data.OpenTables(&lists, "Master_General"), RESULT_TABLE_RESTRUCTURED);  // lacks a standard field
  // The version is still 40000/1, so it is the added stdNotes that causes one more restructure.
  // After that the same definitions find nothing to do.
  MasterDefs(lists, 1);
  EXPECT_EQ(data.OpenTables(&lists, "Master_General"), RESULT_TABLE_RESTRUCTURED);
  EXPECT_EQ(data.OpenTables(&lists, "Master_General"), RESULT_OK);
  // Here the fields stay the same and only the minor version rises from 1 to 2, which is enough
  // for one restructure.
  MasterDefs(lists, 2);
  EXPECT_EQ(data.OpenTables(&lists, "Master_General"), RESULT_TABLE_RESTRUCTURED);
  EXPECT_EQ(data.OpenTables(&lists, "Master_General"), RESULT_OK);
  EXPECT_EQ(data.OpenTables(nullptr, "Master_General"), RESULT_NOT_IMPLEMENTED);
}

TEST_F(ProductDatabase, SheetDefinitionsMayNotNameMasterTables) {
  TRVDBISAMDataInterface data;
  data.SetDirectory(folder_);
  TRVFieldDefListObjectList lists;
  MasterDefs(lists);
  // The exception is caught by hand because its text is compared, which EXPECT_THROW cannot do.
  try {
    data.OpenTables(&lists, "Retail_A");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Found a Master table in Retail_A definition.");
  }
  // The file is checked first, so the database is asked for the table only if one was created at
  // all.
  EXPECT_FALSE(db::Database::FileExistsIn(folder_) && data.Database().TableExists("Master_General"));
}

TEST_F(ProductDatabase, CellTextsSetFieldsAsTheColumnTypeSays) {
  TRVDBISAMDataInterface data;
  OpenMaster(data);
  // The lower-case name has to find Master_General, so the lookup ignores case.
  db::Table& t = data.Tables().FindTable("master_general");
  // All cases write into this one new record, which is never posted; Cancel drops it at the end.
  t.Append();
  int brand = t.FieldIndex("BrandName"), need = t.FieldIndex("stdNeedMasterReview");
  int cat = t.FieldIndex("RVCategory"), revised = t.FieldIndex("stdLastRevised"), ver = t.FieldIndex("stdVersion");
  const std::string guid = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
  struct Case {
    int field;
    TRVDataType type;
    std::string text;
    std::string expected;
  } cases[] = {
      {brand, dtString, "Acme", "Acme"},      {brand, dtString, " \xAC ", "Acme"},  // the null mark keeps it
      {brand, dtString, "  ", ""},            {need, dtBoolean, "True", "True"},
      {need, dtBoolean, "~", "False"},        {ver, dtInteger, " 7 ", "7"},
      {ver, dtInteger, "seven", ""},          {cat, dtGUID, guid, guid},
      {cat, dtGUID, "not a guid", "{00000000-0000-0000-0000-000000000000}"},
      {revised, dtDateTime, "45000,5", "45000.5"},
  };
  // The order of the cases matters, since each starts from the value the last one left in its
  // field. The null mark expects "Acme" only because the case before stored it, and "seven" has to
  // clear the 7 stored just before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetFieldFromText(t, c.field, c.type, c.text);
    EXPECT_EQ(FieldText(t, c.field), c.expected);
  }
  t.Cancel();
  // Grid dates count days from 1899-12-30: 2004-01-01 is day 37987, and June 26 lies 177 days
  // later, giving 38164.
  EXPECT_EQ(DateTextToGridValue("2004-06-26"), "38164");
  EXPECT_EQ(DateTextToGridValue("2004/13/26"), "");
  EXPECT_EQ(DateTextToGridValue(""), "");
  // The result depends on the clock, so the test asks only that there is one.
  EXPECT_NE(DateTextToGridValue("NOW"), "");
}

TEST_F(ProductDatabase, RunQueryReadsIntoAGridAndRefusesWrites) {
  TRVDBISAMDataInterface data;
  OpenMaster(data);
  db::Table& t = data.Tables().FindTable("Master_Packing");
  // The literal is split because "\x1FA" would be read as a single hex escape that takes in the A.
  for (const char* carton : {"Box\x1F" "A", "Crate"}) {
    t.Append();
    t.SetText(0, carton[0] == 'B' ? "M1" : "M2");
    // Field 2 is Carton, the first one behind the two key fields.
    t.SetText(2, carton);
    t.Post();
  }
  TRVDataGrid grid;
  data.RunQuery("SELECT ModelNumber, Carton, length(Carton) AS n FROM Master_Packing ORDER BY ModelNumber", grid);
  ASSERT_EQ(grid.ColumnCount(), 3);
  // Columns of a query result carry this made-up table name instead of Master_Packing, while the
  // field names come from the query.
  EXPECT_EQ(grid.GetColumn(0).TableName(), "SQL0000");
  EXPECT_EQ(grid.GetColumn(1).FieldName(), "Carton");
  EXPECT_EQ(grid.GetColumn(1).DataType, dtString);
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.GetCell(1, 0), "Box A");  // the value end byte cannot split the row
  EXPECT_EQ(grid.GetCell(2, 1), "5");
  // The last text starts with a harmless SELECT, so judging a query by its first word would not be
  // enough. The grid still holds three columns before the first refusal, which shows that a
  // refused query empties it.
  for (const char* sql : {"DELETE FROM Master_Packing", "UPDATE Master_Packing SET Carton = 'x'",
                          "DROP TABLE Master_Packing", "SELECT 1; DELETE FROM Master_Packing"}) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(data.RunQuery(sql, grid), db::EDbError);
    EXPECT_EQ(grid.ColumnCount(), 0);
  }
  EXPECT_EQ(Shell("SELECT count(*) FROM Master_Packing"), "2\n");
}

TEST_F(ProductDatabase, ReplaceCategoryKindsInfoAndLocking) {
  TRVDBISAMDataInterface data;
  OpenMaster(data);
  TGUID oldID, newID;
  ASSERT_TRUE(TryStringToGUID("{11111111-2222-3333-4444-555555555555}", oldID));
  ASSERT_TRUE(TryStringToGUID("{66666666-7777-8888-9999-AAAAAAAAAAAA}", newID));
  db::Table& t = data.Tables().FindTable("Master_General");
  t.Append();
  t.SetText(0, "M1");
  SetFieldFromText(t, t.FieldIndex("RVCategory"), dtGUID, GUIDToString(oldID));
  t.Post();
  EXPECT_EQ(data.ReplaceCategory(oldID, newID), RESULT_OK);
  // Each group of the new GUID repeats one digit, so the hex text is the same whatever the byte
  // order within a group. The test stores no revised date itself; a value above 40000, a day in
  // July 2009, shows that ReplaceCategory set it.
  EXPECT_EQ(Shell("SELECT hex(RVCategory), stdLastRevised > 40000 FROM Master_General"),
            "66666666777788889999AAAAAAAAAAAA|1\n");

  TRVProductDataGrid grid;
  grid.AddColumn("Master_Assortments", "Item", dtString);
  grid.AddColumn("*", "BrandName", dtString);
  grid.AddColumn("Retail_X", "Price", dtFloat);
  // Kind 2 marks a column of a dynamic table, 1 one of a static table, and 0 a table that is not
  // among those opened. BrandName gets 1 through the "*" table name, as it belongs to
  // Master_General.
  data.SetColumnKinds(grid);
  EXPECT_EQ(grid.GetColumn(grid.IndexOfColumn("Master_Assortments", "Item")).TableKind, 2);
  EXPECT_EQ(grid.GetColumn(grid.IndexOfColumn("*", "BrandName")).TableKind, 1);
  EXPECT_EQ(grid.GetColumn(grid.IndexOfColumn("Retail_X", "Price")).TableKind, 0);

  int major = -1, minor = -1;
  std::vector<std::string> names;
  data.GetTableInfo("Master_Packing", major, names, minor);
  EXPECT_EQ(major, 40000);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(names, (std::vector<std::string>{"ModelNumber", "DashCode", "Carton"}));
  // An unknown table leaves major as it was, so the 40000 is still the value read for
  // Master_Packing.
  data.GetTableInfo("Nothing", major, names, minor);
  EXPECT_EQ(major, 40000);

  // Status 1 makes opening a table fail until status 0 lifts it again.
  data.SetDatabaseStatus(1);
  EXPECT_THROW(data.Tables().FindTable("Master_General").Open(), db::EDbError);
  data.SetDatabaseStatus(0);
  EXPECT_NO_THROW(data.Tables().FindTable("Master_General").Open());
  try {
    data.Tables().FindTable("Retail_Y");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Table \"Retail_Y\" does not exist.");
  }
}

TEST_F(ProductDatabase, ProductListHoldsTheListFieldsMadeValid) {
  TRVDBISAMDataInterface data;
  OpenMaster(data);
  TGUID active, inactive;
  ASSERT_TRUE(TryStringToGUID("{11111111-0000-0000-0000-000000000001}", active));
  ASSERT_TRUE(TryStringToGUID("{11111111-0000-0000-0000-000000000002}", inactive));
  TRVCategoryList categories;
  categories.Add(active, "Toys", true);
  categories.Add(inactive, "Old", false);
  db::Table& t = data.Tables().FindTable("Master_General");
  // Each row strays from the valid values in its own way, and the checks below follow what the
  // list makes of it. A1 has an old date and a special author, A2 a date far ahead and an inactive
  // category, and A3 a status code that keeps it out.
  struct Row {
    const char* model;
    const char* author;
    int statusCode;  // -1: none stored
    double revised;
    TGUID category;
    int status;
  } rows[] = {{"A1", "RVDEVACCOUNT", -1, 100.0, active, 0x0304},
              {"A2", "Ann", 1, 1e9, inactive, 0x0401},
              {"A3", "Bob", 4, 40000.0, active, 2}};
  for (const Row& r : rows) {
    t.Append();
    t.SetText(0, r.model);
    t.SetText(t.FieldIndex("stdLastAuthor"), r.author);
    // For -1 the field is not set at all, so A1 also shows that a product without a status code is
    // listed.
    if (r.statusCode >= 0) t.Set(t.FieldIndex("stdDBStatusCode"), db::Value::Integer(r.statusCode));
    t.Set(t.FieldIndex("stdLastRevised"), db::Value::Float(r.revised));
    t.Set(t.FieldIndex("stdRVStatus"), db::Value::Integer(r.status));
    SetFieldFromText(t, t.FieldIndex("RVCategory"), dtGUID, GUIDToString(r.category));
    t.Post();
  }
  TRVProductList list;
  ASSERT_EQ(data.LoadProductList(list, &categories), RESULT_OK);
  ASSERT_EQ(list.Count(), 2);  // status code 4 is left out
  auto a1 = list.Find("A1", "");
  auto a2 = list.Find("A2", "");
  ASSERT_TRUE(a1 && a2);
  EXPECT_EQ(a1->LastAuthor, "RVServer");
  EXPECT_EQ(a1->Category, "Toys");
  EXPECT_EQ(a2->Category, "");  // an inactive category shows no name
  // The two bytes of the status are judged separately, and a 4 in either becomes 0. So 0x0304
  // keeps its high byte and gives 0x0300, while 0x0401 keeps its low byte and gives 0x0001.
  EXPECT_EQ(a1->GetStatus(), 0x0300);
  EXPECT_EQ(a2->GetStatus(), 0x0001);
  // Day 100 falls in 1900 and is raised to the earliest date allowed.
  EXPECT_EQ(a1->LastRevised, EncodeDate(1999, 1, 1));
  // Day 1e9 is cut to the time of loading. The clock has moved on since, so the test checks a
  // range of one day up to now instead of an exact value.
  EXPECT_LE(a2->LastRevised, Norv_NowUTC());
  EXPECT_GT(a2->LastRevised, Norv_NowUTC() - 1);

  // This interface never had its tables opened, so there is no master table to list from.
  TRVDBISAMDataInterface none;
  EXPECT_EQ(none.LoadProductList(list, nullptr), RESULT_NOT_IMPLEMENTED);
}

}  // namespace
}  // namespace rv
