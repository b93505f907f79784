// Sheet, user-definition and query requests, sent as the client sends them.
#include "EngineRequestFixture.h"

#include <filesystem>
#include <fstream>

#include "core/data/PictureInfo.h"
#include "platform/db/Database.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

// Binary mode keeps the CR LF line ends that the tests compare. A file that can't be opened reads
// as an empty string, so a test that needs a file to be absent asks the file system instead.
std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Results are checked in three places: the answer to a request, the live definitions held by
// engine_, and the files on disk. The four request helpers write their payload fields in a fixed
// order and pass them through Send, which rewinds the reply so that a test can read it from the
// start.
class EngineSheetRequestsTest : public EngineRequestFixture {
protected:
  std::string Obsolete(const char* ext) const { return prefs_.Dirs.GetAdminDir() + "Obsolete/RVServer." + ext; }
  std::string UsersFile() const { return prefs_.Dirs.GetAdminDir() + "RVUsers.bin"; }

  // The stored definition as the users file holds it now.
  TRVUserDefPtr Stored(const std::string& name) const {
    // Loads a fresh list from disk, so a change that exists only in the engine's memory does not
    // show here. The result is false when the name isn't in the file. It is used after defs is
    // gone, so the pointer has to keep the definition alive by itself.
    TRVUserDefList defs;
    defs.LoadFromFile(UsersFile());
    return defs.FindName(name);
  }

  // A sheet table "Sheet_Toys" in Alpha with rows (model, dash) before the
  // engine starts, and its sheet in the forms folder.
  void ToysTable(const std::vector<std::pair<std::string, std::string>>& rows) {
    WriteSheet("Toys", 0x0001000100000000ull, "Sheet_Toys");
    db::Database d(Dbs() + "Alpha.RV5/");
    d.Open();
    db::TableDesc desc;
    desc.name = "Sheet_Toys";
    // The columns come from the standard field table, so the sheet table follows it when fields
    // are added. A size above 0 makes a string column of that size, and a size of 0 makes an
    // integer one.
    for (const TRVStdField& f : RVStdFieldNames)
      desc.fields.push_back(
          db::FieldDesc{std::string(f.Name), f.Size > 0 ? db::FieldType::ftString : db::FieldType::ftInteger, f.Size, ""});
    desc.keyFields = {"ModelNumber", "DashCode"};
    d.CreateTable(desc);
    // Model and dash are bound as parameters, so a value such as Q"1 reaches the table unchanged.
    for (const auto& [model, dash] : rows)
      d.Execute("INSERT INTO Sheet_Toys (ModelNumber, DashCode, stdProductName) VALUES (?, ?, ?)",
                {db::Value::Text(model), db::Value::Text(dash), db::Value::Text("Toy " + model)}, {"Sheet_Toys"});
  }

  // The name selects the definition to replace, while the record carries its own Name. The two
  // differ when a definition is being renamed.
  std::unique_ptr<TAnswer> UpdateUser(const TRVUserID& id, const std::string& name, const TRVUserDef& record) {
    return Send(id, REQUEST_UPDATE_USER, [&](TStream& s) {
      Norv_WritePackedStr(name, s);
      record.SaveToStream(s, true, 5, false, true);
    });
  }
  std::unique_ptr<TAnswer> DeleteUser(const TRVUserID& id, const std::string& name) {
    return Send(id, REQUEST_DELETE_USERDEF, [&](TStream& s) { Norv_WritePackedStr(name, s); });
  }
  // Both texts are written with Norv_WriteWordStr, unlike the packed strings of the user requests,
  // and the database name goes first.
  std::unique_ptr<TAnswer> Query(const TRVUserID& id, const std::string& database, const std::string& sql) {
    return Send(id, REQUEST_RUN_QUERY, [&](TStream& s) {
      Norv_WriteWordStr(database, s);
      Norv_WriteWordStr(sql, s);
    });
  }
  std::unique_ptr<TAnswer> StandardFields(const TRVUserID& id, const TRVModelDashList& list) {
    return Send(id, REQUEST_GET_STANDARDFIELDS, [&](TStream& s) { list.SaveToStream(s); });
  }
};

TEST_F(EngineSheetRequestsTest, MarksSheetsObsoleteAndDeleted) {
  StartServing();
  std::filesystem::create_directories(prefs_.Dirs.GetAdminDir() + "Obsolete");
  // An entry from before the first request shows that new names are merged into the file and do
  // not replace what it holds.
  WriteFileAtomic(Obsolete("del"), "Old\r\n");
  const TRVUserID boss = OnDatabase("boss", "pw2");
  // The payload is two lists, obsolete names first and deleted names second, with each name closed
  // by a semicolon.
  const auto mark = [&](const std::string& obsolete, const std::string& deleted) {
    return Send(boss, REQUEST_DELETESHEETS, [&](TStream& s) {
      Norv_WritePackedStr(obsolete, s);
      Norv_WritePackedStr(deleted, s);
    })->Result;
  };
  // The names are sent as B, A and stored as A, B, so the file is kept sorted. The empty second
  // list leaves the .del file as it was.
  EXPECT_EQ(mark("B;A;", ""), RESULT_OK);
  EXPECT_EQ(ReadText(Obsolete("obs")), "A\r\nB\r\n");
  EXPECT_EQ(ReadText(Obsolete("del")), "Old\r\n");
  // Duplicates ignoring case and blanks drop out; the lists reach every user.
  EXPECT_EQ(mark("a; ;C;", "Gone;"), RESULT_OK);
  // Of "a; ;C;" only C is new: "a" matches the stored A, which keeps its spelling, and the blank
  // entry is dropped.
  EXPECT_EQ(ReadText(Obsolete("obs")), "A\r\nB\r\nC\r\n");
  EXPECT_EQ(ReadText(Obsolete("del")), "Gone\r\nOld\r\n");
  // Two empty lists are a valid request that changes nothing.
  EXPECT_EQ(mark("", ""), RESULT_OK);
  EXPECT_EQ(ReadText(Obsolete("obs")), "A\r\nB\r\nC\r\n");
  // The clerk never logs on here, so his DeletedSheets can't have been filled by a logon of his
  // own. The count is asserted first because GetItem(0) needs an entry.
  const TRVUserDefPtr clerk = engine_->UserDefs().FindName("clerk");
  ASSERT_GT(clerk->Rights.Count(), 0);
  EXPECT_EQ(clerk->Rights.GetItem(0).DeletedSheets, (std::vector<std::string>{"Gone", "Old"}));
}

TEST_F(EngineSheetRequestsTest, OnlyAnAdministratorRetiresSheetsOtherThanCustomOnes) {
  // The template has to be in the forms folder before CreateCustomSheet can name it. The content
  // of Extras.rvx is reused for it.
  WriteFileAtomic(Forms() + "Plain.rvt", ReadText(Forms() + "Extras.rvx"));
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  std::string custom;
  ASSERT_EQ(engine_->CreateCustomSheet("Plain", "Acme", "Bolts", "", custom), RESULT_OK);
  // The custom sheet was created by a direct engine call, so the sheet list is refreshed before a
  // request refers to the new sheet.
  engine_->OpenForms().UpdateSheetList(true);
  const auto mark = [&](const std::string& obsolete) {
    return Send(clerk, REQUEST_DELETESHEETS, [&](TStream& s) {
      Norv_WritePackedStr(obsolete, s);
      Norv_WritePackedStr("", s);
    })->Result;
  };
  // The refusal must come before anything is written, which is why the .obs file may not even
  // exist afterwards. The same caller then succeeds with the custom sheet, so the outcome depends
  // on the kind of sheet and not only on the user.
  EXPECT_EQ(mark("RVMaster;"), ERROR_NOADMINRIGHTS);
  EXPECT_FALSE(std::filesystem::exists(Obsolete("obs")));
  EXPECT_EQ(mark(SheetBaseName(custom) + ";"), RESULT_OK);
  EXPECT_EQ(ReadText(Obsolete("obs")), SheetBaseName(custom) + "\r\n");
}

TEST_F(EngineSheetRequestsTest, CustomSheetWithoutANameMakesNoFile) {
  WriteFileAtomic(Forms() + "Plain.rvt", ReadText(Forms() + "Extras.rvx"));
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  // The empty braces stand for the end iterator, so this counts the entries of the forms folder.
  // An equal count after the request shows that the refused call left no file behind.
  const auto before = std::distance(std::filesystem::directory_iterator(Forms()), {});
  const auto answer = Send(clerk, REQUEST_CREATE_CUSTOMSHEET, [](TStream& s) {
    // The third string is two blanks, where the test above passes "Bolts". A name made of blanks
    // counts as no name.
    for (const char* text : {"Plain", "Acme", "  ", "text"}) Norv_WritePackedStr(text, s);
  });
  EXPECT_EQ(answer->Result, ERROR_INVALID_PARAMS);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Forms()), {}), before);
  // Renaming needs the custom-sheet right.
  engine_->UserDefs().FindName("clerk")->AllowCustomQuoteCreation = false;
  // The right was switched off after the clerk logged on, and he does not log on again, so the
  // request has to consult the live definition.
  EXPECT_EQ(Send(clerk, REQUEST_RENAME_CUSTOMSHEET, [](TStream& s) {
              for (const char* text : {"Extras", "nil", "New", "nil"}) Norv_WritePackedStr(text, s);
            })->Result,
            ERROR_NOADMINRIGHTS);
}

TEST_F(EngineSheetRequestsTest, TemplatesAndTheSheetList) {
  WriteSheet("Plain", 0x0001000100000000ull, "Master_General", ".rvt");
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  const auto templates = Send(clerk, REQUEST_GET_TEMPLATES);
  ASSERT_EQ(templates->Result, RESULT_OK);
  // The whole reply is compared, so Plain.rvt must be the only template in the forms folder. One
  // line holds the file name, an empty field and the base name, each ended by a bar except for the
  // doubled one around the empty field.
  EXPECT_EQ(templates->Reply.Bytes(), "Plain.rvt||Plain|\r\n");
  const auto list = Send(clerk, REQUEST_GET_QUOTELIST);
  ASSERT_EQ(list->Result, RESULT_OK);
  TRVQuoteInfoList sheets;
  sheets.LoadFromStream(list->Reply);
  // The count is compared with the engine's own list and not with a number, so sheets added by the
  // fixture don't break the test.
  EXPECT_EQ(sheets.Count(), engine_->OpenForms().SheetList.Count());
  EXPECT_GE(sheets.IndexOfFileName("RVMaster"), 0);
}

TEST_F(EngineSheetRequestsTest, UserControlDocument) {
  StartServing();
  // The control is written after the engine has started, so it must be found without a restart.
  std::filesystem::create_directories(prefs_.Dirs.GetAdminDir() + "Custom/Controls");
  WriteFileAtomic(prefs_.Dirs.GetAdminDir() + "Custom/Controls/Colour.rvuc",
                  "<?xml version=\"1.0\"?>\n<RavlenUserControlDefinition type=\"choice\" name=\"Colour\" "
                  "field=\"Colour\"><Choice value=\"R\" display=\"Red\"/></RavlenUserControlDefinition>\n");
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  const auto answer = Send(clerk, REQUEST_GET_USERCONTROLS);
  ASSERT_EQ(answer->Result, RESULT_OK);
  // The reply is one packed string holding the document. Only the control's name and a choice's
  // display text are looked for, which leaves the layout free to change.
  const std::string document = Norv_ReadPackedStr(answer->Reply);
  EXPECT_NE(document.find("Colour"), std::string::npos) << document;
  EXPECT_NE(document.find("Red"), std::string::npos) << document;
}

TEST_F(EngineSheetRequestsTest, DeletingUserDefinitions) {
  StartServing();
  // Makes the clerk a member of the group that is deleted below, so that the clearing of his Group
  // can be seen.
  engine_->UserDefs().FindName("clerk")->Group = "Sales";
  const TRVUserID boss = OnDatabase("boss", "pw2");
  // A connection number of its own gives the clerk a separate caller identity while boss stays
  // logged on.
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "Alpha", 2);
  struct TCase {
    TRVUserID caller;
    std::string name;
    int result;
  };
  // The refusals are a caller without administrator rights, an administrator deleting himself, the
  // server account, and a name that doesn't exist.
  for (const TCase& c : std::vector<TCase>{{clerk, "off", ERROR_NOADMINRIGHTS},
                                           {boss, "boss", ERROR_INVALIDUSER},
                                           {boss, kServerAccountName, ERROR_INVALIDUSER},
                                           {boss, "nobody", ERROR_INVALIDUSER}})
    EXPECT_EQ(DeleteUser(c.caller, c.name)->Result, c.result) << c.name;
  EXPECT_TRUE(engine_->UserDefs().FindName(kServerAccountName));
  // The definition is stored as "Sales" and deleted as "sales", so the name is matched ignoring
  // case. Members of the group survive and only lose their reference to it.
  ASSERT_EQ(DeleteUser(boss, "sales")->Result, RESULT_OK);
  EXPECT_FALSE(Stored("Sales"));
  ASSERT_TRUE(Stored("clerk"));
  EXPECT_EQ(Stored("clerk")->Group, "");
  // Every save is preceded by a zip of the file it replaces.
  std::vector<std::string> backups;
  for (const auto& entry : std::filesystem::directory_iterator(prefs_.Dirs.GetAdminDir() + "Backups"))
    backups.push_back(entry.path().string());
  ASSERT_FALSE(backups.empty());
  // Directory iteration has no defined order, so the names are sorted before the last one is
  // picked.
  std::sort(backups.begin(), backups.end());
  const auto listing = test::RunCommand("unzip -l " + test::ShellQuote(backups.back()));
  EXPECT_EQ(listing.exitCode, 0);
  // The leading blank matters: it matches only if the entry is stored without a folder, since
  // "x/RVUsers.bin" has a slash before the name.
  EXPECT_NE(listing.output.find(" RVUsers.bin"), std::string::npos) << listing.output;
}

TEST_F(EngineSheetRequestsTest, ReplacingUserDefinitions) {
  StartServing();
  const TRVUserID boss = OnDatabase("boss", "pw2");
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "Alpha", 2);
  // A user sends his own record back with Administrator set: only his
  // password and contact fields are taken.
  TRVUserDef own;
  // Works on a copy, so the edits below reach the engine through the request and not by changing
  // the live definition.
  own.Assign(*engine_->UserDefs().FindName("clerk"), true);
  own.Administrator = true;
  own.AllowDatabaseFuncs = false;
  own.Email = "clerk@example.com";
  own.Password = "new1";
  ASSERT_EQ(UpdateUser(clerk, "clerk", own)->Result, RESULT_OK);
  EXPECT_FALSE(Stored("clerk")->Administrator);
  // The record was sent with this right set to false. Rights a user sends for himself are ignored
  // in both directions, whether they would add or remove something.
  EXPECT_TRUE(Stored("clerk")->AllowDatabaseFuncs);
  EXPECT_EQ(Stored("clerk")->Email, "clerk@example.com");
  EXPECT_TRUE(Stored("clerk")->CheckPassword("new1"));
  EXPECT_EQ(UpdateUser(clerk, "boss", own)->Result, ERROR_NOADMINRIGHTS);
  EXPECT_EQ(UpdateUser(boss, kServerAccountName, own)->Result, ERROR_INVALIDUSER);
  EXPECT_EQ(UpdateUser(boss, "nobody", own)->Result, ERROR_INVALIDUSER);
  // An administrator replaces the whole record; an empty password keeps
  // the stored one, and a new name renames the definition.
  TRVUserDef renamed;
  // Copied after the first update, so it already carries the new e-mail address.
  renamed.Assign(*engine_->UserDefs().FindName("clerk"), true);
  renamed.Name = "Clerk2";
  renamed.Password.clear();
  renamed.Administrator = true;
  ASSERT_EQ(UpdateUser(boss, "clerk", renamed)->Result, RESULT_OK);
  EXPECT_FALSE(Stored("clerk"));
  ASSERT_TRUE(Stored("Clerk2"));
  EXPECT_TRUE(Stored("Clerk2")->Administrator);
  // "new1" comes from the clerk's own update above, so the empty password in the administrator's
  // record did not overwrite it.
  EXPECT_TRUE(Stored("Clerk2")->CheckPassword("new1"));
  // A rename to a name that is already taken is refused, even for an administrator.
  renamed.Name = "boss";
  EXPECT_EQ(UpdateUser(boss, "Clerk2", renamed)->Result, ERROR_INVALIDUSER);
}

TEST_F(EngineSheetRequestsTest, FreeQueriesOnlyRead) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  const auto count = Query(clerk, "Alpha", "SELECT count(*) AS n FROM Master_General");
  ASSERT_EQ(count->Result, RESULT_OK);
  TRVDataGrid grid;
  grid.LoadFromStream(count->Reply);
  ASSERT_EQ(grid.RowCount(), 1);
  // GetCell takes the column first and then the row. The count is 0 because no product has been
  // inserted.
  EXPECT_EQ(grid.GetCell(0, 0), "0");
  // Counting sqlite_master as well as the product rows makes a table added by the CREATE statement
  // visible.
  const std::string before = Shell("Alpha", "select count(*) from Master_General; select count(*) from sqlite_master;");
  for (const std::string sql :
       {"DELETE FROM Master_General", "ATTACH DATABASE '/tmp/x.db' AS x", "PRAGMA writable_schema = 1",
        "SELECT 1; DELETE FROM Master_General", "CREATE TABLE t (a)"})
    EXPECT_EQ(Query(clerk, "Alpha", sql)->Result, ERROR_GENERICERROR) << sql;
  EXPECT_EQ(Shell("Alpha", "select count(*) from Master_General; select count(*) from sqlite_master;"), before);
  // The named database must pass the name rule and be open to the caller.
  EXPECT_EQ(Query(clerk, "../Alpha", "SELECT 1")->Result, ERROR_INVALID_DATABASENAME);
  // Access is withdrawn in the live definition while the clerk is logged on, and the next query on
  // Beta already fails. Alpha stays his open database, so the check applies to the database named
  // in the request.
  engine_->UserDefs().FindName("clerk")->Rights.GetItem(engine_->UserDefs().FindName("clerk")->Rights.IndexOfDatabase("Beta")).Access = 0;
  EXPECT_EQ(Query(clerk, "Beta", "SELECT 1")->Result, ERROR_DATABASE_INACCESSIBLE);
  EXPECT_EQ(Query(Caller("nobody", 9), "Alpha", "SELECT 1")->Result, ERROR_USER_NOTLOGGEDON);
}

TEST_F(EngineSheetRequestsTest, StandardFieldsAcrossSheetTables) {
  std::vector<std::pair<std::string, std::string>> rows;
  // Makes M0 to M100, all with an empty dash code.
  for (int i = 0; i < 101; ++i) rows.push_back({"M" + std::to_string(i), ""});
  rows.push_back({"Q\"1", "X"});
  rows.push_back({"X", "X"});  // model equal to its dash code
  ToysTable(rows);
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  struct TCase {
    int count;
    int rows;
  };
  // An empty list is valid and gives no rows. Asking for 101 pairs after 100 would expose a limit
  // at 100 or a lost remainder as a missing row.
  for (const TCase& c : std::vector<TCase>{{0, 0}, {100, 100}, {101, 101}}) {
    TRVModelDashList list;
    for (int i = 0; i < c.count; ++i) list.Add("M" + std::to_string(i), "");
    const auto answer = StandardFields(clerk, list);
    ASSERT_EQ(answer->Result, RESULT_OK);
    TRVDataGrid grid;
    grid.LoadFromStream(answer->Reply);
    EXPECT_EQ(grid.RowCount(), c.rows) << c.count;
    if (c.rows == 0) continue;
    EXPECT_EQ(grid.ColumnCount(), 17);
    const int table = grid.IndexOfColumn("*", "tblName"), model = grid.IndexOfColumn("*", "ModelNumber");
    ASSERT_GE(table, 0);
    // The column holds the sheet's name, "Toys", and not the table's name, "Sheet_Toys". Checking
    // the last row covers the end of a long list.
    EXPECT_EQ(grid.GetCell(table, c.rows - 1), "Toys");
    EXPECT_EQ(grid.GetCell(model, c.rows - 1).rfind("M", 0), 0u);
  }
  // Values are data, never names: a double quote stays in its value, and a
  // model number spelt like a column does not compare two columns.
  TRVModelDashList odd;
  odd.Add("Q\"1", "X");
  // If this model were put into the SQL as a column name, the test would become ModelNumber =
  // DashCode with DashCode = 'X'. The row X, X meets that and would come back as a second row, so
  // a count of 1 proves the text was compared as a value.
  odd.Add("DashCode", "X");
  const auto answer = StandardFields(clerk, odd);
  ASSERT_EQ(answer->Result, RESULT_OK);
  TRVDataGrid grid;
  grid.LoadFromStream(answer->Reply);
  ASSERT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn("*", "ModelNumber"), 0), "Q\"1");
  // The clerk is logged on under connection 1 but not under 7, so a logon belongs to the caller's
  // identity and not to the user name alone.
  EXPECT_EQ(StandardFields(Caller("clerk", 7), odd)->Result, ERROR_USER_NOTLOGGEDON);
}

TEST_F(EngineSheetRequestsTest, TableNamesNameTheirSheets) {
  // The table needs no rows, since only its name is asked for.
  ToysTable({});
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  // Only Alpha is opened at logon, and the request names the database it wants, so Beta can be
  // asked for as well. It has neither table and must not show Alpha's.
  for (const char* database : {"Alpha", "Beta"}) {
    const auto answer = Send(clerk, REQUEST_GETTABLENAMES, [&](TStream& s) { Norv_WritePackedStr(database, s); });
    ASSERT_EQ(answer->Result, RESULT_OK);
    std::vector<std::string> names;
    Norv_ReadPackedStrings(names, answer->Reply);
    const bool alpha = std::string(database) == "Alpha";
    EXPECT_EQ(std::count(names.begin(), names.end(), "Sheet_Toys=Toys"), alpha ? 1 : 0) << database;
    // Compares only the part up to the equals sign, so the sheet that Master_General is paired
    // with is left open.
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.rfind("Master_General=", 0) == 0; }),
              alpha ? 1 : 0)
        << database;
  }
}

TEST_F(EngineSheetRequestsTest, CaptionsOfAlternatePictures) {
  // The master table has a caption column for picture 3 only.
  InstallSheetContentLoader([](const std::string&, const std::vector<std::string>&, TRVOpenFormData& d) {
    MasterDefs(d.FieldDefs);
    d.FieldDefs.GetList(0).AddFieldDef("Master_General", "", "PictureCaption_03", "", dtString, 40, "");
  });
  // Comes after the loader is installed, so that the engine starts with the extra caption field in
  // the master definitions.
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  const auto captions = [&](const std::string& model) {
    const auto answer = Send(clerk, REQUEST_ENUM_MASTER_PICS, [&](TStream& s) {
      Norv_WritePackedStr(model, s);
      Norv_WritePackedStr("", s);
    });
    EXPECT_EQ(answer->Result, RESULT_OK);
    std::vector<std::string> list;
    Norv_ReadPackedStrings(list, answer->Reply);
    return list;
  };
  // With no picture files the list is empty, which differs from the eight empty captions expected
  // once a picture exists.
  EXPECT_TRUE(captions("P1").empty());
  std::filesystem::create_directories(engine_->PictureFolder() + "Alpha.PC5");
  for (int n : {3, 5}) {
    TRVPictureInfo picture;
    picture.TableName = kMasterGeneralTable;
    picture.ModelNumber = "P1";
    picture.FieldName = AltPictureFieldName(n);
    // StorageFileName derives the path from the table, model and field set above, so the file lies
    // where that product's picture is stored.
    WriteFileAtomic(picture.StorageFileName(engine_->PictureFolder(), "Alpha"), "picture");
  }
  // Without the product, every caption is empty.
  EXPECT_EQ(captions("P1"), std::vector<std::string>(8));
  Shell("Alpha", "INSERT INTO Master_General (ModelNumber, DashCode) VALUES ('P1', '');");
  // Picture 5 has no caption column: its caption stays empty.
  std::vector<std::string> expected(8);
  // Entries are numbered from 0 and pictures from 1, so picture 3 is entry 2. Its caption column
  // exists but has no value yet, so a default text with the picture number is given.
  expected[2] = "Alt. Picture # 3";
  EXPECT_EQ(captions("P1"), expected);
  Shell("Alpha", "UPDATE Master_General SET PictureCaption_03 = 'Side view';");
  // A caption stored in the table takes the place of the default text, while picture 5, at entry
  // 4, stays empty.
  expected[2] = "Side view";
  EXPECT_EQ(captions("P1"), expected);
}

}  // namespace rv
