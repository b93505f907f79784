/*
 * Checks how the engine compares a database copy that was changed away from the server with the
 * server's own, and how it takes over chosen products. A test unpacks a backup as the client's
 * copy, edits that copy by SQL, and uploads it with REQUEST_SYNC_PREPARE, which answers with a
 * token and the comparison lists. The token then goes into the view and execute requests, and the
 * results are read from the server's tables, folders and cached lists. TakeOnTheRoad has to come
 * before the helpers that edit or pack the copy. The last test calls two comparison functions
 * directly, without the fixture.
 */
#include "EngineRequestFixture.h"

#include <filesystem>

#include "core/base/PackedStrings.h"
#include "core/base/PathText.h"
#include "core/codec/RVCompression.h"
#include "core/data/Addresses.h"
#include "core/data/Categories.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/FileList.h"
#include "core/data/PictureInfo.h"
#include "engine/core/EngineBriefcase.h"
#include "engine/core/EngineMaintenance.h"
#include "engine/storage/RVFieldText.h"
#include "platform/db/Database.h"
#include "testsupport/ShellCommand.h"

namespace fs = std::filesystem;

namespace rv {

class EngineBriefcaseTest : public EngineRequestFixture {
protected:
  void SetUp() override {
    EngineRequestFixture::SetUp();
    WriteSheet("Extras", 0x0001000100000000ull, "Extras_Main");
    StartServing();
    boss_ = OnDatabase("boss", "pw2", "Alpha");
    // Six products, M1 to M6, start out the same on both sides. Names beginning with "Home" or
    // "Road" later tell which side a value came from.
    for (int i = 1; i <= 6; ++i) SaveOnServer({"M" + std::to_string(i), "Home M" + std::to_string(i), 46000.5, "BOSS"});
    fs::create_directories(ServerPictures());
  }

  // The values of one master row; Revised is a day number with the time as its fraction.
  struct TRow {
    std::string Model, Name;
    double Revised = 46000.5;
    std::string Author;
  };
  // A master save through the product request (edit versions reserved).
  void SaveOnServer(const TRow& r) {
    TRVProductDataGrid grid;
    for (const char* field : {"stdLastRevised", "stdProductName", "stdLastAuthor"})
      grid.AddColumn("Master_General", field, dtString);
    // The batch is empty, so the model number alone tells the rows of these tests apart.
    const int row = grid.AddKeyRow(r.Model, "", false);
    grid.SetCell(grid.IndexOfColumn("*", "stdLastRevised"), row, std::to_string(r.Revised));
    grid.SetCell(grid.IndexOfColumn("*", "stdProductName"), row, r.Name);
    grid.SetCell(grid.IndexOfColumn("*", "stdLastAuthor"), row, r.Author);
    auto answer = Send(boss_, REQUEST_SETPRODUCTS, [&](TStream& s) {
      s.WriteU8(1);
      s.WriteU8(0);
      grid.SaveToStream(s);
      s.WriteU8(1);
    });
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(IsResultCode(answer->Result)) << answer->Result;
  }

  std::string ServerPictures() const { return engine_->PictureFolder() + "Alpha.PC5/"; }
  std::string Copy() const { return root_ + "/client/Alpha.RV5/"; }

  // The database taken on the road: the backup to the stream, unpacked as
  // the client's briefcase.
  void TakeOnTheRoad() {
    auto answer = Send(boss_, REQUEST_BACKUP_DATABASE, [](TStream& s) {
      Norv_WritePackedStr("Alpha", s);
      s.WriteU8(kBackupToStream);
      Norv_WritePackedStr("", s);
      s.WriteU8(kBackupAllDataFiles);
    });
    ASSERT_EQ(answer->Result, RESULT_OK);
    TRVCompression archive;
    archive.OpenFile("", answer->Reply.Bytes().data(), answer->Reply.Bytes().size(), kArchiveRead);
    // Every file of the archive goes into Copy(), which need not exist yet because folders are
    // created on the way.
    for (int i = 0; i < archive.FileCount(); ++i) archive.DecompressFile(archive.GetFileHeader(i), Copy(), kExtractCreateFolders, "");
    archive.CloseFile();
    // Fails here if the backup held no database, rather than later in a comparison with a less
    // telling result.
    ASSERT_TRUE(db::Database::FileExistsIn(Copy()));
  }

  // A change made in the briefcase by the client's own engine.
  void ChangeCopy(const std::string& sql, const std::vector<db::Value>& params = {}) {
    // The copy is opened and closed for each statement, so this connection does not hold it open
    // when CopyArchive packs the files.
    db::Database copy(Copy());
    copy.Open();
    copy.Execute(sql, params, {"Master_General"});
    copy.Close();
  }
  // The caller chooses the edit version, since plain SQL reserves none. A version such as 100,
  // above the shared check-out, makes the row count as changed; passing the row's present version
  // hides the change from a comparison that starts at that check-out.
  void ReviseCopy(const std::string& model, double revised, const std::string& name, std::int64_t editVersion) {
    ChangeCopy("UPDATE Master_General SET stdLastRevised = ?, stdProductName = ?, stdLastAuthor = 'ROAD', "
               "stdEditVersion = ? WHERE ModelNumber = ?",
               {db::Value::Float(revised), db::Value::Text(name), db::Value::Integer(editVersion),
                db::Value::Text(model)});
  }

  // Packs the copy's folder one level deep and returns the archive as bytes, ready to be the last
  // part of a prepare request.
  std::string CopyArchive() const {
    TRVCompression archive;
    archive.OpenFile("", kArchiveWrite);
    for (const auto& entry : fs::directory_iterator(Copy()))
      archive.CompressFile(entry.path().string(), Copy(), "", kMethodRLEZlib);
    TMemoryStream bytes;
    archive.SaveToStream(bytes);
    archive.CloseFile();
    return bytes.Bytes();
  }

  // The decoded answer to a prepare request. Token is filled for RESULT_OK and RESULT_NEWDB, the
  // lists for RESULT_OK only; after a failure just Result and ReplySize mean anything.
  struct TPrepared {
    int Result = 0;
    std::string Token;
    TRVProductList Conflicts, BriefcaseOnly;
    TRVAddressList CopyCompanies, CopyContacts, ServerCompanies, ServerContacts;
    TRVCategoryList CopyCategories, ServerCategories;
    TRVFileList Missing, Differing;
    std::int64_t ReplySize = 0;
  };
  // Sends the name, the client's picture list and the archive in that order, then decodes the
  // answer by its result code. Failures are returned to the caller and not asserted here, because
  // several tests expect them.
  std::unique_ptr<TPrepared> Prepare(const TRVUserID& id, const std::string& name, const TRVFileList& pictures,
                                     const std::string& archive) {
    auto answer = Send(id, REQUEST_SYNC_PREPARE, [&](TStream& s) {
      Norv_WritePackedStr(name, s);
      pictures.SaveToStream(s);
      s.WriteBytes(archive);
    });
    auto p = std::make_unique<TPrepared>();
    p->Result = answer->Result;
    p->ReplySize = answer->Reply.Size();
    if (answer->Result != RESULT_OK && answer->Result != RESULT_NEWDB) return p;
    TStream& r = answer->Reply;
    p->Token = Norv_ReadPackedStr(r);
    // A new database has nothing to be compared with, so its answer ends after the token.
    if (answer->Result != RESULT_OK) return p;
    // The lists carry no labels and are told apart by their order alone, so these reads must keep
    // the order in which the server writes them.
    p->Conflicts.LoadFromStream(r);
    p->BriefcaseOnly.LoadFromStream(r);
    p->CopyCompanies.LoadFromStream(r);
    p->CopyContacts.LoadFromStream(r);
    p->CopyCategories.LoadFromStream(r);
    p->ServerCompanies.LoadFromStream(r);
    p->ServerContacts.LoadFromStream(r);
    p->ServerCategories.LoadFromStream(r);
    p->Missing.LoadFromStream(r);
    p->Differing.LoadFromStream(r);
    // The reply must be used up exactly; a list added on one side only shows up here.
    EXPECT_EQ(r.Position(), r.Size());
    return p;
  }
  // The usual case: boss_ compares the present copy with Alpha.
  std::unique_ptr<TPrepared> Prepare(const TRVFileList& pictures = {}) {
    return Prepare(boss_, "Alpha", pictures, CopyArchive());
  }

  // "model:batch" of each entry, in list order.
  static std::string Entries(const TRVProductList& list) {
    std::string text;
    // An entry with an empty batch number ends with the colon, as in "M6:".
    for (const auto& p : list.Snapshot()) text += (text.empty() ? "" : " ") + p->ModelNumber + ":" + p->BatchNumber;
    return text;
  }
  static std::string Names(const TRVFileList& list) {
    std::string text;
    for (int i = 0; i < list.Count(); ++i)
      text += (text.empty() ? "" : " ") + Norv_ExtractFileName(list.GetItem(i).FileName);
    return text;
  }

  // Asks the database itself, so a test sees the stored value and not the engine's cached product
  // list.
  std::string ServerCell(const std::string& field, const std::string& model) const {
    return test::TrimLineBreaks(
        Shell("Alpha", "SELECT " + field + " FROM Master_General WHERE ModelNumber = '" + model + "';"));
  }

  std::vector<std::string> DatabaseFolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dbs())) names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no fixed order; sorting lets two snapshots be compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Only a list entry is made, no file: the comparison works on the name and the version text. For
  // model M1 the file name is "M1 () - Master_General.jpg".
  static TRVFile ClientPicture(const std::string& model, const std::string& version) {
    TRVFile file;
    file.FileName = "/client/Pictures/Alpha.PC5/" + MakePictureFileName("Master_General", model, "", "MainPicture");
    file.Version = version;
    return file;
  }

  TRVUserID boss_;
};

// Follows one copy through all three requests. Each product stands for one case: M1 and M4 changed
// in the copy only, M2 on both sides, M3 on both sides with equal revision times, M5 on the server
// only, and M6 with nothing but a different picture.
TEST_F(EngineBriefcaseTest, ACopyChangedOnTheRoadIsComparedViewedAndTakenOver) {
  WriteFileAtomic(ServerPictures() + MakePictureFileName("Master_General", "M1", "", "MainPicture"), "one");
  WriteFileAtomic(ServerPictures() + MakePictureFileName("Master_General", "M6", "", "MainPicture"), "six");
  TakeOnTheRoad();
  ReviseCopy("M1", 46010, "Road M1", 100);
  // M1 also loses its status code and has to be listed all the same.
  ChangeCopy("UPDATE Master_General SET stdDBStatusCode = NULL WHERE ModelNumber = 'M1'");
  ReviseCopy("M2", 46011, "Road M2", 101);
  ReviseCopy("M3", 46012, "Road M3", 102);
  // A row without edit version counts as changed.
  ChangeCopy("UPDATE Master_General SET stdEditVersion = NULL, stdProductName = 'Road M4' WHERE ModelNumber = 'M4'");
  SaveOnServer({"M2", "Home M2 again", 46020, "HOME"});
  SaveOnServer({"M3", "Home M3 again", 46012, "HOME"});
  SaveOnServer({"M5", "Home M5 again", 46030, "HOME"});
  // The save stamps its own revision time: M3's is made equal to the copy's.
  Shell("Alpha", "UPDATE Master_General SET stdLastRevised = 46012 WHERE ModelNumber = 'M3';");
  // Read back because the save does not keep the 46020 that was sent; the conflict entry below
  // must show this value.
  const double homeRevised = std::stod(ServerCell("stdLastRevised", "M2"));

  TRVFileList pictures;
  // M1's entry carries the version of the server's own file, so it belongs on neither picture
  // list. M6 has another version, and M9 has no picture on the server.
  pictures.Add(ClientPicture("M1", TRVFile::FromFile(ServerPictures() + "M1 () - Master_General.jpg").Version));
  pictures.Add(ClientPicture("M6", "different"));
  pictures.Add(ClientPicture("M9", "new"));
  const auto p = Prepare(pictures);
  ASSERT_EQ(p->Result, RESULT_OK);
  ASSERT_EQ(BriefcaseTokenName(p->Token), "Alpha");
  // The token is also the name of the folder that holds the uploaded copy until execute removes
  // it.
  EXPECT_TRUE(fs::is_directory(Dbs() + p->Token));

  // M2 differs on both sides; M3 has equal revisions; M5 changed at home only.
  EXPECT_EQ(Entries(p->Conflicts), "M2:HOME M6:");
  // Five asterisks stand in the batch number of a product that has no conflicting change on the
  // server.
  EXPECT_EQ(Entries(p->BriefcaseOnly), "M1:***** M4:*****");
  const auto m2 = p->Conflicts.GetItem(0);
  EXPECT_EQ(m2->Category, "RVMaster");
  EXPECT_EQ(m2->LastAuthor, "ROAD");
  // A conflict entry carries both times: LastRevised is the copy's, LastQuoted the server's.
  EXPECT_DOUBLE_EQ(m2->LastRevised, 46011);
  EXPECT_DOUBLE_EQ(m2->LastQuoted, homeRevised);
  const auto m6 = p->Conflicts.GetItem(1);
  // For a picture entry the author field holds this text instead of a name.
  EXPECT_EQ(m6->LastAuthor, "Picture Different");
  EXPECT_EQ(m6->Category, "RVMaster");
  EXPECT_EQ(static_cast<std::uint32_t>(m6->HighlightColor), kPictureEntryHighlight);
  EXPECT_EQ(Names(p->Missing), "M9 () - Master_General.jpg");
  EXPECT_EQ(Names(p->Differing), "M6 () - Master_General.jpg");

  // One product from both sides.
  auto view = Send(boss_, REQUEST_SYNC_VIEWITEM, [&](TStream& s) {
    Norv_WritePackedStr(p->Token, s);
    m2->SaveToStream(s);
    // The blanks around the field name are deliberate: the Picture column is expected below as if
    // they were not there.
    Norv_WritePackedStrings({" MainPicture "}, s);
  });
  ASSERT_EQ(view->Result, RESULT_OK);
  TRVProductDataGrid copyGrid, serverGrid;
  // Two grids follow each other in the reply, the copy's first; swapping the reads would swap the
  // sides.
  copyGrid.LoadFromStream(view->Reply);
  serverGrid.LoadFromStream(view->Reply);
  ASSERT_EQ(copyGrid.RowCount(), 1);
  ASSERT_EQ(serverGrid.RowCount(), 1);
  EXPECT_EQ(copyGrid.GetCell(copyGrid.IndexOfColumn("*", "stdProductName"), 0), "Road M2");
  EXPECT_EQ(serverGrid.GetCell(serverGrid.IndexOfColumn("*", "stdProductName"), 0), "Home M2 again");
  EXPECT_GE(serverGrid.IndexOfColumn("Picture", "MainPicture"), 0);

  // M1 and M2 come over, with the picture the server lacks.
  TRVProductList chosen;
  // Of the three changes offered besides M6, only M2 and M1 are chosen. M4 is left out to show
  // that an offer alone changes nothing.
  chosen.AddCopy(*m2);
  chosen.AddCopy(*p->BriefcaseOnly.GetItem(0));
  fs::create_directories(root_ + "/client/Pictures");
  WriteFileAtomic(root_ + "/client/Pictures/M9 () - Master_General.jpg", "nine");
  TRVCompression archive;
  archive.OpenFile("", kArchiveWrite);
  archive.CompressFile(root_ + "/client/Pictures/M9 () - Master_General.jpg", root_ + "/client/", "", kMethodStored);
  TMemoryStream pictureBytes;
  archive.SaveToStream(pictureBytes);
  archive.CloseFile();
  // Kept to show that a product taken over gets a higher edit version than the server's row had
  // before.
  const std::string versionBefore = ServerCell("stdEditVersion", "M2");
  auto execute = Send(boss_, REQUEST_SYNC_EXECUTE, [&](TStream& s) {
    Norv_WritePackedStr(p->Token, s);
    chosen.SaveToStream(s);
    // The picture archive follows the product list as the last part of the request.
    s.WriteBytes(pictureBytes.Bytes());
  });
  ASSERT_EQ(execute->Result, RESULT_OK);
  EXPECT_EQ(ServerCell("stdProductName", "M1"), "Road M1");
  EXPECT_EQ(ServerCell("stdProductName", "M2"), "Road M2");
  EXPECT_EQ(ServerCell("stdLastAuthor", "M2"), "ROAD");
  EXPECT_GT(std::stoll(ServerCell("stdEditVersion", "M2")), std::stoll(versionBefore));
  // M5 keeps its change from the server, and M4, offered but not chosen, keeps its old name.
  EXPECT_EQ(ServerCell("stdProductName", "M5"), "Home M5 again");
  EXPECT_EQ(ServerCell("stdProductName", "M4"), "Home M4");
  // Execute uses the token up: the folder of the compared copy is gone afterwards.
  EXPECT_FALSE(fs::exists(Dbs() + p->Token));
  EXPECT_TRUE(fs::exists(ServerPictures() + "M9 () - Master_General.jpg"));
  // The server's cached list knows the new revision.
  TRVUserPtr user;
  ASSERT_EQ(engine_->GetUser(boss_, user), RESULT_OK);
  // Looks into the list the engine keeps in memory, which has to follow the takeover without the
  // database being opened again.
  const auto cached = engine_->Databases().FindDatabase("Alpha")->QuoteDataList.FindQuoteData("RVMaster")->Products.Find("M1", "");
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->ProductName, "Road M1");
}

// Runs the same edits twice, with and without a check-out known to both sides, to show which
// version the comparison starts from.
TEST_F(EngineBriefcaseTest, TheBaseVersionIsTheNewestCheckoutBothShare) {
  struct TCase {
    const char* what;
    bool dropCheckouts;
    const char* conflicts;
    const char* briefcaseOnly;
  };
  // M6 is revised in the copy without a new edit version: only a comparison
  // from version 0 sees it, and then finds it revised at home too (every
  // row above version 0 is on both lists; only M6 differs).
  for (const TCase& c : {TCase{"shared check-out", false, "", "M1:*****"},
                         TCase{"no check-outs", true, "M6:BOSS", "M1:*****"}}) {
    SCOPED_TRACE(c.what);
    // Each round needs a fresh copy; files left from the first would carry its edits into the
    // second.
    fs::remove_all(root_ + "/client");
    TakeOnTheRoad();
    ReviseCopy("M1", 46010, "Road M1", 100);
    // M6 keeps the edit version it already has, so its new name and time do not show as a change
    // above the shared check-out.
    const std::string six = ServerCell("stdEditVersion", "M6");
    ReviseCopy("M6", 46016, "Road M6", std::stoll(six));
    if (c.dropCheckouts) {
      // The check-outs go on both sides, so none is shared and the comparison starts from version
      // 0.
      ChangeCopy("DELETE FROM RVCheckouts");
      Shell("Alpha", "DELETE FROM RVCheckouts;");
    }
    const auto p = Prepare();
    ASSERT_EQ(p->Result, RESULT_OK);
    EXPECT_EQ(Entries(p->Conflicts), c.conflicts);
    EXPECT_EQ(Entries(p->BriefcaseOnly), c.briefcaseOnly);
  }
}

// Equal table stamps must not be taken as a sign that the table is unchanged: both sides are
// edited, then given the same stamp of 5000, and M1 still has to be found.
TEST_F(EngineBriefcaseTest, ATableChangedOnBothSidesToEqualStampsIsStillCompared) {
  TakeOnTheRoad();
  ReviseCopy("M1", 46010, "Road M1", 100);
  SaveOnServer({"M2", "Home M2 again", 46020, "HOME"});
  ChangeCopy("UPDATE _rvtables SET stamp = 5000 WHERE name = 'Master_General'");
  Shell("Alpha", "UPDATE _rvtables SET stamp = 5000 WHERE name = 'Master_General';");
  const auto p = Prepare();
  ASSERT_EQ(p->Result, RESULT_OK);
  EXPECT_EQ(Entries(p->BriefcaseOnly), "M1:*****");
}

// Uploading under a name the server does not know creates a database, which needs a right of its
// own. The clerk without it is refused and leaves no folder; boss_ gets RESULT_NEWDB and a usable
// database.
TEST_F(EngineBriefcaseTest, AnUnknownNameBecomesADatabaseWithTheRightToCreateOne) {
  TakeOnTheRoad();
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "Alpha", 2);
  // The right is taken away after the log-on, so the request itself has to check it.
  engine_->UserDefs().FindName("clerk")->AllowDatabaseFuncs = false;
  EXPECT_EQ(Prepare(clerk, "Gamma", {}, CopyArchive())->Result, ERROR_NOADMINRIGHTS);
  EXPECT_FALSE(fs::exists(Dbs() + "Gamma.RV5"));

  const auto p = Prepare(boss_, "Gamma", {}, CopyArchive());
  ASSERT_EQ(p->Result, RESULT_NEWDB);
  EXPECT_EQ(BriefcaseTokenName(p->Token), "Gamma");
  // Writing the same token to an empty stream gives the size the whole reply must have, which
  // proves that nothing follows it.
  TMemoryStream tokenOnly;
  Norv_WritePackedStr(p->Token, tokenOnly);
  EXPECT_EQ(p->ReplySize, tokenOnly.Size());
  EXPECT_TRUE(db::Database::FileExistsIn(Dbs() + "Gamma.RV5/"));
  // The new database has to be on offer at once, without a restart of the engine.
  auto list = Send(boss_, REQUEST_GETAVAILABLEDBS);
  ASSERT_EQ(list->Result, RESULT_OK);
  std::vector<std::string> names;
  Norv_ReadPackedStrings(names, list->Reply);
  EXPECT_NE(std::find(names.begin(), names.end(), "Gamma"), names.end());
}

// Three refusals, for an unreadable archive, a name with a path in it and a user without access,
// must each leave the database folder as it was.
TEST_F(EngineBriefcaseTest, BadUploadsAndCallersLeaveNoFolder) {
  TakeOnTheRoad();
  const auto before = DatabaseFolderNames();
  EXPECT_EQ(Prepare(boss_, "Alpha", {}, "not an archive")->Result, ERROR_GENERICERROR);
  EXPECT_EQ(Prepare(boss_, "../Alpha", {}, CopyArchive())->Result, ERROR_INVALID_DATABASENAME);
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "Alpha", 2);
  auto& rights = engine_->UserDefs().FindName("clerk")->Rights;
  // Access is withdrawn after the clerk has logged on to Alpha, so being logged on is not enough
  // for a comparison.
  rights.GetItem(rights.IndexOfDatabase("Alpha")).Access = 0;
  EXPECT_EQ(Prepare(clerk, "Alpha", {}, CopyArchive())->Result, ERROR_DATABASE_INACCESSIBLE);
  EXPECT_EQ(DatabaseFolderNames(), before);
}

// A token becomes a folder name, and execute removes that folder, so both requests must refuse
// whatever is not exactly the token of an existing comparison.
TEST_F(EngineBriefcaseTest, OnlyATokenOfTheExactFormNamingAComparisonIsUsed) {
  TakeOnTheRoad();
  const auto p = Prepare();
  ASSERT_EQ(p->Result, RESULT_OK);
  // The last 32 characters of a token are its hexadecimal part. Taking them from a real token
  // leaves the altered part as the only reason for a refusal.
  const std::string hex = p->Token.substr(p->Token.size() - 32);
  fs::create_directories(root_ + "/outside");
  WriteFileAtomic(root_ + "/outside/keep.txt", "keep");
  // This link has a well-formed token as its name but leads out of the database folder; keep.txt
  // shows later that nothing was deleted through it.
  fs::create_directory_symlink(root_ + "/outside", Dbs() + "005Alpha" + std::string(32, 'A'));
  // The accepted form is the name's length in three digits, the name, then 32 hexadecimal digits,
  // as in "005Alpha" and the digits. The list breaks it with a two-digit length, 31 or 33 digits
  // and a "g". The path-like names have correct lengths, 2 for ".." and 8 for "../Alpha", so the
  // name itself must be refused.
  const std::vector<std::string> tokens = {
      "",
      "Alpha",
      "05Alpha" + hex,
      "005Alpha" + hex.substr(1),
      "005Alpha" + hex + "0",
      "005Alpha" + hex.substr(1) + "g",
      "002.." + hex,
      "008../Alpha" + hex,
      "004Beta" + hex,                      // no such comparison
      "005Alpha" + std::string(32, 'A'),  // a link leading out
      "009Alpha.RV5" + hex,
  };
  for (const std::string& token : tokens) {
    SCOPED_TRACE(token);
    auto execute = Send(boss_, REQUEST_SYNC_EXECUTE, [&](TStream& s) {
      Norv_WritePackedStr(token, s);
      TRVProductList one;
      one.Add("M1", "", "x");
      one.SaveToStream(s);
    });
    EXPECT_EQ(execute->Result, ERROR_INVALID_PARAMS);
    auto view = Send(boss_, REQUEST_SYNC_VIEWITEM, [&](TStream& s) {
      Norv_WritePackedStr(token, s);
      TRVProduct("M1", "", "x").SaveToStream(s);
      Norv_WritePackedStrings({}, s);
    });
    EXPECT_EQ(view->Result, ERROR_INVALID_PARAMS);
  }
  EXPECT_TRUE(fs::exists(root_ + "/outside/keep.txt"));
  // The refused requests must not have touched the real comparison or the database it belongs to.
  EXPECT_TRUE(fs::is_directory(Dbs() + p->Token));
  EXPECT_TRUE(fs::is_directory(Dbs() + "Alpha.RV5"));

  // Nothing taken over: the comparison's copy still goes, the pictures come.
  auto execute = Send(boss_, REQUEST_SYNC_EXECUTE, [&](TStream& s) {
    Norv_WritePackedStr(p->Token, s);
    // The request ends after an empty list; execute has to accept that no picture archive follows.
    TRVProductList().SaveToStream(s);
  });
  EXPECT_EQ(execute->Result, RESULT_OK);
  EXPECT_FALSE(fs::exists(Dbs() + p->Token));
  EXPECT_EQ(ServerCell("stdProductName", "M1"), "Home M1");
}

// Categories are matched by name when products are taken over, since the same name can have
// different IDs on the two sides.
TEST_F(EngineBriefcaseTest, ProductsTakenOverBringTheCopysCategoriesAlong) {
  TakeOnTheRoad();
  // A category made on the road, and one of the same name at home.
  TGUID roadOnly{}, shared{};
  {
    // The block closes this database object before the copy is edited by SQL and packed.
    TRVDatabase copy(root_ + "/client", "Alpha.RV5");
    TRVCategoryDataGrid grid;
    // A null ID asks for a new category; the update writes the ID it gave back into the grid,
    // where the loop below reads it.
    grid.AddCategory(TGUID{}, "Road category", 1);
    grid.AddCategory(TGUID{}, "Shared category", 1);
    copy.UpdateCategories(grid, nullptr);
    // Rows are picked by name, so the test does not depend on their order after the update.
    for (int r = 0; r < grid.RowCount(); ++r)
      (grid.GetCategoryName(r) == "Road category" ? roadOnly : shared) = grid.GetCategoryID(r);
    ASSERT_NE(roadOnly, TGUID{});
    ASSERT_NE(shared, TGUID{});
  }
  {
    TRVCategoryDataGrid home;
    // The server makes its own category of this name, with an ID that differs from the copy's.
    home.AddCategory(TGUID{}, "Shared category", 1);
    ASSERT_TRUE(IsResultCode(engine_->Databases().FindDatabase("Alpha")->UpdateCategories(home, nullptr)));
  }
  ReviseCopy("M1", 46010, "Road M1", 100);
  ReviseCopy("M2", 46011, "Road M2", 101);
  // The product rows refer to categories by the copy's IDs, which the takeover has to translate.
  ChangeCopy("UPDATE Master_General SET RVCategory = ? WHERE ModelNumber = 'M1'", {GuidValue(roadOnly)});
  ChangeCopy("UPDATE Master_General SET RVCategory = ? WHERE ModelNumber = 'M2'", {GuidValue(shared)});
  const auto p = Prepare();
  ASSERT_EQ(p->Result, RESULT_OK);
  ASSERT_EQ(Entries(p->BriefcaseOnly), "M1:***** M2:*****");
  auto execute = Send(boss_, REQUEST_SYNC_EXECUTE, [&](TStream& s) {
    Norv_WritePackedStr(p->Token, s);
    p->BriefcaseOnly.SaveToStream(s);
  });
  ASSERT_EQ(execute->Result, RESULT_OK);
  // The rows refer to the server's categories of those names.
  const auto database = engine_->Databases().FindDatabase("Alpha");
  const auto products = database->QuoteDataList.FindQuoteData("RVMaster");
  EXPECT_EQ(products->Products.Find("M1", "")->Category, "Road category");
  EXPECT_EQ(products->Products.Find("M2", "")->Category, "Shared category");
  const int home = database->Categories.IndexOfName("Shared category", true);
  ASSERT_GE(home, 0);
  // The server's category keeps its own ID; the copy's must not replace it.
  EXPECT_NE(database->Categories.GetItem(home)->ID, shared);
}

TEST(BriefcaseRules, CheckoutsAndPictureLists) {
  const TGUID a = CreateGUID(), b = CreateGUID(), c = CreateGUID();
  struct TCase {
    const char* what;
    std::vector<TRVCheckout> copy, server;
    std::int64_t base;
  };
  // The base is the highest version among check-outs with the same ID on both sides. In "newest
  // shared", c with 12 is known to the server only, so b with 9 counts; in "newest not shared",
  // only a with 5 is on both. A shared -1 is returned as it is and not raised to 0.
  const std::vector<TCase> cases = {
      {"none", {}, {}, 0},
      {"newest shared", {{a, 5}, {b, 9}}, {{a, 5}, {b, 9}, {c, 12}}, 9},
      {"newest not shared", {{a, 5}, {c, 9}}, {{a, 5}, {b, 7}}, 5},
      {"null id skipped", {{a, 5}, {TGUID{}, 9}}, {{a, 5}, {TGUID{}, 9}}, 5},
      {"version 0 skipped", {{a, 0}}, {{a, 0}}, 0},
      {"taken before any edit version", {{b, -1}}, {{b, -1}}, -1},
  };
  for (const TCase& t : cases) EXPECT_EQ(SharedCheckoutVersion(t.copy, t.server), t.base) << t.what;

  TRVFileList client, server, missing, differing;
  for (const auto& [name, version] : std::vector<std::pair<std::string, std::string>>{
           {"/c/a.jpg", "10x10"}, {"/c/B.jpg", "20x20"}, {"/c/c.jpg", "30x30"}, {"/c/d.jpg", "1x1"}})
    client.Add({name, {}, version});
  // Folders and letter case do not count, in the name or in the version: "/c/a.jpg" with "10x10"
  // equals "/s/A.JPG" with "10X10" and lands on neither list.
  server.Add({"/s/A.JPG", {}, "10X10"});
  server.Add({"/s/b.jpg", {}, "21x21"});
  server.Add({"/s/d.jpg", {}, "2x2"});
  ComparePictureLists(client, server, missing, differing);
  ASSERT_EQ(missing.Count(), 1);
  EXPECT_EQ(missing.GetItem(0).FileName, "/c/c.jpg");
  // Differing pictures come from the last client entry to the first.
  ASSERT_EQ(differing.Count(), 2);
  EXPECT_EQ(differing.GetItem(0).FileName, "/c/d.jpg");
  EXPECT_EQ(differing.GetItem(1).FileName, "/c/B.jpg");
}

}  // namespace rv
