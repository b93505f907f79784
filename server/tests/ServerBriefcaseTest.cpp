// The briefcase over the server program's socket: a database taken on the
// road through the backup, changed there, compared, viewed from both sides
// and taken over; a briefcase the server does not know becomes a database.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/PathText.h"
#include "core/codec/RVCompression.h"
#include "core/data/FileList.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/Products.h"
#include "core/data/SheetList.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "engine/protocol/ServerError.h"
#include "engine/users/UserDefs.h"
#include "platform/db/Database.h"
#include "platform/db/tests/SqliteShell.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/ServerProcess.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVPage.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;

namespace rv {
namespace {

// Runs the server program on a temporary root folder and works on it as a client through port_.
// SetUp writes a user and a sheet, starts the server, logs on and selects Alpha. Save stores
// products there, and TakeOnTheRoad unpacks a backup of Alpha as a local briefcase database.
// SyncPrepare takes the briefcase's folder in the token and replaces it with a name of the
// server's, which the later sync calls need. Results are read back through the port or from the
// server's own files.
class ServerBriefcaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* folder : {"root/Admin", "root/System/Forms", "root/Databases/Alpha.RV5"})
      fs::create_directories(temp_ / folder);
    TRVUserDefList users;
    users.AddUser("boss", "pw2");
    users.FindName("boss")->Administrator = true;
    users.SaveToFile(temp_ / "root/Admin/RVUsers.bin");
    // A minimal sheet whose one control ties the Price field to Master_General, the table the
    // tests use.
    TRVForm sheet;
    sheet.QuoteInfo().Name = "RVMaster";
    sheet.QuoteInfo().MainTable = "Master_General";
    auto price = std::make_unique<TRvcFloatEdit>();
    price->Name = "edPrice";
    price->RVLink().SetDataName("Price");
    price->RVLink().SetDataTable("Master_General");
    // The control is moved into the page here, so it has to be fully set up before.
    sheet.AddPage("Page").AddControl(std::move(price));
    sheet.SaveToFile(temp_ / "root/System/Forms/RVMaster.rvx", false, true);
    // Started once the users and the sheet are on disk. Its port is known only from here on, so
    // port_ is set up afterwards.
    server_ = std::make_unique<test::TServerProcess>(RV_SERVER_PROGRAM, temp_.path());
    client_.Dirs.SetRootDir(temp_ / "client");
    port_.Prefs = &client_;
    port_.Port = server_->Port();
    port_.SetUserName("boss");
    port_.InstanceID = "boss-instance";
    bool administrator = false;
    // A fatal failure in SetUp keeps the test body from running, so the tests can count on a
    // logged-on session.
    ASSERT_EQ(port_.Logon("pw2", administrator), RESULT_OK);
    ASSERT_EQ(port_.ChangeDatabase("Alpha"), RESULT_OK);
  }

  // Reads row 0, so the grid must have a row. "*" finds the column under whichever table it was
  // added.
  std::string Price(TRVDataGrid& grid) { return grid.GetCell(grid.IndexOfColumn("*", "Price"), 0); }

  void Save(const std::string& model, const std::string& price) {
    TRVProductDataGrid grid;
    grid.AddColumn("Master_General", "Price", dtFloat);
    grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
    const int row = grid.AddKeyRow(model, "", false);
    grid.SetCell(grid.IndexOfColumn("*", "Price"), row, price);
    // Lower than the 46100 the briefcase test writes later, so the change made on the road is the
    // more recent one.
    grid.SetCell(grid.IndexOfColumn("*", "stdLastRevised"), row, "46000.5");
    ASSERT_EQ(port_.SetProducts(true, grid, 0, 1), RESULT_OK);
    // Reads the price back, so a save that was accepted but not stored fails here and not later in
    // the comparison.
    ASSERT_EQ(ServerPrice(model), price);
  }
  std::string ServerPrice(const std::string& model) {
    TRVProductDataGrid grid;
    grid.AddColumn("Master_General", "Price", dtFloat);
    EXPECT_EQ(port_.RetrieveProduct(true, "Master_General", model, "", grid, false), RESULT_OK);
    return grid.RowCount() == 1 ? Price(grid) : "<none>";
  }

  // The backup of Alpha unpacked as the briefcase database name.
  std::string TakeOnTheRoad(const std::string& name) {
    const std::string archiveFile = temp_ / "client/Alpha.rvz";
    fs::create_directories(temp_ / "client");
    EXPECT_EQ(port_.BackupDatabase("Alpha", 1, "", 2, archiveFile), RESULT_OK);
    // The folder's name decides which database the briefcase stands for: "Alpha" exists on the
    // server, "Gamma" does not.
    const std::string folder = client_.Dirs.DatabaseDir() + name + ".RV5";
    TRVCompression archive;
    archive.OpenFile(archiveFile, kArchiveRead);
    for (int i = 0; i < archive.FileCount(); ++i)
      archive.DecompressFile(archive.GetFileHeader(i), folder, kExtractCreateFolders, "");
    archive.CloseFile();
    return folder;
  }

  test::TempFolder temp_{"rv_serverbriefcase_"};
  std::unique_ptr<test::TServerProcess> server_;
  TRVPrefs client_;
  // Keeps a pointer to client_ and talks to server_, so it is declared after both and destroyed
  // before them.
  TRVClientPort port_;
};

TEST_F(ServerBriefcaseTest, TheBriefcaseComesBackOverTheSocket) {
  Save("B1", "10");
  Save("B2", "20");
  const std::string briefcase = TakeOnTheRoad("Alpha");
  {
    db::Database copy(briefcase);
    copy.Open();
    // Edits the copy directly, as work done away from the server. The later revision and the
    // cleared stdEditVersion go with the new price; B2 stays untouched and must not be reported.
    copy.Execute("UPDATE Master_General SET Price = 11, stdEditVersion = NULL, stdLastRevised = 46100 "
                 "WHERE ModelNumber = 'B1'",
                 {}, {"Master_General"});
    copy.Close();
  }
  const std::string pictures = client_.Dirs.PictureDir() + "Alpha.PC5/";
  fs::create_directories(pictures);
  // Exists on the client only, so SyncPrepare has one picture to report as missing.
  WriteFileAtomic(pictures + MakePictureFileName("Master_General", "B1", "", "MainPicture"), "picture");

  std::string token = briefcase;
  TRVProductList conflicts, briefcaseOnly;
  TRVFileList missing;
  TRVClientPort::TSyncLists lists;
  lists.Conflicts = &conflicts;
  lists.BriefcaseOnly = &briefcaseOnly;
  lists.PicturesMissing = &missing;
  ASSERT_EQ(port_.SyncPrepare(token, lists), RESULT_OK);
  // No conflict, because the server's B1 has not changed since the backup; only the briefcase's
  // has.
  EXPECT_EQ(conflicts.Count(), 0);
  ASSERT_EQ(briefcaseOnly.Count(), 1);
  EXPECT_EQ(briefcaseOnly.GetItem(0)->ModelNumber, "B1");
  ASSERT_EQ(missing.Count(), 1);

  TRVProductDataGrid road, home;
  ASSERT_EQ(port_.SyncViewItem("Master_General", token, *briefcaseOnly.GetItem(0), road, home, {}), RESULT_OK);
  // Both sides are seen before anything is taken over: 11 from the briefcase, 10 still on the
  // server.
  EXPECT_EQ(Price(road), "11");
  EXPECT_EQ(Price(home), "10");

  ASSERT_EQ(port_.SyncExecute(token, briefcaseOnly, missing, TRVQuoteInfoList()), RESULT_OK);
  // Looks into the server's SQLite file itself, so the result does not depend on the port. ORDER
  // BY fixes the order of the rows for the comparison.
  EXPECT_EQ(test::TrimLineBreaks(db::RunSqliteShell(
                temp_ / "root/Databases/Alpha.RV5/Tables.sqlite",
                "SELECT ModelNumber || '=' || Price FROM Master_General ORDER BY ModelNumber;")),
            "B1=11\nB2=20");
  // After SyncPrepare the token names an entry in the server's Databases folder, which must be
  // gone once the sync is done.
  EXPECT_FALSE(fs::exists(temp_ / ("root/Databases/" + token)));
  EXPECT_TRUE(fs::exists(temp_ / "root/Pictures/Alpha.PC5/B1 () - Master_General.jpg"));
}

TEST_F(ServerBriefcaseTest, ABriefcaseTheServerDoesNotKnowBecomesADatabase) {
  Save("B1", "10");
  std::string token = TakeOnTheRoad("Gamma");
  TRVProductList briefcaseOnly;
  TRVClientPort::TSyncLists lists;
  lists.BriefcaseOnly = &briefcaseOnly;
  ASSERT_EQ(port_.SyncPrepare(token, lists), RESULT_NEWDB);
  // The token begins with the 8 characters "005Gamma", and 32 more follow, 40 in all.
  EXPECT_EQ(token.substr(0, 8), "005Gamma");
  EXPECT_EQ(token.size(), 8u + 32u);
  std::vector<std::string> databases;
  ASSERT_EQ(port_.GetAvailableDatabases(databases), RESULT_OK);
  EXPECT_NE(std::find(databases.begin(), databases.end(), "Gamma"), databases.end());
  // Without this switch ServerPrice would ask Alpha, which also holds B1 at 10, and prove nothing
  // about Gamma.
  ASSERT_EQ(port_.ChangeDatabase("Gamma"), RESULT_OK);
  EXPECT_EQ(ServerPrice("B1"), "10");
}

}  // namespace
}  // namespace rv
