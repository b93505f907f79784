/*
 * Checks the helpers that open, repair and restructure database tables, and the maps between grid
 * data types and table field types. The fixture builds field definitions, creates tables from them
 * and adds rows; a test then changes the definitions or damages the file and looks at the result
 * through the table layer or the sqlite3 shell. RestructureTable needs the table closed, so tests
 * close it after adding rows and reopen it to read. Its last two numbers are the new minor and
 * major version, in that order, while Defs takes major before minor.
 */
#include "engine/storage/RVDBUtils.h"

#include "StorageFixture.h"
#include "core/base/TextTrim.h"
#include "platform/db/DbError.h"

#include <fstream>

namespace rv {
namespace {

class TableMaintenance : public StorageFixture {
protected:
  static TRVFieldDefList Defs(const std::string& table, std::uint16_t major, std::uint16_t minor) {
    TRVFieldDefList l;
    l.Caption = "Caption " + table;
    l.VersionDate = major;
    l.VersionTime = minor;
    l.KeyFields = {"ModelNumber", "DashCode"};
    // The text after the field name is the field's former name, and the last one its default
    // value. Fields that a test adds follow the two keys and so start at index 2.
    l.AddFieldDef(table, "", "ModelNumber", "", dtString, 16, "");
    l.AddFieldDef(table, "", "DashCode", "", dtString, 16, "");
    return l;
  }

  void Create(db::Database& database, const TRVFieldDefList& defs) { database.CreateTable(TableDescFromDefs(defs)); }

  void AddRow(db::Table& t, const std::vector<std::string>& texts) {
    OpenTable(t);
    t.Append();
    // Texts go in by field position, so they must follow the order of the definitions; a shorter
    // list leaves the remaining fields unset.
    for (std::size_t i = 0; i < texts.size(); ++i) t.SetText(static_cast<int>(i), texts[i]);
    PostTable(t, true);
  }
};

TEST_F(TableMaintenance, TypeMapsMatchTheTables) {
  // The way back is not always the way in: dtPicture becomes ftGraphic and returns as dtUnknown,
  // and dtXML shares ftMemo with dtMemo and returns as dtMemo.
  struct Case {
    TRVDataType dt;
    db::FieldType ft;
    TRVDataType back;
  } cases[] = {{dtString, db::FieldType::ftString, dtString},   {dtInteger, db::FieldType::ftInteger, dtInteger},
               {dtBoolean, db::FieldType::ftBoolean, dtBoolean}, {dtFloat, db::FieldType::ftFloat, dtFloat},
               {dtCurrency, db::FieldType::ftCurrency, dtCurrency}, {dtDateTime, db::FieldType::ftDateTime, dtDateTime},
               {dtPicture, db::FieldType::ftGraphic, dtUnknown}, {dtMemo, db::FieldType::ftMemo, dtMemo},
               {dtXML, db::FieldType::ftMemo, dtMemo},           {dtAutoInc, db::FieldType::ftAutoInc, dtAutoInc},
               {dtGUID, db::FieldType::ftBytes, dtGUID},          {dtBlob, db::FieldType::ftBlob, dtBlob},
               {dtInt64, db::FieldType::ftLargeInt, dtInt64},     {dtUnknown, db::FieldType::ftUnknown, dtUnknown}};
  for (const Case& c : cases) {
    EXPECT_EQ(RVDataTypeToFieldType(c.dt), c.ft) << int(c.dt);
    EXPECT_EQ(FieldTypeToRVDataType(c.ft), c.back) << int(c.dt);
  }
  // None of the data types above maps to these three field types, so they can be checked in this
  // direction alone.
  EXPECT_EQ(FieldTypeToRVDataType(db::FieldType::ftSmallInt), dtInteger);
  EXPECT_EQ(FieldTypeToRVDataType(db::FieldType::ftTimeStamp), dtDateTime);
  EXPECT_EQ(FieldTypeToRVDataType(db::FieldType::ftBCD), dtFloat);
}

TEST_F(TableMaintenance, OpenTableUpgradesATableOfAnOlderFormOnce) {
  { db::Database d(folder_); d.Open(); }
  // Plain SQL creates the table without the _rvkey column that tables made through CreateTable
  // carry. Opening it must bring it up to date without losing the row.
  Shell("CREATE TABLE Old_Table (Name VARCHAR(10)); INSERT INTO Old_Table VALUES ('kept')");
  db::Database database(folder_);
  db::Table t(database, "Old_Table");
  OpenTable(t);
  EXPECT_EQ(t.Text(0), "kept");
  OpenTable(t);  // active: refreshed
  EXPECT_EQ(t.RecordCount(), 1u);
}

TEST_F(TableMaintenance, RepairLogsEveryTableAndRebuildsTheDamagedOne) {
  int root = 0;
  {
    // The inner block closes the database before its file is overwritten below.
    db::Database database(folder_);
    Create(database, Defs("Master_General", 1, 1));
    Create(database, Defs("Retail_A", 1, 1));
    db::Table t(database, "Retail_A");
    database.StartTransaction();
    for (int i = 0; i < 300; ++i) AddRow(t, {"M" + std::to_string(i), ""});
    database.Commit(true);
    // The page looked up belongs to the key structure _rvkey_Retail_A and not to the table's own
    // rows, so a repair can still find all 300 rows after the damage.
    db::QueryResult r = database.Query("SELECT rootpage FROM sqlite_schema WHERE name = '_rvkey_Retail_A'");
    root = static_cast<int>(r.rows.at(0).at(0).AsInteger());
  }
  {
    std::fstream f(DbFile(), std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers pages from 1, hence root - 1; with pages of 4096 bytes, root 5 would give 4 *
    // 4096 + 8 = 16392. The first 8 bytes of the page header stay as they are, and the 300 bytes
    // after them are overwritten.
    f.seekp(static_cast<std::streamoff>(root - 1) * 4096 + 8);
    std::string junk(300, '\x55');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  std::vector<std::string> log;
  RepairFolderTables(folder_, &log);
  EXPECT_EQ(log, (std::vector<std::string>{"Master_General: okay.", "Retail_A: repaired."}));
  EXPECT_EQ(Shell("PRAGMA integrity_check; SELECT count(*) FROM Retail_A"), "ok\n300\n");
  log.clear();
  RepairFolderTables(folder_ + "/none", &log);  // no tables there: nothing to log
  EXPECT_TRUE(log.empty());
}

TEST_F(TableMaintenance, SameStructureChangesOnlyDescriptionAndVersion) {
  db::Database database(folder_);
  Create(database, Defs("Retail_A", 1, 1));
  db::Table t(database, "Retail_A");
  AddRow(t, {"M1", "D"});
  // The stamp is taken after the row is added, so a later difference could come only from the
  // restructuring.
  std::int64_t stamp = database.ChangeStamp("Retail_A");
  CloseTable(t);
  RestructureTable(t, Defs("Retail_A", 2, 0), folder_, "New caption", 0, 2);
  db::TableDesc d = database.Describe("Retail_A");
  EXPECT_EQ(d.description, "New caption");
  EXPECT_EQ(d.major, 2);
  EXPECT_EQ(d.minor, 0);
  EXPECT_EQ(database.ChangeStamp("Retail_A"), stamp);  // no rows were copied
  OpenTable(t);
  EXPECT_EQ(t.Text(0), "M1");
  CloseTable(t);
  // The table is open this time, and restructuring it must be refused.
  EXPECT_THROW(
      {
        OpenTable(t);
        RestructureTable(t, Defs("Retail_A", 3, 0), folder_, "", 0, 3);
      },
      std::runtime_error);
}

TEST_F(TableMaintenance, RestructureKeepsValuesByNameAndOldNameAndDropsRefusedOnes) {
  db::Database database(folder_);
  TRVFieldDefList v1 = Defs("Retail_A", 1, 1);
  v1.AddFieldDef("Retail_A", "", "Colour", "", dtString, 20, "");
  v1.AddFieldDef("Retail_A", "", "Qty", "", dtString, 10, "");
  Create(database, v1);
  db::Table t(database, "Retail_A");
  AddRow(t, {"M1", "", "red", "12"});
  AddRow(t, {"M2", "", "blue", "many"});
  CloseTable(t);

  TRVFieldDefList v2 = Defs("Retail_A", 1, 2);
  // Qty turns from text into a number: "12" converts, while "many" does not and becomes NULL
  // without costing the row its other values. Shade names Colour as its former name and takes over
  // its values. Added is new and is filled with its default in the existing rows.
  v2.AddFieldDef("Retail_A", "", "Qty", "", dtInteger, 0, "");
  v2.AddFieldDef("Retail_A", "", "Shade", "Colour", dtString, 20, "");
  v2.AddFieldDef("Retail_A", "", "Added", "", dtString, 5, "none");
  RestructureTable(t, v2, folder_, "Retail", 2, 1);
  EXPECT_EQ(Shell("SELECT name || ':' || type FROM pragma_table_info('Retail_A')"),
            "ModelNumber:VARCHAR(16)\nDashCode:VARCHAR(16)\nQty:INTEGER\nShade:VARCHAR(20)\n"
            "Added:VARCHAR(5)\n_rvkey:BLOB\n");
  EXPECT_EQ(Shell("SELECT ModelNumber, quote(Qty), Shade, quote(Added) FROM Retail_A ORDER BY ModelNumber"),
            "M1|12|red|'none'\nM2|NULL|blue|'none'\n");
  EXPECT_EQ(Shell("SELECT name FROM sqlite_schema WHERE name LIKE 'TempTab%'"), "");
  db::TableDesc d = database.Describe("Retail_A");
  EXPECT_EQ(d.minor, 2);
  // Index 4 is Added, after ModelNumber, DashCode, Qty and Shade.
  EXPECT_EQ(d.fields[4].defaultValue, "none");
}

TEST_F(TableMaintenance, UpcMigrationFillsOnlyBlankCartonCodes) {
  struct Case {
    std::uint16_t storedMajor;
    const char* oldCtn;
    const char* oldCtn14;
    // The old code is carried over when the stored major version is 38164 or 38000, but not at
    // 38165, and only into a blank field: "222" stays, while a single space counts as blank.
    const char* expected;
  } cases[] = {{38164, "111", "", "111"},
               {38164, "111", "222", "222"},
               {38000, "333", " ", "333"},
               {38165, "444", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedMajor);
    db::Database database(folder_);
    // All cases share one folder, so the table of the case before has to go first.
    if (database.TableExists("Master_General")) database.DropTable("Master_General");
    TRVFieldDefList v1 = Defs("Master_General", c.storedMajor, 0);
    v1.AddFieldDef("Master_General", "", "UPC_MasterCtn", "", dtString, 20, "");
    v1.AddFieldDef("Master_General", "", "UPC_MasterCtn14", "", dtString, 20, "");
    Create(database, v1);
    db::Table t(database, "Master_General");
    AddRow(t, {"M", "", c.oldCtn, c.oldCtn14});
    CloseTable(t);
    TRVFieldDefList v2 = Defs("Master_General", 40000, 0);
    // UPC_MasterCtn is left out of the new definitions and is not named as a former name, so its
    // value can survive only through the migration. The field checked is then at index 2, where
    // the old table had UPC_MasterCtn.
    v2.AddFieldDef("Master_General", "", "UPC_MasterCtn14", "", dtString, 20, "");
    RestructureTable(t, v2, folder_, "General", 0, 40000);
    OpenTable(t);
    EXPECT_EQ(Trim(t.Text(2)), c.expected);
    CloseTable(t);
  }
}

}  // namespace
}  // namespace rv
