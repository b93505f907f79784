// The request bodies of every client-port operation, decoded by an
// independent reader (request_bodies.py, Python's struct) from the bytes
// that reached the engine.
#include <gtest/gtest.h>

#include <functional>

#include "ClientPortFixture.h"
#include "core/base/FileTime.h"
#include "core/base/Guid.h"
#include "core/base/PackedStrings.h"
#include "core/base/RecordLists.h"
#include "core/data/Addresses.h"
#include "core/data/Categories.h"
#include "core/data/DataGrid.h"
#include "core/data/FileList.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXmlImport.h"
#include "core/data/Products.h"
#include "core/data/SheetList.h"
#include "core/xml/XmlDom.h"
#include "engine/users/UserDefs.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

// Drives the port through a table of operations and has the bytes each one sent checked by a
// separate reader. The test first lays out the local files that calls may need, then builds the
// table with a scripted reply and a call per entry. A loop sets the answer, runs the call, demands
// exactly one request and adds its body to a dump. The script reads the dump once at the end, so
// body errors surface there, while wrong return values surface in the calls themselves.
class ClientPortRequestsTest : public test::ScriptedPortFixture {
protected:
  // One key row, M1 with D1, under a text column and a picture column. Calls use it as
  // *ProductGrid(): the temporary lives until the end of the full expression, so the port may
  // still load a reply into it.
  static std::unique_ptr<TRVProductDataGrid> ProductGrid() {
    auto grid = std::make_unique<TRVProductDataGrid>();
    grid->AddColumn("Master_General", "ProductName", dtString);
    grid->AddPictureColumn("MainPicture");
    grid->AddKeyRow("M1", "D1", true);
    return grid;
  }
  // Saves the same grid to bytes, so a scripted reply has the stream format that the grid class
  // itself writes.
  static std::string GridReply() {
    TMemoryStream reply;
    ProductGrid()->SaveToStream(reply);
    return reply.Bytes();
  }
  // Names the same product as ProductGrid, M1 with D1, and its picture column.
  static TRVPictureInfo Picture() {
    TRVPictureInfo info;
    info.TableName = "Master_General";
    info.ModelNumber = "M1";
    info.DashCode = "D1";
    info.FieldName = "MainPicture";
    return info;
  }
  // One pair with a dash code and one without, so the body also shows how an empty dash code is
  // written.
  static void ModelDash(TRVModelDashList& list) {
    list.Add("M1", "D1");
    list.Add("M2", "");
  }
};

TEST_F(ClientPortRequestsTest, EveryOperationSendsTheBodyOfItsRequestTable) {
  // Saved once and reused as the reply wherever a call expects a grid; two grids are answered as
  // grid + grid, back to back.
  const std::string grid = GridReply();
  // Serves the RetrieveFile cases that have a local copy, and is the file SendFile sends. Its text
  // is easy to find in a dump.
  const std::string local = root_ + "/local.txt";
  WriteFileAtomic(local, "DATA");
  // This version differs from the one the OpenQuoteSheet case passes, so the two cannot be
  // mistaken for each other in a body.
  WriteSheet(prefs_.Dirs.GetFormsDir() + "Quote A.rvx", 0x0003000100000000ull);
  // The name starts with the user set in SetUp, ann, and is the one the RetrieveUserPrefs case
  // asks for.
  WriteFileAtomic(prefs_.Dirs.GetPreferencesDir() + "ann_Options.ini", "[INCREMENTING_VERSION]\r\nVERSION_NUMBER=7\r\n");
  WriteFileAtomic(root_ + "/archive.rvz", "ARCHIVE");
  // The folder that the SyncPrepare case hands over, with one data file in it and one picture in
  // the matching Brief.PC5 folder below.
  const std::string brief = root_ + "/Databases/Brief.RV5";
  std::filesystem::create_directories(brief);
  WriteFileAtomic(brief + "/data.db", "briefcase");
  const std::string pictures = prefs_.Dirs.PictureDir();
  std::filesystem::create_directories(pictures + "Brief.PC5");
  WriteFileAtomic(pictures + "Brief.PC5/M1 (D1) - Master_General.jpg", std::string(100, 'j'));
  std::filesystem::create_directories(pictures + "Alpha.PC5");
  // Two pictures of M1, one of them with a field name in braces, one loose file and one of M2. The
  // SyncExecute case chooses M1 and extra.jpg but not M2.
  for (const char* name : {"M1 (D1) - Master_General.jpg", "M1 (D1) - Master_General {Alt}.jpg", "extra.jpg",
                           "M2 () - Master_General.jpg"})
    WriteFileAtomic(pictures + "Alpha.PC5/" + name, "jpeg");
  // Scripted as the reply to SyncPrepare and passed directly to SyncExecute and SyncViewItem, so
  // those cases do not depend on SyncPrepare having run.
  const std::string token = "005AlphaF00D";

  // These receive results from several calls. The lambdas hold them by reference, so they must
  // outlive the loop that runs the table.
  std::vector<std::string> list;
  std::string text;
  TRVProductList products;
  TRVModelDashList pairs;
  ModelDash(pairs);
  using TCall = std::function<void()>;
  // Name labels the dump line and failure messages, Code picks the handler to script, Result and
  // Reply are what it answers, and Call runs the operation. Calls may hold checks of their own.
  struct TCase {
    const char* Name;
    std::uint16_t Code;
    int Result;
    std::string Reply;
    TCall Call;
  };
  TMemoryStream packed;
  // Reuses one stream for many replies: it is cleared before each write, and the bytes are copied
  // into the entry's Reply before the next entry is built.
  auto packedReply = [&packed](const std::function<void(TStream&)>& write) {
    packed.Clear();
    write(packed);
    return packed.Bytes();
  };
  // Replies are built here, in the order of the entries, while the calls run later in the loop.
  // Several entries share a code, such as 1059 for the restore variants, so the name is what tells
  // them apart.
  const std::vector<TCase> cases = {
      {"GetVersion", 1002, 2000, packedReply([](TStream& s) { Norv_WritePackedStr("RVEngine", s); }),
       [&] { port_.GetVersion(text); }},
      {"GetServerApplicationType", 1127, 2000, packedReply([](TStream& s) { Norv_WritePackedStr("Server", s); }),
       [&] { port_.GetServerApplicationType(text); }},
      {"CheckMasterSync", 1023, 2000, "", [&] { port_.CheckMasterSync(); }},
      {"GetAvailableDatabases", 1024, 2000, packedReply([](TStream& s) { Norv_WritePackedStrings({"Alpha"}, s); }),
       [&] { port_.GetAvailableDatabases(list); }},
      {"ChangeDatabase", 1017, 2000, "", [&] { port_.ChangeDatabase("Alpha"); }},
      {"OpenQuoteSheet", 1013, 2000, "", [&] { port_.OpenQuoteSheet("Quote A", 0x0001000200000000); }},
      {"SetSheet", 1013, 2000, "", [&] { port_.SetSheet("Quote B", 5); }},
      {"RetrieveUserInfo", 1010, 2002, "", [&] {
         TRVUserDef def;
         port_.RetrieveUserInfo(def);
       }},
      {"RetrieveUserDefList", 1115, 2002, "", [&] {
         TRVUserDefList defs;
         port_.RetrieveUserDefList(defs);
       }},
      {"AddNewUser", 1046, 2000, "",
       [&] { port_.AddNewUser("kim", "pw9", true, false, "Kim Lee", "Acme", "555-0100", "kim@example.com"); }},
      {"UpdateUser", 1067, 2000, "", [&] {
         // The name is given twice, as the user to change and inside the definition; the other
         // fields keep their defaults.
         TRVUserDef def;
         def.Name = "kim";
         port_.UpdateUser("kim", def);
       }},
      {"RetrieveForm", 1042, 2008, "", [&] { port_.RetrieveForm("Quote A"); }},
      {"RetrieveUserPrefs", 1043, 2017, "", [&] { port_.RetrieveUserPrefs("ann_Options.ini"); }},
      {"GetQuoteList", 1068, 2000, packedReply([](TStream& s) { TRVQuoteInfoList().SaveToStream(s); }),
       [&] {
         TRVQuoteInfoList sheets;
         port_.GetQuoteList(sheets);
       }},
      {"GetTemplates", 1061, 2000, "A\r\nB\r\n", [&] { port_.GetTemplates(list); }},
      {"CreateCustomSheet", 1060, 2000, packedReply([](TStream& s) { Norv_WritePackedStr("Custom1", s); }),
       [&] { port_.CreateCustomSheet("Tmpl", "Shop", "Spring", "Desc", text); }},
      {"RenameCustomSheet", 1104, 2000, "", [&] { port_.RenameCustomSheet("Spring", "Shop", "Summer", "Desc2"); }},
      {"DeleteSheets", 1103, 2000, "", [&] {
         // The second name carries blanks at both ends, so the body shows what becomes of them.
         // The other list is null.
         const std::vector<std::string> obsolete = {"a", "  b "};
         port_.DeleteSheets(&obsolete, nullptr);
       }},
      {"GetCommonDefaults", 1106, 2000, packedReply([](TStream& s) { Norv_WritePackedStrings({"K=V"}, s); }),
       [&] { port_.GetCommonDefaults("First", "Second", list); }},
      {"SetCommonDefault", 1107, 2000, "", [&] { port_.SetCommonDefault("First", "Second", "Key", "Value"); }},
      {"UseCommonDefaults", 1105, 2000, "\x01", [&] { port_.UseCommonDefaults(); }},
      {"RunQuery", 1097, 2000, grid, [&] {
         TRVDataGrid result;
         port_.RunQuery("Alpha", "select 1", result);
       }},
      {"CreateDatabase", 1007, 2000, "", [&] { port_.CreateDatabase("New"); }},
      {"DeleteDatabase", 1008, 2000, "", [&] { port_.DeleteDatabase("Old"); }},
      {"OptimizeDatabase", 1009, 2000, "", [&] { port_.OptimizeDatabase("Alpha"); }},
      {"RepairDatabase", 1057, 2000, "", [&] { port_.RepairDatabase("Alpha"); }},
      {"DuplicateDatabase", 1053, 2000, "", [&] { port_.DuplicateDatabase("Alpha", "Copy"); }},
      {"RenameDatabase", 1055, 2000, "", [&] { port_.RenameDatabase("Copy", "Gamma"); }},
      {"DeleteQuotes", 1054, 2000, "", [&] { port_.DeleteQuotes("Alpha", 5); }},
      {"DownloadDatabase pictures", 1058, 2000, "", [&] { port_.DownloadDatabase("Alpha", true); }},
      {"DownloadDatabase", 1058, 2000, "", [&] { port_.DownloadDatabase("Alpha", false); }},
      {"RestoreDatabase", 1059, 2000, "",
       [&] { port_.RestoreDatabase(false, "Alpha", "pw9", "RVSYSTEM\\Admin\\Backups\\a.rvz"); }},
      {"RestoreDatabase local", 1059, 2000, "",
       [&] { port_.RestoreDatabase(true, "Alpha", "pw9", root_ + "/archive.rvz"); }},
      {"RestoreDatabaseFromStream", 1059, 2000, "", [&] {
         // The archive comes from a stream in memory and not from a file, but the request code is
         // the same as for the other restores.
         TMemoryStream source("STREAMED");
         port_.RestoreDatabaseFromStream("Alpha", "pw9", source);
       }},
      {"ExportMaster list", 1056, 2000, "", [&] { port_.ExportMaster("Alpha", "out.xml", 0, 2, &pairs, "DB"); }},
      {"ExportMaster", 1056, 2000, "", [&] { port_.ExportMaster("Alpha", "out.xml", 0, 2, nullptr, "DB"); }},
      {"MergeDatabases", 1062, 2000, "", [&] { port_.MergeDatabases({"A", "B"}, "C", 1, true); }},
      {"GetDatabaseSizes", 1066, 2000, packedReply([](TStream& s) {
         TRVDatabaseSizeList sizes;
         sizes.Add("Alpha", 10, 20);
         sizes.SaveToStream(s);
       }),
       [&] {
         // Starts with 5 and 6, other values than the scripted 10 and 20, so the check below
         // proves that the reply replaced them.
         TRVDatabaseSizeList sizes;
         sizes.Add("Alpha", 5, 6);
         port_.GetDatabaseSizes(sizes, true);
         EXPECT_EQ(sizes.GetItem(0).DataSize, 10);
       }},
      {"BackupDatabase", 1058, 2000, "", [&] { port_.BackupDatabase("Alpha", 0, "pw9", 1, ""); }},
      {"GetServerTime", 1015, 2000, packedReply([](TStream& s) { s.WriteDouble(45000.0); }),
       [&] { port_.GetServerTime(); }},
      {"GetServerVar", 1123, 2000, packedReply([](TStream& s) { Norv_WriteWordStr("v", s); }),
       [&] { port_.GetServerVar("Name", text); }},
      {"GetExtraClientVar", 1125, 2020, "", [&] { EXPECT_FALSE(port_.GetExtraClientVar("Sec", "Key", text, 2)); }},
      {"GetExtraClientVarBool", 1125, 2020, "", [&] { EXPECT_TRUE(port_.GetExtraClientVarBool("Sec", "Flag", true)); }},
      {"RetrieveFileList", 1018, 2000, packedReply([](TStream& s) { s.WriteI32(0); }), [&] {
         TRVFileList files;
         port_.RetrieveFileList("RVSYSTEM\\System\\Forms\\*.rvx", true, files);
       }},
      {"RetrieveFile", 1011, 2003, std::string(8, '\0'),
       [&] { port_.RetrieveFile(root_ + "/missing.txt", "RVSYSTEM\\System\\a.txt", true); }},
      {"RetrieveFile local time", 1011, 2003, std::string(8, '\0'),
       [&] { port_.RetrieveFile(local, "RVSYSTEM\\System\\a.txt", true); }},
      {"RetrieveFile no local time", 1011, 2003, std::string(8, '\0'),
       [&] { port_.RetrieveFile(local, "RVSYSTEM\\System\\a.txt", false); }},
      {"SendFile", 1012, 2000, "", [&] { port_.SendFile(local, "RVSYSTEM\\System\\a.txt"); }},
      {"RetrieveSystemVersionList", 1047, 2000, "a(1).rvx\r\n", [&] { port_.RetrieveSystemVersionList(list); }},
      {"UpdateHistory", 1122, 2000, "", [&] { port_.UpdateHistory({"one", "two"}); }},
      {"GetTableNames", 1102, 2000, packedReply([](TStream& s) { Norv_WritePackedStrings({"T"}, s); }),
       [&] { port_.GetTableNames("Alpha", list); }},
      {"RetrieveProductList", 1014, 2002, "", [&] {
         products.SetTimeStamp(45000.5);
         port_.RetrieveProductList(true, products);
       }},
      {"RetrieveProductLists", 1075, 2000, packedReply([](TStream& s) { s.WriteI32(2002); }), [&] {
         // Only the second list is passed. The request itself answers 2000, and the 2002 the
         // caller must get comes out of the reply body.
         TRVProductList sheet;
         sheet.SetTimeStamp(45001.25);
         EXPECT_EQ(port_.RetrieveProductLists(nullptr, &sheet), 2002);
       }},
      {"RetrieveMultipleProducts", 1020, 2000, grid, [&] {
         // A switch on the shared port, not an argument, so it has to be turned on again after the
         // call or it would carry over into the next cases.
         port_.ShowPictures = false;
         port_.RetrieveMultipleProducts(false, "Master_General", *ProductGrid(), true);
         port_.ShowPictures = true;
       }},
      {"RetrieveMultipleProducts pictures", 1020, 2000, grid,
       [&] { port_.RetrieveMultipleProducts(true, "Master_General", *ProductGrid(), false); }},
      {"RetrieveRetailProducts", 1076, 2000, grid + grid,
       [&] { port_.RetrieveRetailProducts("Retail_A", *ProductGrid(), *ProductGrid(), false); }},
      {"SetProducts", 1029, 2000, packedReply([](TStream& s) { Norv_WritePackedStr("45000.5", s); }),
       [&] { port_.SetProducts(true, *ProductGrid(), 1, 2); }},
      {"DeleteProducts", 1016, 2000, "", [&] { port_.DeleteProducts(false, *ProductGrid()); }},
      {"DeleteProductByKey", 1016, 2000, "", [&] { port_.DeleteProductByKey(true, "M1", "D1"); }},
      {"GetStandardFields", 1098, 2000, grid, [&] {
         TRVDataGrid fields;
         port_.GetStandardFields(pairs, fields);
       }},
      {"SetPicture", 1035, 2000, "", [&] { port_.SetPicture(Picture(), "JPEGDATA"); }},
      {"DeletePicture", 1036, 2000, "", [&] { port_.DeletePicture(Picture()); }},
      {"EnumMasterPictures", 1117, 2000, packedReply([](TStream& s) { Norv_WritePackedStrings({"a.jpg"}, s); }),
       [&] { port_.EnumMasterPictures("M1", "D1", list); }},
      {"SelectAltPicture", 1118, 2000, "", [&] { port_.SelectAltPicture("M1", "D1", "AltPicture", 3); }},
      {"RetrieveAddressLists", 1044, 2000, std::string(2, '\0'), [&] {
         // The two stamps differ, so the lists can be told apart.
         TRVAddressList companies, contacts;
         companies.SetTimeStamp(1.5);
         contacts.SetTimeStamp(2.5);
         port_.RetrieveAddressLists(companies, contacts);
       }},
      {"SetAddresses", 1031, 2000, grid, [&] { port_.SetAddresses(*ProductGrid()); }},
      {"DeleteAddress", 1037, 2000, "", [&] {
         // Sixteen bytes, the size of a GUID, and each one different, so a changed byte order
         // would be visible in the body.
         TMemoryStream raw("0123456789abcdef");
         port_.DeleteAddress(2, ReadGUID(raw));
       }},
      {"RetrieveCategories", 1049, 2002, "", [&] {
         TRVCategoryList categories;
         categories.SetTimeStamp(3.5);
         port_.RetrieveCategories(categories);
       }},
      {"UpdateCategories", 1050, 2000, grid, [&] { port_.UpdateCategories(*ProductGrid()); }},
      {"RetrieveRates", 1022, 2000, grid, [&] { port_.RetrieveRates(*ProductGrid()); }},
      {"SetRates", 1030, 2000, "", [&] { port_.SetRates(*ProductGrid()); }},
      {"ImportAddresses", 1077, 2000, "", [&] {
         // A document with nothing but its root element is enough here, since the scripted engine
         // does not read the import.
         TNorvXMLDom dom;
         dom.AddElement("Addresses", nullptr, "");
         const std::vector<std::string> categories = {"Cat A", "Cat B"};
         port_.ImportAddresses("Alpha", dom, &categories, nullptr, nullptr);
       }},
      {"ImportData", 1078, 2000, "", [&] { port_.ImportData("Alpha", true, *ProductGrid()); }},
      {"SyncPrepare", 1063, 2016, packedReply([&](TStream& s) { Norv_WritePackedStr(token, s); }), [&] {
         // Passed by reference: it goes in as a path with a trailing slash and must come back as
         // the token, even though the scripted result is 2016 and not 2000.
         std::string folder = brief + "/";
         port_.SyncPrepare(folder, {});
         EXPECT_EQ(folder, token);
       }},
      {"SyncExecute", 1064, 2000, "", [&] {
         TRVProductList chosen;
         chosen.Add("M1", "D1", "One");
         // The same text as the FileName of the quote info below, whose main table is
         // Master_General.
         chosen.GetItem(0)->Category = "RVMaster";
         TRVFileList files;
         // The folder part is a Windows path that the test never creates; only the base name
         // matches a file in Alpha.PC5.
         files.Add({"C:\\elsewhere\\extra.jpg", {}, "1"});
         TRVQuoteInfoList sheets;
         TRVQuoteInfo master;
         master.FileName = "RVMaster";
         master.MainTable = "Master_General";
         sheets.AddCopy(master);
         port_.SyncExecute(token, chosen, files, sheets);
       }},
      {"SyncViewItem", 1065, 2000, grid + grid, [&] {
         // Two separate grids, because the reply holds two in a row, one for each side.
         auto briefcase = ProductGrid(), server = ProductGrid();
         port_.SyncViewItem("Master_General", token, TRVProduct("M1", "D1", "One"), *briefcase, *server,
                            {"MainPicture"});
       }},
  };

  // Collects one line per case, so the script is started once for the whole table.
  std::string dump;
  for (const TCase& c : cases) {
    // Set anew for each case, so an answer left by an earlier entry with the same code cannot leak
    // into this one.
    Answer(c.Code, c.Result, c.Reply);
    // Without this the count below would include the requests of earlier cases.
    ClearSent();
    ASSERT_NO_THROW(c.Call()) << c.Name;
    const auto sent = Sent();
    // Exactly one: none would mean that the port answered by itself, two that it made an extra
    // trip. A failure ends the test before the dump is checked.
    ASSERT_EQ(sent.size(), 1u) << c.Name;
    // Writes the code of the handler that was really reached, not the one in the table, so a
    // request sent under another code shows up in the dump.
    dump += DumpLine(c.Name, sent[0]);
  }
  ExpectBodiesRead(dump, "request_bodies.py");
}

}  // namespace
}  // namespace rv
