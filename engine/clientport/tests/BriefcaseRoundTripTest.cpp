// The briefcase through the client port against the real engine behind the
// loopback server: a database taken on the road, changed on both sides,
// compared, one product viewed from both sides, the choice taken over.
#include <gtest/gtest.h>

#include <filesystem>

#include "CartonProducts.h"
#include "EngineServer.h"
#include "MasterSheetLoader.h"
#include "core/base/PathText.h"
#include "core/codec/RVCompression.h"
#include "core/data/Addresses.h"
#include "core/data/Categories.h"
#include "core/data/FileList.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "engine/core/EngineMaintenance.h"
#include "engine/core/OpenForms.h"
#include "engine/protocol/ServerError.h"
#include "platform/db/Database.h"
#include "platform/win/TraceSink.h"

namespace fs = std::filesystem;

namespace rv {
namespace {

// Runs one briefcase trip in a fixed order: save three products at home, back up and unpack Alpha
// on the client, edit R1 in that copy and R3 on the server, then prepare, view and execute the
// sync. SyncPrepare turns the briefcase path into a token that SyncViewItem and SyncExecute take,
// and fills the lists from which the choice is handed on. Each step builds on the state the one
// before it left.
class BriefcaseRoundTripTest : public ::testing::Test {
protected:
  // A failed ASSERT in here leaves this helper, not the calling test. Reading the value back shows
  // at once whether the save reached the server.
  void Save(TRVClientPort& port, const std::string& model, const std::string& carton) {
    test::SaveCarton(port, model, carton);
    ASSERT_EQ(ServerCarton(port, model), carton);
  }
  std::string ServerCarton(TRVClientPort& port, const std::string& model) { return test::ServerCarton(port, model); }

  std::string Briefcase() const { return server_.ClientPrefs.Dirs.DatabaseDir() + "Alpha.RV5"; }
  std::string ClientPictures() const { return server_.ClientPrefs.Dirs.PictureDir() + "Alpha.PC5/"; }

  // Declared ahead of server_, so it is constructed before the server and destroyed after it.
  TTraceCapture quiet_{[](std::string_view) {}};
  test::TMasterSheetLoader loader_{{"Carton"}};
  test::TEngineServer server_;
};

TEST_F(BriefcaseRoundTripTest, ADatabaseTakenOnTheRoadComesBackThroughThePort) {
  auto port = server_.LoggedOnPort("boss", "pw2");
  ASSERT_EQ(port->ChangeDatabase("Alpha"), RESULT_OK);
  // The same carton for each, so later differences come from the edits alone. R2 is never touched
  // again and must turn up in neither product list.
  for (const char* model : {"R1", "R2", "R3"}) Save(*port, model, "Home box");

  // On the road: the backup into the briefcase, unpacked as the client does.
  const std::string archiveFile = server_.ClientRoot() + "Alpha.rvz";
  ASSERT_EQ(port->BackupDatabase("Alpha", kBackupToStream, "", kBackupAllDataFiles, archiveFile), RESULT_OK);
  TRVCompression archive;
  archive.OpenFile(archiveFile, kArchiveRead);
  for (int i = 0; i < archive.FileCount(); ++i)
    archive.DecompressFile(archive.GetFileHeader(i), Briefcase(), kExtractCreateFolders, "");
  archive.CloseFile();
  {
    db::Database copy(Briefcase());
    copy.Open();
    // 46100 lies after the 46000.5 that SaveCarton sends, and the edit version moves too. The
    // author is checked below to show that the row came from the briefcase.
    copy.Execute("UPDATE Master_General SET Carton = 'Road box', stdEditVersion = stdEditVersion + 100, "
                 "stdLastRevised = 46100, stdLastAuthor = 'ROAD' WHERE ModelNumber = 'R1'",
                 {}, {"Master_General"});
    copy.Close();
  }
  test::WriteFileIn(ClientPictures() + MakePictureFileName("Master_General", "R1", "", "MainPicture"), "road");
  // Meanwhile at home.
  Save(*port, "R3", "New home box");

  // Goes in as the briefcase path and comes back as the token.
  std::string token = Briefcase();
  TRVProductList conflicts, briefcaseOnly;
  TRVAddressList companies, contacts, serverCompanies, serverContacts;
  TRVCategoryList categories, serverCategories;
  TRVFileList missing, differing;
  // Filled by position: conflicts and briefcaseOnly have the same type, so swapping them would
  // still compile.
  TRVClientPort::TSyncLists lists{&conflicts,       &briefcaseOnly,   &companies, &contacts, &categories,
                                  &serverCompanies, &serverContacts, &serverCategories, &missing, &differing};
  ASSERT_EQ(port->SyncPrepare(token, lists), RESULT_OK);
  ASSERT_EQ(token.substr(0, 8), "005Alpha");
  // R1 changed only on the road and R3 only at home, so no product changed on both sides.
  EXPECT_EQ(conflicts.Count(), 0);
  ASSERT_EQ(briefcaseOnly.Count(), 1);
  EXPECT_EQ(briefcaseOnly.GetItem(0)->ModelNumber, "R1");
  EXPECT_EQ(briefcaseOnly.GetItem(0)->LastAuthor, "ROAD");
  ASSERT_EQ(missing.Count(), 1);
  EXPECT_EQ(Norv_ExtractFileName(missing.GetItem(0).FileName), "R1 () - Master_General.jpg");

  TRVProductDataGrid road, home;
  ASSERT_EQ(port->SyncViewItem("Master_General", token, *briefcaseOnly.GetItem(0), road, home, {}), RESULT_OK);
  ASSERT_EQ(road.RowCount(), 1);
  ASSERT_EQ(home.RowCount(), 1);
  EXPECT_EQ(road.GetCell(road.IndexOfColumn("*", "Carton"), 0), "Road box");
  EXPECT_EQ(home.GetCell(home.IndexOfColumn("*", "Carton"), 0), "Home box");

  // The list from SyncPrepare is passed on unchanged as the choice, so R1 is taken over while R3
  // keeps its home value.
  ASSERT_EQ(port->SyncExecute(token, briefcaseOnly, missing, TRVQuoteInfoList()), RESULT_OK);
  EXPECT_EQ(ServerCarton(*port, "R1"), "Road box");
  EXPECT_EQ(ServerCarton(*port, "R3"), "New home box");
  EXPECT_FALSE(fs::exists(server_.ServerRoot() + "Databases/" + token));
  EXPECT_TRUE(fs::exists(server_.ServerRoot() + "Pictures/Alpha.PC5/R1 () - Master_General.jpg"));
}

}  // namespace
}  // namespace rv
