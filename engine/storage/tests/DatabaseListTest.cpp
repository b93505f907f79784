// Open databases and their list on a temporary database root: locking,
// sheets, folders found ignoring case, renaming with the sheets, and the
// cached addresses.
#include "ProductDatabaseFixture.h"
#include "platform/stream/AtomicFile.h"
#include "engine/storage/RVDatabaseList.h"
#include "engine/storage/RVFieldText.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace rv {
namespace {

namespace fs = std::filesystem;

class DatabaseList : public ProductDatabaseFixture {
protected:
  // The base fixture runs first because root_ is built from its folder_.
  void SetUp() override {
    ProductDatabaseFixture::SetUp();
    root_ = folder_ + "/Databases";
    fs::create_directories(root_);
  }

  std::string MakeFolder(const std::string& name) {
    fs::create_directories(root_ + "/" + name);
    return root_ + "/" + name;
  }

  // A sheet's header and definitions: the master sheet on Master_General, or
  // a sheet of its own main table with the standard fields.
  static TRVQuoteInfo Sheet(const std::string& fileName, const std::string& mainTable, TRVFieldDefListObjectList& defs) {
    if (mainTable == "Master_General") {
      MasterDefs(defs);
    } else {
      defs.Clear();
      auto list = NewList(mainTable, 40000, 1, false);
      for (const TRVStdField& f : RVStdFieldNames) {
        std::string name(f.Name);
        if (name != "ModelNumber" && name != "DashCode") list->AddFieldDef(mainTable, "", name, "", f.DataType, f.Size, "");
      }
      defs.Add(std::move(list));
    }
    TRVQuoteInfo info;
    info.FileName = fileName;
    info.MainTable = mainTable;
    return info;
  }

  std::string root_;
};

// Follows the lock through its whole life: set on a closed database, lifted, then set on an open
// one. OpenDatabase answers 0 when it opens, -1 when the database is open already, -2 for an
// unusable name and -3 when it is locked.
TEST_F(DatabaseList, LockedDatabasesOpenOnlyOnceUnlocked) {
  MakeFolder("Acme.RV5");
  TRVDatabaseList list(root_);
  list.SetStatus("Acme", dbsLocked);
  // The second call names the same database in another case, so the list keeps one entry, in the
  // spelling given first.
  list.SetStatus("ACME", dbsLocked);
  EXPECT_EQ(list.LockedNames(), std::vector<std::string>{"Acme"});
  EXPECT_EQ(list.OpenDatabase("acme"), -3);
  list.SetStatus("acme", dbsEnabled);
  EXPECT_TRUE(list.LockedNames().empty());
  EXPECT_EQ(list.OpenDatabase("Acme"), 0);
  // Blanks around the name and its case are ignored, so this is the database opened just before.
  EXPECT_EQ(list.OpenDatabase(" acme "), -1);
  // Blank names and names with a path separator are refused, which keeps a database name from
  // leading out of the root folder.
  for (const char* bad : {"", "   ", "../Acme", "x/y", "..\\Acme"}) EXPECT_EQ(list.OpenDatabase(bad), -2) << bad;
  try {
    list.SetStatus("Acme", 7);
    ADD_FAILURE() << "an unknown status was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "TRVDatabaseList.SetStatus - Unknown TRVDatabaseStatus");
  }

  // Locking an open database closes every connection to its folder, its
  // sheets' too, and keeps them closed until it is enabled again.
  auto database = list.FindDatabase("ACME");
  ASSERT_TRUE(database);
  TRVFieldDefListObjectList defs;
  // The sheet brings a second connection to the folder besides that of the global tables, and
  // locking has to close both.
  EXPECT_EQ(database->OpenQuoteData(Sheet("Master", "Master_General", defs), defs), RESULT_OK);
  // This write creates the -wal file. SQLite removes it when the last connection to the database
  // closes, so its absence after the lock shows that none is left open.
  database->GetNextEditVersion(1);
  ASSERT_TRUE(fs::exists(database->Folder + "Tables.sqlite-wal")) << "the check below would prove nothing";
  list.SetStatus("Acme", dbsLocked);
  EXPECT_FALSE(fs::exists(database->Folder + "Tables.sqlite-wal")) << "a connection is still open";
  EXPECT_FALSE(database->Global.Database().Active());
  EXPECT_FALSE(database->QuoteDataList.GetItem(0)->Tables.Database().Active());
  EXPECT_EQ(database->QuoteDataList.GetItem(0)->GetStatus(), dbsLocked);
  // The test still holds the database object, and using it must not reopen the folder while the
  // lock lasts.
  EXPECT_THROW(database->GetNextEditVersion(0), std::exception);
  EXPECT_EQ(Shell("SELECT 1;"), "1\n");
  // The shell reads the 1 written before the lock, so closing the connections lost nothing.
  EXPECT_EQ(db::RunSqliteShell(database->Folder + "Tables.sqlite", "SELECT LastEditNum FROM RVVersions;"), "1\n");
  list.SetStatus("Acme", dbsEnabled);
  // An increment of 0 only reads the counter, and works on the same object once the lock is gone.
  EXPECT_EQ(database->GetNextEditVersion(0), 1);
  EXPECT_EQ(list.CloseDatabase("Acme"), RESULT_OK);
  // Closing a database that is no longer open also counts as success.
  EXPECT_EQ(list.CloseDatabase("Acme"), RESULT_OK);
  EXPECT_EQ(list.IndexOfName("Acme"), -1);
}

TEST_F(DatabaseList, FoldersAreFoundIgnoringCase) {
  MakeFolder("Acme.RV5");
  MakeFolder("beta.rv5");
  // None of the next three may be listed: a folder with another extension, one whose extension
  // only begins like the right one, and a plain file with the right name.
  MakeFolder("Pictures.PC5");
  MakeFolder("Gamma.RV5x");
  WriteFileAtomic(root_ + "/delta.RV5", "not a folder");
  TRVDatabaseList list(root_ + "/");
  list.RefreshAvailable();
  EXPECT_EQ(list.Available(), (std::vector<std::string>{"Acme", "beta"}));

  ASSERT_EQ(list.OpenDatabase("BETA"), 0);
  auto beta = list.GetDatabase(0);
  // The name takes the spelling of the folder on disk, not that of the request.
  EXPECT_EQ(beta->Name, "beta");
  EXPECT_EQ(beta->Folder, root_ + "/beta.rv5/");
  EXPECT_TRUE(fs::exists(root_ + "/beta.rv5/Tables.sqlite"));
  // On a file system that tells case apart, a careless open would create a second folder next to
  // the existing one.
  EXPECT_FALSE(fs::exists(root_ + "/BETA.RV5"));
  // A database without its folder cannot be opened.
  EXPECT_THROW(list.OpenDatabase("Missing"), std::exception);
  // The failed open must not leave a half-made entry in the list.
  EXPECT_EQ(list.IndexOfName("Missing"), -1);
}

TEST_F(DatabaseList, SheetsOpenOnceAndTheMasterSheetStays) {
  MakeFolder("Acme.RV5");
  TRVDatabaseList list(root_);
  ASSERT_EQ(list.OpenDatabase("Acme"), 0);
  auto database = list.GetDatabase(0);
  TRVFieldDefListObjectList master, spring;
  const TRVQuoteInfo masterInfo = Sheet("Master", "Master_General", master);
  const TRVQuoteInfo springInfo = Sheet("Spring.rvq", "Spring_Main", spring);
  EXPECT_EQ(database->OpenQuoteData(masterInfo, master), RESULT_OK);
  // Opening the same sheet again succeeds without adding an entry, so the count below is 2 after
  // three calls.
  EXPECT_EQ(database->OpenQuoteData(masterInfo, master), RESULT_OK);
  EXPECT_EQ(database->OpenQuoteData(springInfo, spring), RESULT_OK);
  EXPECT_EQ(database->QuoteDataList.Count(), 2);
  // The sheet was opened as "Spring.rvq" and is found without the extension, ignoring case and
  // outer blanks.
  EXPECT_EQ(database->QuoteDataList.IndexOfSheet(" SPRING "), 1);
  int result = 0;
  // AddQuoteData, unlike OpenQuoteData, reports a sheet that is already in the list: -1 for that,
  // -2 for a folder that doesn't exist.
  EXPECT_EQ(database->QuoteDataList.AddQuoteData(database->Folder, springInfo, result, nullptr, spring), -1);
  EXPECT_EQ(database->QuoteDataList.AddQuoteData(root_ + "/None.RV5", springInfo, result, nullptr, spring), -2);

  // The master sheet can't be closed by name and gives the same -1 as a name that is not in the
  // list.
  EXPECT_EQ(database->CloseQuoteData("Master"), -1);
  EXPECT_EQ(database->CloseQuoteData("Nothing"), -1);
  EXPECT_EQ(database->CloseQuoteData("spring"), 0);
  EXPECT_EQ(database->QuoteDataList.Count(), 1);
  EXPECT_TRUE(database->QuoteDataList.FindQuoteData("master"));
}

TEST_F(DatabaseList, RenameMovesTheFolderAndItsSheets) {
  MakeFolder("Acme.RV5");
  MakeFolder("Beta.RV5");
  TRVDatabaseList list(root_);
  ASSERT_EQ(list.OpenDatabase("Acme"), 0);
  auto database = list.GetDatabase(0);
  TRVFieldDefListObjectList master, spring;
  database->OpenQuoteData(Sheet("Master", "Master_General", master), master);
  database->OpenQuoteData(Sheet("Spring", "Spring_Main", spring), spring);
  auto sheet = database->QuoteDataList.FindQuoteData("Spring");
  TRVProductDataGrid grid;
  grid.AddColumn("Spring_Main", "stdLastRevised", dtDateTime);
  grid.AddColumn("Spring_Main", "stdProductName", dtString);
  grid.SetCell(grid.IndexOfColumn("*", "stdProductName"), grid.AddKeyRow("K1", "", true), "Kite");
  ASSERT_EQ(sheet->Tables.SaveProducts(grid, true, true, false), RESULT_OK);
  // Raises the counter from 0 to 3, a value to recognise the global tables by after the move.
  database->GetNextEditVersion(3);

  // A folder of the new name (in any case) is never replaced.
  EXPECT_FALSE(list.RenameDatabase("Acme", "BETA"));
  EXPECT_FALSE(list.RenameDatabase("Nothing", "Zeta"));
  EXPECT_FALSE(list.RenameDatabase("Acme", "../Zeta"));
  EXPECT_TRUE(fs::exists(root_ + "/Acme.RV5"));

  EXPECT_TRUE(list.RenameDatabase("acme", "Zeta"));
  EXPECT_FALSE(fs::exists(root_ + "/Acme.RV5"));
  EXPECT_TRUE(fs::exists(root_ + "/Zeta.RV5/Tables.sqlite"));
  // The database object stays the same through the rename, so pointers taken earlier see the new
  // name and folder.
  EXPECT_EQ(database->Name, "Zeta");
  EXPECT_EQ(database->Folder, root_ + "/Zeta.RV5/");
  EXPECT_EQ(list.FindDatabase("zeta"), database);
  EXPECT_FALSE(list.FindDatabase("Acme"));
  // Each sheet holds its own directory, which has to follow the folder, and must be enabled again
  // after the move.
  for (const auto& s : database->QuoteDataList.Snapshot()) {
    EXPECT_EQ(s->Tables.GetDirectory(), database->Folder);
    EXPECT_EQ(s->GetStatus(), dbsEnabled);
  }
  // Both the sheet and the global tables work on in the moved folder.
  EXPECT_EQ(sheet->ReloadProducts(nullptr), RESULT_OK);
  EXPECT_EQ(sheet->Products.Count(), 1);
  // The call returns the value from before its increment, so 3 comes back and 4 is stored, as the
  // shell query below shows.
  EXPECT_EQ(database->GetNextEditVersion(1), 3);
  EXPECT_EQ(db::RunSqliteShell(root_ + "/Zeta.RV5/Tables.sqlite",
                               "SELECT (SELECT LastEditNum FROM RVVersions), (SELECT stdProductName FROM Spring_Main);"),
            "4|Kite\n");

  // A locked database that is not open keeps its lock under the new name.
  list.CloseDatabase("Zeta");
  list.SetStatus("Zeta", dbsLocked);
  EXPECT_TRUE(list.RenameDatabase("Zeta", "Omega"));
  EXPECT_EQ(list.LockedNames(), std::vector<std::string>{"Omega"});
  EXPECT_EQ(list.OpenDatabase("Omega"), -3);
}

TEST_F(DatabaseList, RenameClosesEveryConnectionBeforeTheMove) {
  MakeFolder("Acme.RV5");
  TRVDatabaseList list(root_);
  ASSERT_EQ(list.OpenDatabase("Acme"), 0);
  auto database = list.GetDatabase(0);
  TRVFieldDefListObjectList master;
  database->OpenQuoteData(Sheet("Master", "Master_General", master), master);
  database->GetNextEditVersion(1);
  const std::string folder = database->Folder;
  ASSERT_TRUE(fs::exists(folder + "Tables.sqlite-wal")) << "the check below would prove nothing";
  bool checked = false;
  // Rename calls the function it is given to do the actual move. By then every connection must be
  // closed, and a false answer must leave name and folder as they were.
  EXPECT_FALSE(database->Rename("Zeta", [&] {
    checked = true;
    EXPECT_FALSE(database->Global.Database().Active());
    EXPECT_FALSE(database->QuoteDataList.GetItem(0)->Tables.Database().Active());
    EXPECT_FALSE(fs::exists(folder + "Tables.sqlite-wal")) << "a connection is still open";
    return false;  // the move fails: nothing changes
  }));
  // Without this flag the checks inside the function would pass unnoticed if it were not called at
  // all.
  EXPECT_TRUE(checked);
  EXPECT_EQ(database->Name, "Acme");
  EXPECT_EQ(database->Folder, folder);
  // The connections must work again after a failed move, and the counter still holds the 1 stored
  // before it.
  EXPECT_EQ(database->GetNextEditVersion(0), 1);
}

TEST_F(DatabaseList, AddressesThroughTheDatabaseCaches) {
  MakeFolder("Acme.RV5");
  TRVDatabaseList list(root_);
  ASSERT_EQ(list.OpenDatabase("Acme"), 0);
  auto database = list.GetDatabase(0);
  TGUID bank, again, contact;
  EXPECT_EQ(database->AddAddress(true, MakeCompanyTypeGUID(ctBank), bank, "First Bank"), RESULT_DATA_ADDED);
  // The same name in another case returns the stored ID and RESULT_OK instead of adding a second
  // company.
  EXPECT_EQ(database->AddAddress(true, MakeCompanyTypeGUID(ctBank), again, "first bank"), RESULT_OK);
  EXPECT_EQ(again, bank);
  // For a contact the second argument is the ID of its company, where for a company it is the
  // type.
  EXPECT_EQ(database->AddAddress(false, bank, contact, "Carl"), RESULT_DATA_ADDED);
  EXPECT_EQ(database->Companies.Count(), 1);
  ASSERT_EQ(database->Contacts.Count(), 1);
  EXPECT_EQ(database->Contacts.GetItem(0)->TypeOrCompanyID, bank);

  TRVAddressDataGrid grid;
  const int row = grid.AddAddress(ctBank, bank, contact, true);
  EXPECT_EQ(database->FillAddressGrid(grid, true), RESULT_OK);
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn("Master_Companies", "CompanyName"), row), "First Bank");
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn("Master_Contacts", "ContactName"), row), "Carl");

  // A deleted company leaves its cells alone with ActiveOnly.
  EXPECT_EQ(database->DeleteAddress(true, bank), RESULT_OK);
  TRVAddressDataGrid active, all;
  const int a = active.AddAddress(ctBank, bank, {}, true);
  const int b = all.AddAddress(ctBank, bank, {}, true);
  const int nameCol = active.IndexOfColumn("Master_Companies", "CompanyName");
  // A text of its own in the cell tells "left alone" from "emptied", which a blank cell could not.
  active.SetCell(nameCol, a, "untouched");
  database->FillAddressGrid(active, true);
  database->FillAddressGrid(all, false);
  EXPECT_EQ(active.GetCell(nameCol, a), "untouched");
  EXPECT_EQ(all.GetCell(nameCol, b), "First Bank");
  EXPECT_EQ(database->ReactivateAddress(true, bank), RESULT_OK);
  EXPECT_TRUE(database->Companies.GetItem(database->Companies.IndexOfID(bank))->Active);

  // Categories and rates go through the database too.
  TRVCategoryDataGrid categories;
  categories.AddCategory({}, "Toys", 1);
  EXPECT_EQ(database->UpdateCategories(categories, nullptr), RESULT_DATA_UPDATED);
  // The cache already holds the new category without a separate load, and finds it ignoring case.
  EXPECT_EQ(database->Categories.IndexOfName("toys", true), 0);
}

}  // namespace
}  // namespace rv
