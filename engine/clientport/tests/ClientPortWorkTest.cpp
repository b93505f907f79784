// What the client port does around its requests: requests it leaves out,
// the sheet and database it keeps, mode switches, the grid check, merges
// into the caches, picture cells, the answer of the two-part product list
// request, names the server gives, replies cut short and passwords.
#include <gtest/gtest.h>

#include <filesystem>

#include "ClientPortFixture.h"
#include "LoopbackServer.h"
#include "core/base/PackedStrings.h"
#include "core/base/RecordLists.h"
#include "core/codec/RVCompression.h"
#include "core/data/Addresses.h"
#include "core/data/Categories.h"
#include "core/data/FileList.h"
#include "core/data/DataGrid.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/Products.h"
#include "core/pictures/Pictures.h"
#include "engine/protocol/ServerError.h"
#include "platform/stream/Stream.h"

namespace rv {
namespace {

// Drives a client port against scripted replies and checks what it sends, keeps and refuses. A
// test hands Answer a request code, a result and often a body, calls the port, then reads Sent()
// and the lists, grids or files the port was to change. Bodies are built with the same
// SaveToStream and packed string routines the data types use, so a test can join them or cut them
// short. A scripted answer serves repeated calls until another replaces it, while ClearSent drops
// earlier requests so that indexes into Sent() start at the call being tested.
class ClientPortWorkTest : public test::ScriptedPortFixture {
protected:
  int Count(std::uint16_t code) {
    int n = 0;
    for (const auto& sent : Sent()) n += sent.Code == code;
    return n;
  }
  // Runs a writer against a memory stream and returns the bytes as a string, so that lists and
  // grids can be joined with +, cut with substr or handed to Answer as a reply body.
  static std::string Bytes(const std::function<void(TStream&)>& write) {
    TMemoryStream stream;
    write(stream);
    return stream.Bytes();
  }
  // Gives every entry an empty dash code, the name "<model> name" and the same revision time.
  // Model A therefore shows up in Models() as "A:A name", and the revision time is what the merge
  // tests later expect as the cache's time stamp.
  static std::string ProductListBytes(std::vector<std::pair<std::string, bool>> entries, TDateTime revised) {
    TRVProductList list;
    for (const auto& [model, active] : entries) {
      const int i = list.Add(model, "", model + " name");
      list.GetItem(i)->Active = active;
      list.GetItem(i)->LastRevised = revised;
    }
    return Bytes([&](TStream& s) { list.SaveToStream(s); });
  }
  // Joins model and name so that one comparison catches both a wrong set of entries and a name
  // that was not updated. The order is the list's own; sort the result where a merge may have
  // changed it.
  static std::vector<std::string> Models(const TRVProductList& list) {
    std::vector<std::string> models;
    for (const auto& entry : list.Snapshot()) models.push_back(entry->ModelNumber + ":" + entry->ProductName);
    return models;
  }
};

TEST_F(ClientPortWorkTest, EmptyInputSendsNothing) {
  TRVDatabaseSizeList sizes;
  // An empty list has no database to ask about, so the call succeeds without a request. With Alpha
  // in the list, passing false has the same outcome.
  EXPECT_EQ(port_.GetDatabaseSizes(sizes, true), RESULT_OK);
  sizes.Add("Alpha", 1, 2);
  EXPECT_EQ(port_.GetDatabaseSizes(sizes, false), RESULT_OK);
  EXPECT_EQ(port_.UpdateHistory({}), RESULT_OK);
  // The local file was never created, so the port returns the error itself instead of throwing or
  // asking the server. The check on Sent() below covers all four calls.
  EXPECT_EQ(port_.SendFile(root_ + "/missing.bin", "RVSYSTEM\\System\\x.bin"), ERROR_INVALIDFILENAME);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ClientPortWorkTest, SetSheetTravelsWithTheOldSheetAndTheNextRequestWithTheNew) {
  port_.SetSheet("Old", 1);
  ClearSent();
  EXPECT_EQ(port_.SetSheet("New", 2), RESULT_OK);
  // Stands for any following request; what matters is the sheet name it carries.
  port_.CheckMasterSync();
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Code, REQUEST_OPENQUOTESHEET);
  EXPECT_EQ(sent[0].SheetName, "Old");
  // The body starts with the sheet being opened, while the request's own SheetName is still the
  // one being left. The port may adopt the new name only after the server has accepted it.
  TMemoryStream body(sent[0].Body);
  EXPECT_EQ(Norv_ReadPackedStr(body), "New");
  EXPECT_EQ(sent[1].SheetName, "New");
  EXPECT_EQ(port_.SheetName(), "New");

  Answer(REQUEST_OPENQUOTESHEET, ERROR_CANNOT_OPEN_FORMFILE);
  EXPECT_THROW(port_.SetSheet("Broken", 3), ERVServerError);
  EXPECT_EQ(port_.SheetName(), "New");
  // Unlike the error above, this result comes back as a return value: the sheet did open, and the
  // caller has to learn that its table changed.
  Answer(REQUEST_OPENQUOTESHEET, RESULT_TABLE_RESTRUCTURED);
  EXPECT_EQ(port_.SetSheet("Changed", 4), RESULT_TABLE_RESTRUCTURED);
}

TEST_F(ClientPortWorkTest, AFailedDatabaseChangeKeepsTheCurrentDatabase) {
  port_.ChangeDatabase("Alpha");
  // The change to Alpha went through, so the refused change to Beta has a known name to fall back
  // to. CurrentDatabase must not move before the reply is known to be good.
  Answer(REQUEST_CHANGEDATABASE, ERROR_CANNOT_FIND_DATABASE);
  EXPECT_THROW(port_.ChangeDatabase("Beta"), ERVServerError);
  EXPECT_EQ(port_.CurrentDatabase, "Alpha");
}

TEST_F(ClientPortWorkTest, SwitchingALoggedOnPortToLocalLogsOffFirst) {
  // Declared before the port so that it is destroyed after it; the port may still need its server
  // while it goes away.
  test::TLoopbackServer server;
  TRVClientPort remote;
  remote.Prefs = &prefs_;
  remote.Port = server.Port();
  remote.SetUserName("ann");
  remote.LocalEngine = LinkedEngine;
  // The log-on reply begins with a one-byte bool telling whether the user is an administrator; the
  // zero byte says no.
  Answer(REQUEST_LOGON, RESULT_OK, std::string(1, '\0'));
  bool admin = true;
  remote.Logon("pw", admin);
  ASSERT_TRUE(remote.LoggedOn());
  ClearSent();
  // The log-off has to go out while the port is still logged on and remote. Exactly one request is
  // expected, and afterwards both states are off.
  remote.SetIsRemote(false);
  EXPECT_FALSE(remote.IsRemote());
  EXPECT_FALSE(remote.LoggedOn());
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].Code, REQUEST_LOGOFF);
  ClearSent();
  remote.SetIsRemote(false);  // no change: nothing sent
  EXPECT_TRUE(Sent().empty());
  remote.SetIsRemote(true);
}

TEST_F(ClientPortWorkTest, AGridWithoutItsKeyColumnsIsRefusedBeforeAnythingIsSent) {
  // Key columns come first in the grid's column order.
  TRVDataGrid plain;
  plain.SetKeyCount(2);
  // Written in lower case on purpose: the grid is accepted, so the key names are matched without
  // regard to case.
  plain.AddColumn("T", "modelnumber", dtString);
  plain.AddColumn("T", "DashCode", dtString);
  plain.AddKeyRow("M1", "", true);
  Answer(REQUEST_RETRIEVEPRODUCTS, RESULT_OK, Bytes([&](TStream& s) { plain.SaveToStream(s); }));
  EXPECT_EQ(port_.RetrieveMultipleProducts(true, "T", plain, false), RESULT_OK);

  // Has both key columns but in the wrong order, which counts as missing: position matters, not
  // just presence.
  TRVDataGrid swapped;
  swapped.SetKeyCount(2);
  swapped.AddColumn("T", "DashCode", dtString);
  swapped.AddColumn("T", "ModelNumber", dtString);
  ClearSent();
  // Caught by hand because the message text is checked too. FAIL() returns from the test instead
  // of throwing, so the handler below does not swallow it.
  try {
    port_.RetrieveMultipleProducts(true, "T", swapped, false);
    FAIL() << "a grid without its keys first was sent";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "TRVClientPort.RetrieveMultipleProducts - ModelNumber & Dashcode missing.");
  }
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ClientPortWorkTest, ProductListRepliesMergeIntoEmptyAndFilledCaches) {
  TRVProductList cache;
  // B is inactive and not in the cache, so the merge has nothing to remove and must not add it
  // either. A and C remain, and the cache takes 45000 from the entries' revision time.
  Answer(REQUEST_RETRIEVE_PRODUCTLIST, RESULT_OK, ProductListBytes({{"A", true}, {"B", false}, {"C", true}}, 45000));
  port_.RetrieveProductList(true, cache);
  EXPECT_EQ(Models(cache), (std::vector<std::string>{"A:A name", "C:C name"}));
  EXPECT_EQ(cache.TimeStamp(), 45000);

  // One change of each kind against a cache of A and C: C gets a new name, D is new, and A (index
  // 2, the third added) is switched off and so removed. C and D remain.
  TRVProductList changes;
  changes.Add("C", "", "C renamed");
  changes.Add("D", "", "D name");
  changes.Add("A", "", "A name");
  changes.GetItem(2)->Active = false;
  // The snapshot holds pointers to the entries, so setting the time here changes what the list
  // saves below.
  for (const auto& entry : changes.Snapshot()) entry->LastRevised = 45001;
  Answer(REQUEST_RETRIEVE_PRODUCTLIST, RESULT_OK, Bytes([&](TStream& s) { changes.SaveToStream(s); }));
  port_.RetrieveProductList(true, cache);
  auto models = Models(cache);
  // The merge promises which entries are left, not their order.
  std::sort(models.begin(), models.end());
  EXPECT_EQ(models, (std::vector<std::string>{"C:C renamed", "D:D name"}));
  EXPECT_EQ(cache.TimeStamp(), 45001);

  // An up-to-date reply carries no list, so the port must not try to read one, and the two cached
  // entries stay.
  Answer(REQUEST_RETRIEVE_PRODUCTLIST, RESULT_LIST_UPTODATE);
  EXPECT_EQ(port_.RetrieveProductList(true, cache), RESULT_LIST_UPTODATE);
  EXPECT_EQ(cache.Count(), 2);
}

TEST_F(ClientPortWorkTest, AddressListRepliesMergeAndCompaniesTakeTheFieldNames) {
  TRVAddressList reply;
  reply.AddFieldName("CompanyName");
  // The ID is what lets the second call below recognise the entry and update it instead of adding
  // another.
  reply.AddNew(TRVAddressKind{})->ID = TGUID{1, 2, 3, {4}};
  reply.SetTimeStamp(44000);
  const std::string list = Bytes([&](TStream& s) { reply.SaveToStream(s); });
  // The body holds companies, then contacts, each list led by one byte. Both parts are the same
  // bytes, so the different field names below come from how the port treats the two lists, not
  // from the reply.
  Answer(REQUEST_RETRIEVEADDRESSLISTS, RESULT_OK, "\x01" + list + "\x01" + list);
  TRVAddressList companies, contacts;
  port_.RetrieveAddressLists(companies, contacts);
  EXPECT_EQ(companies.FieldNames(), std::vector<std::string>{"CompanyName"});
  EXPECT_TRUE(contacts.FieldNames().empty());
  EXPECT_EQ(companies.Count(), 1);
  EXPECT_EQ(contacts.Count(), 1);
  EXPECT_EQ(contacts.TimeStamp(), 44000);
  port_.RetrieveAddressLists(companies, contacts);  // the same entries again: updated, not added
  EXPECT_EQ(companies.Count(), 1);
}

TEST_F(ClientPortWorkTest, ReplyPictureCellsAreCachedOnlyWhenAsked) {
  port_.CurrentDatabase = "Alpha";
  TRVPictureInfo header;
  header.RelativeName = "M1 (D1) - Master_General.jpg";
  const std::string packed = PackPicture(header, "JPEGBYTES");
  const std::string file = prefs_.Dirs.PictureDir() + "Alpha.PC5/M1 (D1) - Master_General.jpg";
  // The last letter of a reply cell says what to do with the picture and is stripped before the
  // cell is kept. "R" stores the picture if caching is on; "C" never writes a file here, even with
  // caching on. An empty cell has no letter and stays empty.
  struct TCase {
    bool Cache;
    std::string Cell;
    bool Written;
    std::string Kept;
  } cases[] = {
      {true, packed + "R", true, packed},
      {false, packed + "R", false, packed},
      {true, packed + "C", false, packed},
      {true, "", false, ""},
  };
  for (const TCase& c : cases) {
    // Clears what an earlier case wrote, so that the file's existence tells about this case alone.
    std::filesystem::remove(file);
    prefs_.ClientPrefs.CachePictures = c.Cache;
    TRVProductDataGrid reply;
    reply.AddPictureColumn("MainPicture");
    reply.AddKeyRow("M1", "D1", true);
    // Column 2 is the picture column, since the model number and dash code fill columns 0 and 1.
    reply.SetCell(2, 0, c.Cell);
    Answer(REQUEST_RETRIEVEPRODUCTS, RESULT_OK, Bytes([&](TStream& s) { reply.SaveToStream(s); }));
    TRVProductDataGrid grid;
    grid.AddPictureColumn("MainPicture");
    grid.AddKeyRow("M1", "D1", true);
    port_.RetrieveMultipleProducts(true, "Master_General", grid, false);
    EXPECT_EQ(grid.GetCell(2, 0), c.Kept) << c.Cell.back();
    EXPECT_EQ(std::filesystem::exists(file), c.Written) << c.Cache;
  }
  // Without pictures the cells are neither rewritten nor stored.
  port_.ShowPictures = false;
  prefs_.ClientPrefs.CachePictures = true;
  TRVProductDataGrid reply;
  reply.AddPictureColumn("MainPicture");
  reply.AddKeyRow("M1", "D1", true);
  reply.SetCell(2, 0, packed + "R");
  Answer(REQUEST_RETRIEVEPRODUCTS, RESULT_OK, Bytes([&](TStream& s) { reply.SaveToStream(s); }));
  TRVProductDataGrid grid;
  grid.AddPictureColumn("MainPicture");
  grid.AddKeyRow("M1", "D1", true);
  // A marker for the outgoing direction: it has to reach the server unchanged, while the reply's
  // cell comes back with its trailing "R" still in place.
  grid.SetCell(2, 0, "mine");
  ClearSent();
  port_.RetrieveMultipleProducts(true, "Master_General", grid, false);
  EXPECT_EQ(grid.GetCell(2, 0), packed + "R");
  TMemoryStream sentBody(Sent().at(0).Body);
  // One byte precedes the grid in the request body and has to be read first, or the grid would
  // load from the wrong position.
  sentBody.ReadU8();
  TRVProductDataGrid sentGrid;
  sentGrid.LoadFromStream(sentBody);
  EXPECT_EQ(sentGrid.GetCell(2, 0), "mine");
}

TEST_F(ClientPortWorkTest, RequestPictureCellsNameThePictureTheClientHolds) {
  port_.CurrentDatabase = "Alpha";
  std::filesystem::create_directories(prefs_.Dirs.PictureDir() + "Alpha.PC5");
  // The file name is built from model, dash code and table, in the folder named after the current
  // database. The port has to find it there by itself, because the grid's picture cell is left
  // empty.
  WriteFileAtomic(prefs_.Dirs.PictureDir() + "Alpha.PC5/M1 (D1) - Master_General.jpg", "jpeg");
  TRVProductDataGrid grid;
  grid.AddPictureColumn("MainPicture");
  grid.AddKeyRow("M1", "D1", true);
  Answer(REQUEST_RETRIEVEPRODUCTS, RESULT_OK, Bytes([&](TStream& s) { grid.SaveToStream(s); }));
  port_.RetrieveMultipleProducts(true, "Master_General", grid, false);
  TMemoryStream body(Sent().at(0).Body);
  body.ReadU8();
  TRVProductDataGrid sent;
  sent.LoadFromStream(body);
  TRVPictureInfo info;
  ASSERT_EQ(info.LoadFromString(sent.GetCell(2, 0)), RESULT_OK);
  EXPECT_EQ(info.FoundStep, 2);  // the master table's own name
  EXPECT_NE(info.RelativeName.find("M1 (D1) - Master_General.jpg"), std::string::npos);
}

TEST_F(ClientPortWorkTest, TheTwoPartListAnswerKeepsTheFirstFailure) {
  // A result other than 2000 or 2002 wins over both, and of two such results the master's is kept:
  // 3009 with 3016 gives 3009. Otherwise one 2000 is enough for 2000, and 2002 needs both parts to
  // say so.
  struct TCase {
    int Master, Sheet, Answer;
  } cases[] = {
      {2000, 2000, 2000}, {2000, 2002, 2000}, {2002, 2000, 2000}, {2002, 2002, 2002},
      {3016, 2000, 3016}, {3016, 2002, 3016}, {2000, 3016, 3016}, {3009, 3016, 3009},
  };
  for (const TCase& c : cases) {
    std::string reply;
    // Each part is a 32-bit result, followed by a list only when that result is RESULT_OK. The
    // reader must use the result to decide whether a list follows, or it would take the next
    // part's result for list data.
    for (int part : {c.Master, c.Sheet}) {
      reply += Bytes([&](TStream& s) { s.WriteI32(part); });
      if (part == RESULT_OK) reply += ProductListBytes({{"A", true}}, 45000);
    }
    Answer(REQUEST_RETRIEVE_PRODUCTLISTS, RESULT_OK, reply);
    TRVProductList master, sheet;
    EXPECT_EQ(port_.RetrieveProductLists(&master, &sheet), c.Answer) << c.Master << "/" << c.Sheet;
    EXPECT_EQ(master.Count(), c.Master == 2000 ? 1 : 0);
    // With 3016 for the master and 2000 for the sheet, the call reports 3016 yet the sheet list is
    // still filled: a failed first part does not stop the second from being read.
    EXPECT_EQ(sheet.Count(), c.Sheet == 2000 ? 1 : 0);
  }
}

TEST_F(ClientPortWorkTest, SheetFilesNamedOutsideTheirFolderAreRefusedAndNothingIsWritten) {
  // One file in the reply: packed name, 32-bit byte count, then the bytes. A reply is simply
  // several of these in a row.
  auto chunk = [](const std::string& name, const std::string& bytes) {
    return Bytes([&](TStream& s) {
      Norv_WritePackedStr(name, s);
      s.WriteI32(static_cast<std::int32_t>(bytes.size()));
      s.WriteBytes(bytes);
    });
  };
  const std::string forms = prefs_.Dirs.GetFormsDir();
  Answer(REQUEST_RETRIEVEFORM, RESULT_OK, chunk("Quote.rvx", "sheet") + chunk("Quote.suf", "supplement"));
  port_.RetrieveForm("Quote");
  EXPECT_EQ(ReadWholeFile(forms + "Quote.rvx"), "sheet");
  EXPECT_EQ(ReadWholeFile(forms + "Quote.suf"), "supplement");

  // Covers a step upwards, a bare "..", a subfolder with either kind of slash, an absolute path
  // and a drive prefix. A sheet file's name has to be a plain name within the forms folder.
  for (const std::string bad : {"../Escaped.rvx", "..", "sub/Deep.rvx", "sub\\Deep.rvx", "/tmp/Abs.rvx", "C:x.rvx"}) {
    // The acceptable file comes first on purpose. The old content checked below survives only if
    // every name is checked before the first file is written.
    Answer(REQUEST_RETRIEVEFORM, RESULT_OK, chunk("Quote.rvx", "new sheet") + chunk(bad, "evil"));
    try {
      port_.RetrieveForm("Quote");
      ADD_FAILURE() << bad << " was taken";
    } catch (const ERVServerError& e) {
      EXPECT_EQ(e.ResultCode, ERROR_INVALIDFILENAME) << bad;
    }
    EXPECT_EQ(ReadWholeFile(forms + "Quote.rvx"), "sheet") << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(prefs_.Dirs.SystemDir() + "Escaped.rvx"));
  EXPECT_FALSE(std::filesystem::exists(forms + "sub"));
}

TEST_F(ClientPortWorkTest, RepliesCutShortRaiseAndLeaveTheCachesAsTheyWere) {
  TRVProductList products;
  products.Add("KEEP", "", "kept");
  TRVAddressList companies, contacts;
  companies.AddNew(TRVAddressKind{})->ID = TGUID{9, 9, 9, {9}};
  const std::string list = ProductListBytes({{"NEW", true}}, 45000);
  TRVAddressList addresses;
  addresses.AddNew(TRVAddressKind{})->ID = TGUID{1, 1, 1, {1}};
  const std::string addressBytes = Bytes([&](TStream& s) { addresses.SaveToStream(s); });
  std::vector<std::string> names = {"kept"};

  // Each reply claims success but ends too early. In "second list part" and "contacts" the first
  // list is complete, so the caches stay unchanged only if the port reads the whole reply before
  // merging any of it.
  struct TCase {
    const char* Name;
    std::uint16_t Code;
    std::string Reply;
    std::function<void()> Call;
  } cases[] = {
      {"product list", REQUEST_RETRIEVE_PRODUCTLIST, list.substr(0, list.size() - 3),
       [&] { port_.RetrieveProductList(true, products); }},
      {"second list part", REQUEST_RETRIEVE_PRODUCTLISTS,
       Bytes([](TStream& s) { s.WriteI32(2000); }) + list + Bytes([](TStream& s) { s.WriteI32(2000); }) +
           list.substr(0, 30),
       [&] { port_.RetrieveProductLists(&products, &products); }},
      {"contacts", REQUEST_RETRIEVEADDRESSLISTS, "\x01" + addressBytes + "\x01" + addressBytes.substr(0, 10),
       [&] { port_.RetrieveAddressLists(companies, contacts); }},
      {"table names", REQUEST_GETTABLENAMES, Bytes([](TStream& s) { s.WriteI32(5); }),
       [&] { port_.GetTableNames("Alpha", names); }},
      {"server time", REQUEST_GETSERVERTIME, "1234", [&] { port_.GetServerTime(); }},
  };
  // The caches are shared by the cases and not reset, so they must be intact after each one.
  for (const TCase& c : cases) {
    Answer(c.Code, RESULT_OK, c.Reply);
    try {
      c.Call();
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const ERVServerError& e) {
      EXPECT_EQ(e.ResultCode, ERROR_GENERICERROR) << c.Name;
      EXPECT_FALSE(e.ErrorText.empty()) << c.Name;
    }
    EXPECT_EQ(Models(products), std::vector<std::string>{"KEEP:kept"}) << c.Name;
    EXPECT_EQ(companies.Count(), 1) << c.Name;
    // The count alone would not notice the entry being replaced by the one in the reply.
    EXPECT_EQ(companies.GetItem(0)->ID, (TGUID{9, 9, 9, {9}})) << c.Name;
    EXPECT_EQ(contacts.Count(), 0) << c.Name;
    EXPECT_EQ(names, std::vector<std::string>{"kept"}) << c.Name;
  }
}

TEST_F(ClientPortWorkTest, FilesFromRepliesReplaceTheOldCopyOnlyWhenTheyCame) {
  const std::string prefs = prefs_.Dirs.GetPreferencesDir() + "ann_Options.ini";
  WriteFileAtomic(prefs, "[INCREMENTING_VERSION]\r\nVERSION_NUMBER=3\r\n");
  // Both results mean that no usable file came, so the body must not be written even though it has
  // bytes.
  for (int result : {RESULT_USERPREFS_OLDFILE, RESULT_USERPREFS_INVALIDFILE}) {
    Answer(REQUEST_RETRIEVEUSERPREFS, result, "ignored");
    port_.RetrieveUserPrefs("ann_Options.ini");
    EXPECT_NE(ReadWholeFile(prefs), "ignored");
  }
  Answer(REQUEST_RETRIEVEUSERPREFS, RESULT_OK, "[INCREMENTING_VERSION]\r\nVERSION_NUMBER=4\r\n");
  port_.RetrieveUserPrefs("ann_Options.ini");
  EXPECT_EQ(ReadWholeFile(prefs), "[INCREMENTING_VERSION]\r\nVERSION_NUMBER=4\r\n");
  EXPECT_THROW(port_.RetrieveUserPrefs("../../Admin/RVUsers.bin"), ERVServerError);

  const std::string backup = root_ + "/backup.rvz";
  WriteFileAtomic(backup, "old backup");
  Answer(REQUEST_BACKUP_DATABASE, RESULT_OK, "new archive");
  port_.BackupDatabase("Alpha", 1, "pw", 0, backup);
  EXPECT_EQ(ReadWholeFile(backup), "new archive");
  // A failed backup must leave the earlier archive alone, so the target may be replaced only after
  // a good reply.
  Answer(REQUEST_BACKUP_DATABASE, ERROR_CANNOT_FIND_DATABASE);
  EXPECT_THROW(port_.BackupDatabase("Alpha", 1, "pw", 0, backup), ERVServerError);
  EXPECT_EQ(ReadWholeFile(backup), "new archive");
}

TEST_F(ClientPortWorkTest, ADownloadedDatabaseLandsInItsDataAndPictureFolders) {
  // Success with an empty body gives nothing to unpack, and no database folder may be left behind.
  Answer(REQUEST_BACKUP_DATABASE, RESULT_OK);
  port_.DownloadDatabase("Alpha", true);
  EXPECT_FALSE(std::filesystem::exists(prefs_.Dirs.DatabaseDir() + "Alpha.RV5"));

  const std::string source = root_ + "/source";
  std::filesystem::create_directories(source);
  WriteFileAtomic(source + "/data.db", "rows");
  WriteFileAtomic(source + "/M1.jpg", "jpeg");
  TRVCompression archive;
  archive.OpenFile("", kArchiveWrite);
  archive.CompressFile(source + "/data.db", source, "", kMethodRLEZlib);
  archive.CompressFile(source + "/M1.jpg", source, "", kMethodRLEZlib);
  TMemoryStream bytes;
  // The bytes have to be taken out before the archive is closed.
  archive.SaveToStream(bytes);
  archive.CloseFile();
  Answer(REQUEST_BACKUP_DATABASE, RESULT_OK, bytes.Bytes());
  port_.DownloadDatabase("Alpha", true);
  // A single archive is split between two folders: the picture goes to the database's picture
  // folder, the other file to its data folder.
  EXPECT_EQ(ReadWholeFile(prefs_.Dirs.DatabaseDir() + "Alpha.RV5/data.db"), "rows");
  EXPECT_EQ(ReadWholeFile(prefs_.Dirs.PictureDir() + "Alpha.PC5/M1.jpg"), "jpeg");
  EXPECT_THROW(port_.DownloadDatabase("../Elsewhere", true), ERVServerError);
}

TEST_F(ClientPortWorkTest, SyncEntriesLeadingOutOfTheSystemFolderAreRefused) {
  // Each line is a path with its version in brackets before the extension. The number is not part
  // of the name: "News\fine(1).txt" is requested as "News\fine.txt".
  Answer(REQUEST_RETRIEVE_SYSTEMVERSIONLIST, RESULT_OK,
         "..\\..\\outside(1).txt\r\nNews\\..\\..\\up(1).txt\r\nNews\\fine(1).txt\r\n");
  Answer(REQUEST_RETRIEVEFILE, ERROR_INVALIDFILENAME);
  std::vector<std::string> errors;
  port_.FileSync(false, nullptr, {}, [&](int, int, bool&, const std::string& text) {
    if (text.starts_with("ERROR!!!")) errors.push_back(text);
  });
  // The two that would leave are refused before any request; the third is
  // asked for (and missing on this server).
  EXPECT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
  // The request for nosync.txt comes first and gets the same error reply, yet it adds nothing to
  // the three errors: having no such file is normal.
  std::vector<std::string> asked;
  for (const auto& sent : Sent())
    if (sent.Code == REQUEST_RETRIEVEFILE) {
      TMemoryStream body(sent.Body);
      asked.push_back(Norv_ReadPackedStr(body));
    }
  EXPECT_EQ(asked, (std::vector<std::string>{"RVSYSTEM\\Admin\\nosync.txt", "RVSYSTEM\\System\\News\\fine.txt"}));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/outside.txt"));
}

TEST_F(ClientPortWorkTest, AFailedApplicationTypeIsAnEmptyText) {
  // The literal is split because "e" is a hex digit: written as one piece, the escape would take
  // it in as well. The call returns the error instead of throwing, so it has to clear the old text
  // itself.
  Answer(REQUEST_SERVER_APPTYPE, ERROR_INVALIDREQUEST, "\x83" "err");
  std::string text = "old";
  EXPECT_EQ(port_.GetServerApplicationType(text), ERROR_INVALIDREQUEST);
  EXPECT_EQ(text, "");
}

TEST_F(ClientPortWorkTest, BriefcaseComparisonListsArriveWholeOrNotAtAll) {
  const std::string folder = prefs_.Dirs.DatabaseDir() + "Brief.RV5";
  std::filesystem::create_directories(folder);
  WriteFileAtomic(folder + "/data.db", "rows");
  std::string released;
  port_.OnReleaseBriefcase = [&](const std::string& f) { released = f; };

  TRVProductList conflicts;
  conflicts.Add("C1", "", "conflict");
  TRVAddressList companies;
  companies.AddNew(akCompany)->ID = TGUID{5, 5, 5, {5}};
  TRVCategoryList categories;
  TRVFileList files;
  files.Add({"M1.jpg", {}, "3"});
  // The order is fixed: token, two product lists, two groups of two address lists and a category
  // list, then two file lists. Nothing in the reply names the parts, so reader and writer must
  // agree on it.
  const std::string lists = Bytes([&](TStream& s) {
    Norv_WritePackedStr("005BriefF00D", s);
    conflicts.SaveToStream(s);
    TRVProductList().SaveToStream(s);
    companies.SaveToStream(s);
    TRVAddressList().SaveToStream(s);
    categories.SaveToStream(s);
    companies.SaveToStream(s);
    TRVAddressList().SaveToStream(s);
    categories.SaveToStream(s);
    files.SaveToStream(s);
    files.SaveToStream(s);
  });
  TRVProductList gotConflicts;
  TRVAddressList briefCompanies, serverCompanies;
  TRVFileList missing;
  // Only four targets are set. PicturesMissing is filled from the file lists at the end, so lists
  // without a target still have to be read past.
  TRVClientPort::TSyncLists out;
  out.Conflicts = &gotConflicts;
  out.BriefcaseCompanies = &briefCompanies;
  out.ServerCompanies = &serverCompanies;
  out.PicturesMissing = &missing;

  // The cut falls in the last file list, after the conflicts have arrived whole. They must still
  // not be handed over, so the port has to read everything before filling any target.
  Answer(REQUEST_SYNC_PREPARE, RESULT_OK, lists.substr(0, lists.size() - 5));
  // The token goes in as the briefcase folder and comes back as the server's token, which is why
  // it is set again before the second call. The trailing slash is dropped before the folder
  // reaches OnReleaseBriefcase.
  std::string token = folder + "/";
  EXPECT_THROW(port_.SyncPrepare(token, out), ERVServerError);
  EXPECT_EQ(gotConflicts.Count(), 0);
  EXPECT_EQ(missing.Count(), 0);
  EXPECT_EQ(released, folder);

  Answer(REQUEST_SYNC_PREPARE, RESULT_OK, lists);
  token = folder;
  EXPECT_EQ(port_.SyncPrepare(token, out), RESULT_OK);
  EXPECT_EQ(token, "005BriefF00D");
  EXPECT_EQ(Models(gotConflicts), std::vector<std::string>{"C1:conflict"});
  EXPECT_EQ(briefCompanies.Count(), 1);
  EXPECT_EQ(serverCompanies.Count(), 1);
  ASSERT_EQ(missing.Count(), 1);
  EXPECT_EQ(missing.GetItem(0).FileName, "M1.jpg");
}

TEST_F(ClientPortWorkTest, BriefcaseViewCellsMarkedLocalNameTheBriefcasePicture) {
  std::filesystem::create_directories(prefs_.Dirs.PictureDir() + "Brief.PC5");
  WriteFileAtomic(prefs_.Dirs.PictureDir() + "Brief.PC5/M1 (D1) - Master_General.jpg", "jpeg");
  TRVProductDataGrid grid;
  grid.AddPictureColumn("MainPicture");
  grid.AddKeyRow("M1", "D1", true);
  // The trailing "L" marks a picture held locally; the port replaces such a cell with packed
  // picture information naming the file in the briefcase's own folder.
  grid.SetCell(2, 0, "xL");
  const std::string briefcase = Bytes([&](TStream& s) { grid.SaveToStream(s); });
  grid.SetCell(2, 0, "server cellL");
  const std::string server = Bytes([&](TStream& s) { grid.SaveToStream(s); });
  // The briefcase's grid comes first, the server's second. Both cells end in "L", so the server
  // cell staying as it was shows that only the briefcase grid is rewritten.
  Answer(REQUEST_SYNC_VIEWITEM, RESULT_OK, briefcase + server);
  TRVProductDataGrid gotBriefcase, gotServer;
  port_.SyncViewItem("Master_General", "005BriefF00D", TRVProduct("M1", "D1", ""), gotBriefcase, gotServer,
                     {"MainPicture"});
  TRVPictureInfo info;
  ASSERT_EQ(info.LoadFromString(gotBriefcase.GetCell(2, 0)), RESULT_OK);
  EXPECT_NE(info.RelativeName.find("Brief.PC5"), std::string::npos) << info.RelativeName;
  EXPECT_EQ(gotServer.GetCell(2, 0), "server cellL");
  // This token does not have the form that yields a briefcase name, so the call raises an error.
  EXPECT_THROW(port_.SyncViewItem("T", "9x", TRVProduct("M1", "D1", ""), gotBriefcase, gotServer, {}),
               ERVServerError);
}

TEST_F(ClientPortWorkTest, PasswordsNeverReachTheTrace) {
  std::string traced;
  port_.Tracing = true;
  port_.OnTrace = [&](const std::string& text) { traced += text + "\n"; };
  const std::string secret = "Sekr3t-Pa55";
  port_.AddNewUser("kim", secret, false, false, "", "", "", "");
  port_.BackupDatabase("Alpha", 0, secret, 0, "");
  port_.RestoreDatabase(false, "Alpha", secret, "a.rvz");
  TMemoryStream source("x");
  port_.RestoreDatabaseFromStream("Alpha", secret, source);
  // Without this the search below would also pass if nothing had been traced at all.
  EXPECT_FALSE(traced.empty());
  EXPECT_EQ(traced.find(secret), std::string::npos) << traced;
}

}  // namespace
}  // namespace rv
