/*
 * Runs the engine's database upkeep against real folders and SQLite files: creating and deleting
 * databases, dropping tables by flags, and clearing out rows that no longer belong. A test writes
 * the users file, starts the engine, and where needed fills tables through a boss session that
 * logs off again. It then makes the call under test and checks both the result code and what is
 * left on disc. Shell works on the database file beside the engine, so its output shows what is
 * really stored.
 */
#include "EngineFixture.h"

#include "core/base/PackedStrings.h"
#include "core/data/RVConstants.h"
#include "core/codes/RequestCodes.h"

namespace rv {

class EngineDatabasesTest : public EngineFixture {
protected:
  // Opens Alpha (and so its global and master tables) for the boss, then
  // closes it again.
  void MakeTables(const std::string& name) {
    const TRVUserID boss = Caller("boss", 9, "tables");
    // ASSERT_* in a void helper leaves only the helper, not the calling test, so after a failure
    // here the test body still runs on.
    ASSERT_EQ(LogOn(boss, "pw2"), RESULT_OK);
    ASSERT_EQ(engine_->ChangeDatabase(boss, name), RESULT_OK);
    ASSERT_EQ(engine_->Logoff(boss), RESULT_OK);
  }

  // Saves products (model, dash) through the table layer, the way the
  // engine stores them.
  void SaveProducts(const std::string& name, const std::vector<std::pair<std::string, std::string>>& keys) {
    const TRVUserID boss = Caller("boss", 9, "rows");
    ASSERT_EQ(LogOn(boss, "pw2"), RESULT_OK);
    ASSERT_EQ(engine_->ChangeDatabase(boss, name), RESULT_OK);
    TRVUserPtr user;
    ASSERT_EQ(engine_->GetUser(boss, user), RESULT_OK);
    TRVProductDataGrid grid;
    grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
    const int carton = grid.AddColumn("Master_Packing", "Carton", dtString);
    // A product gets one row key for the whole grid, but its columns belong to two tables. Saving
    // it therefore gives rows in Master_General and Master_Packing, which the optimize test relies
    // on.
    for (const auto& [model, dash] : keys) grid.SetCell(carton, grid.AddKeyRow(model, dash, false), "Box");
    ASSERT_TRUE(IsResultCode(user->SaveProducts(true, grid, false, false, true, false)));
    ASSERT_EQ(engine_->Logoff(boss), RESULT_OK);
  }
};

TEST_F(EngineDatabasesTest, CreateAndDeleteFollowTheNameRuleAndUse) {
  WriteUsersFile();
  TRVEngine& e = Start();
  // The rejected names cover the empty one, both kinds of slash, the parent folder and a control
  // character.
  for (const char* bad : {"", "../x", "a/b", "a\\b", "..", "tab\there"})
    EXPECT_EQ(e.CreateDatabase(bad), ERROR_INVALID_DATABASENAME) << bad;
  // Alpha exists already, and names are compared without regard to case.
  EXPECT_EQ(e.CreateDatabase("ALPHA"), ERROR_DATABASE_EXISTS);
  ASSERT_EQ(e.CreateDatabase("Gamma"), RESULT_OK);
  EXPECT_TRUE(std::filesystem::is_directory(Dbs() + "Gamma.RV5"));
  // The test grants nothing itself, so creating the database must also have given the clerk
  // access.
  EXPECT_EQ(e.UserDefs().CheckDatabaseAccess("clerk", "Gamma"), RESULT_OK);

  const TRVUserID clerk = Caller("clerk");
  ASSERT_EQ(LogOn(clerk, "pw1"), RESULT_OK);
  ASSERT_EQ(e.ChangeDatabase(clerk, "Gamma"), RESULT_OK);
  std::string remaining;
  // The clerk's session has Gamma open, so the delete is refused and must leave the file in place.
  // The lower-case spelling still finds the database.
  EXPECT_EQ(e.DeleteDatabase("gamma", remaining), ERROR_DATABASEINUSE);
  EXPECT_TRUE(std::filesystem::exists(DbFile("Gamma")));
  // Leaving the database is enough to free it; the clerk stays logged on while the same delete now
  // succeeds.
  ASSERT_EQ(e.ChangeDatabase(clerk, ""), RESULT_OK);
  EXPECT_EQ(e.DeleteDatabase("gamma", remaining), RESULT_OK) << remaining;
  EXPECT_FALSE(std::filesystem::exists(Dbs() + "Gamma.RV5"));
  // Deleting also takes the entry out of the user's rights; -1 means not found.
  EXPECT_EQ(e.UserDefs().FindName("clerk")->Rights.IndexOfDatabase("Gamma"), -1);
  EXPECT_EQ(e.DeleteDatabase("../Alpha", remaining), ERROR_INVALID_DATABASENAME);
  EXPECT_TRUE(std::filesystem::exists(Dbs() + "Alpha.RV5"));
}

TEST_F(EngineDatabasesTest, DeleteDatabaseNamesWhatRemains) {
  WriteUsersFile();
  TRVEngine& e = Start();
  const std::string kept = Dbs() + "Beta.RV5/keep";
  std::filesystem::create_directories(kept);
  WriteFileAtomic(kept + "/file.dat", "x");
  WriteFileAtomic(Dbs() + "Beta.RV5/gone.dat", "y");
  // A removal that stops at a file it cannot remove, whoever runs the test.
  e.RemoveDatabaseFolder = [&](const std::string& folder, std::error_code& error) {
    // Stands in for the engine's own removal: one file goes, then an error is reported, which
    // leaves the folder half deleted.
    std::filesystem::remove(folder + "/gone.dat");
    error = std::make_error_code(std::errc::permission_denied);
  };
  std::string remaining;
  // The list has to reflect the folder after the failed removal: file.dat is still there and
  // named, gone.dat is not.
  EXPECT_EQ(e.DeleteDatabase("Beta", remaining), ERROR_GENERICERROR);
  EXPECT_NE(remaining.find("file.dat"), std::string::npos) << remaining;
  EXPECT_EQ(remaining.find("gone.dat"), std::string::npos) << remaining;
}

TEST_F(EngineDatabasesTest, DeleteQuotesFlagsAgainstTheTables) {
  WriteUsersFile();
  TRVEngine& e = Start();
  MakeTables("Alpha");
  const std::string sheets = "CREATE TABLE Sheet_One(ModelNumber TEXT, DashCode TEXT);"
                             "CREATE TABLE Retail_Two(ModelNumber TEXT, DashCode TEXT);";
  Shell("Alpha", sheets);
  const TRVUserID boss = Caller("boss");
  ASSERT_EQ(LogOn(boss, "pw2"), RESULT_OK);
  // With no flags set, Sheet_One and Retail_Two go, while the Master and RV tables stay.
  ASSERT_EQ(e.DeleteQuotes(boss, "Alpha", 0), RESULT_OK);
  // The inner query sorts first because group_concat joins the names in the order it gets them. An
  // underscore in LIKE matches any character, so it is escaped to leave out just the names that
  // begin with one.
  const std::string kept = Shell("Alpha", "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_schema "
                                          "WHERE type = 'table' AND name NOT LIKE 'sqlite%' AND name NOT LIKE '\\_%' ESCAPE '\\' "
                                          "ORDER BY name)");
  EXPECT_EQ(kept,
            "Master_Categories Master_Companies Master_Contacts Master_General Master_Packing Master_Rates "
            "RVCheckouts RVVersions\n");
  // The flags add up to 13, leaving bit 2 clear, and Master_Categories survives.
  ASSERT_EQ(e.DeleteQuotes(boss, "Alpha", 1 | 4 | 8), RESULT_OK);
  const std::string left = Shell("Alpha", ".tables");
  for (const char* gone : {"Master_General", "Master_Companies", "Master_Rates", "Sheet_History"})
    EXPECT_EQ(left.find(gone), std::string::npos) << gone;
  for (const char* stays : {"RVVersions", "RVCheckouts", "Master_Categories"})
    EXPECT_NE(left.find(stays), std::string::npos) << stays;
  EXPECT_EQ(e.DeleteQuotes(Caller("nobody"), "Alpha", 0), ERROR_USER_NOTLOGGEDON);
}

TEST_F(EngineDatabasesTest, OptimizeCleansTheNamedDatabaseNotTheCallersCurrentOne) {
  WriteUsersFile();
  TRVSystemManager manager;
  TRVEngine& e = Start(&manager);
  SaveProducts("Alpha", {{"A", "1"}, {"B", "2"}});
  SaveProducts("Beta", {{"A", "1"}, {"B", "2"}});
  // Four keys for the sheet table: A/1 has a live product, B/2 one with status 4, C/3 none. The
  // last has model "A(" and dash "1)", so its brackets must not let it pass for A/1.
  const std::string rows =
      "UPDATE Master_General SET stdDBStatusCode = 4 WHERE ModelNumber = 'B';"
      "CREATE TABLE Sheet_One(ModelNumber TEXT, DashCode TEXT);"
      "INSERT INTO Sheet_One VALUES ('A', '1'), ('B', '2'), ('C', '3'), ('A(', '1)');";
  Shell("Alpha", rows);
  Shell("Beta", rows);
  const TRVUserID clerk = Caller("clerk");
  ASSERT_EQ(LogOn(clerk, "pw1"), RESULT_OK);
  ASSERT_EQ(e.ChangeDatabase(clerk, "Alpha"), RESULT_OK);

  TMemoryStream request, reply;
  Norv_WritePackedStr("Beta", request);
  ASSERT_EQ(manager.ExecuteRequest(clerk, REQUEST_OPTIMIZEDATABASE, &request, reply), RESULT_OK);
  std::vector<std::string> errors;
  // Writing left the position at the end of the reply, so it is rewound before reading.
  reply.SetPosition(0);
  Norv_ReadPackedStrings(errors, reply);
  EXPECT_TRUE(errors.empty());
  // Prints a key as model and bracketed dash: A and 1 give A(1), while "A(" and "1)" give A((1)).
  const std::string keys = "SELECT group_concat(ModelNumber || '(' || DashCode || ')', ' ') FROM ";
  // The product with status 4 is gone, its packing row went with it, and the sheet keeps just the
  // key that still has a product.
  EXPECT_EQ(Shell("Beta", keys + "Master_General"), "A(1)\n");
  EXPECT_EQ(Shell("Beta", keys + "Master_Packing"), "A(1)\n");
  EXPECT_EQ(Shell("Beta", keys + "Sheet_One"), "A(1)\n");
  // The caller's own database is untouched, and its session works again.
  EXPECT_EQ(Shell("Alpha", keys + "Master_General"), "A(1) B(2)\n");
  EXPECT_EQ(Shell("Alpha", keys + "Sheet_One"), "A(1) B(2) C(3) A((1))\n");
  TRVUserPtr user;
  std::shared_ptr<TRVDatabase> db;
  EXPECT_EQ(e.GetUserDatabase(clerk, user, db), RESULT_OK);
  EXPECT_EQ(user->DatabaseStatus, 0);
  // The boss logged off in the helper, so the clerk alone remains; a higher count would mean a
  // session left over from the work on Beta.
  EXPECT_EQ(e.Users().Count(), 1);

  // An empty Master_General deletes nothing.
  Shell("Beta", "DELETE FROM Master_General; INSERT INTO Sheet_One VALUES ('Z', '9');");
  // With no products left, both A/1 and Z/9 lack one and would be swept away by the usual rule.
  // Both must stay, and the call still succeeds.
  ASSERT_EQ(e.OptimizeDatabase(clerk, "Beta", errors), RESULT_OK);
  EXPECT_EQ(Shell("Beta", keys + "Sheet_One"), "A(1) Z(9)\n");

  // The request's name must be reachable and safe.
  TMemoryStream bad, badReply;
  Norv_WritePackedStr("../Beta", bad);
  EXPECT_EQ(manager.ExecuteRequest(clerk, REQUEST_OPTIMIZEDATABASE, &bad, badReply), ERROR_INVALID_DATABASENAME);
  // The clerk is already logged on when the access is taken away, so the refusal shows that a
  // request does not rely on the rights held at logon.
  e.UserDefs().FindName("clerk")->Rights.GetItem(e.UserDefs().FindName("clerk")->Rights.IndexOfDatabase("Beta")).Access = 0;
  TMemoryStream denied, deniedReply;
  Norv_WritePackedStr("Beta", denied);
  EXPECT_EQ(manager.ExecuteRequest(clerk, REQUEST_OPTIMIZEDATABASE, &denied, deniedReply),
            ERROR_DATABASE_INACCESSIBLE);
}

}  // namespace rv
