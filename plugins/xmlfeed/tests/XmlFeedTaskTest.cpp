// The XML Import task plug-in, loaded as the server loads it, importing
// through a loopback server with the real engine behind it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/data/DataGrid.h"
#include "core/data/ProductDataGrid.h"
#include "core/settings/Prefs.h"
#include "core/settings/TaskParams.h"
#include "engine/clientport/tests/EngineServer.h"
#include "engine/core/OpenForms.h"
#include "engine/tasklib/TaskLibrary.h"
#include "plugins/frame/tests/TestTaskHost.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVPage.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Builds a whole feed file with the products from to from + count - 1, where the price equals the
// number: Products(0, 2, "Alpha", "C") holds C0 at price 0 and C1 at price 1. An empty dbName
// leaves the DBName attribute out, and a count of 0 gives a valid file without products, which a
// test can fill itself.
std::string Products(int from, int count, const std::string& dbName = {}, const std::string& prefix = "P") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RVDatabase";
  if (!dbName.empty()) xml += " DBName=\"" + dbName + "\"";
  xml += ">\n<Addresses><Address CompanyType=\"1\" CompanyName=\"Acme\" CompanyID=\"a\"/></Addresses>\n";
  for (int i = from; i < from + count; ++i)
    xml += "<Product ModelNumber=\"" + prefix + std::to_string(i) + "\"><GeneralInfo><Price>" + std::to_string(i) +
           "</Price></GeneralInfo></Product>\n";
  return xml + "</RVDatabase>\n";
}

class XmlFeedTask : public ::testing::Test {
protected:
  // The engine's own sheet reader and a master sheet with a price, placed
  // before the engine starts.
  static void PlaceMasterSheet(const std::string& serverSystem) {
    InstallSheetContentLoader({});
    TRVForm sheet;
    sheet.QuoteInfo().Name = "RVMaster";
    sheet.QuoteInfo().MainTable = "Master_General";
    auto edit = std::make_unique<TRvcFloatEdit>();
    edit->Name = "edPrice";
    edit->RVLink().SetDataName("Price");
    edit->RVLink().SetDataTable("Master_General");
    sheet.AddPage("Page").AddControl(std::move(edit));
    sheet.SaveToFile(serverSystem + "Forms/RVMaster.rvx", false, true);
  }

  // The drop folder must exist before a test calls Drop: an ofstream creates no folders, and its
  // failure to open would go unnoticed here.
  void SetUp() override {
    admin_ = server_.LoggedOnPort("boss", "pw2");
    fs::create_directories(Feed());
  }

  std::string Feed() const { return root_ / "Admin/XmlFeed/"; }
  void Drop(const std::string& name, const std::string& text) { std::ofstream(Feed() + name, std::ios::binary) << text; }

  // Needs SetUp to have run, since the port comes from the logged-on admin_. Options such as
  // ZipBackup are left out, so a run takes the plug-in's own defaults unless the test adds them.
  TTaskParamList Params(const std::string& password = "pw2") const {
    TTaskParamList p;
    p.Name = "XML Import";
    p.AddParam("HostName", "127.0.0.1", tptString, false);
    p.AddParam("Port", std::to_string(admin_->Port), tptInteger, false);
    p.AddParam("UserName", "boss", tptString, false);
    p.AddParam("Password", password, tptString, false);
    return p;
  }
  // The root folder set here is the one under which Feed() builds its path, so the plug-in and the
  // tests look at the same drop folder.
  std::string Prefs() const {
    TRVPrefs prefs;
    prefs.UseRegistry = false;
    prefs.Dirs.SetRootDir(root_.path());
    return prefs.GetXMLText();
  }
  std::int32_t Run(const TTaskParamList& params) { return host_.Run(plugin_, params.GetXML(false, false), Prefs()); }

  // Joins the cells with commas, row after row, so three rows of one column read "B0,C0,C1". No
  // rows give an empty text.
  std::string Query(const std::string& database, const std::string& sql) {
    TRVDataGrid grid;
    admin_->RunQuery(database, sql, grid);
    std::string text;
    for (int r = 0; r < grid.RowCount(); ++r)
      for (int c = 0; c < grid.ColumnCount(); ++c) text += (text.empty() ? "" : ",") + grid.GetCell(c, r);
    return text;
  }
  // The error code keeps a folder that does not exist from throwing: it lists as empty, so an
  // empty "Imported" also covers the case that it was never created. The names are sorted because
  // a directory iterator promises no order.
  std::vector<std::string> Files(const std::string& folder) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Feed() + folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The files the run imported, by the log's "Importing" lines.
  std::vector<std::string> ImportedInOrder() const {
    std::vector<std::string> names;
    for (const auto& r : host_.Reports)
      if (r.Msg.rfind("Importing ", 0) == 0) names.push_back(fs::path(r.Msg.substr(10)).filename().string());
    return names;
  }

  // The order of these members matters, as they are destroyed in reverse: the port goes before the
  // server it is connected to, and the task library before the temporary folder its runs work in.
  test::TEngineServer server_{&PlaceMasterSheet};
  std::unique_ptr<TRVClientPort> admin_;
  test::TempFolder root_{"rv_feedroot_"};
  TTaskLibrary plugin_{RV_PLUGIN_FILE};
  test::TTestTaskHost host_;
};

TEST_F(XmlFeedTask, NameAndDescription) {
  ASSERT_TRUE(plugin_.Loaded());
  EXPECT_EQ(plugin_.GetTaskName(), "XML Import");
  TTaskParamList desc;
  desc.LoadFromXML(plugin_.GetParameterDescriptions());
  for (const char* name : {"KeepData", "SkipLockedItems", "MaxRowsPerChunk", "ZipBackup"}) EXPECT_TRUE(desc.Find(name)) << name;
  // The description carries the default as its value: 500 rows when a run does not name a chunk
  // size.
  EXPECT_EQ(desc.Find("MaxRowsPerChunk")->Value, "500");
}

TEST_F(XmlFeedTask, ImportsInOrderAndZipsEachFile) {
  Drop("C.xml", Products(0, 2, "Alpha", "C"));
  Drop("A.xml", Products(0, 3));
  Drop("B.xml", Products(0, 1, "Alpha", "B"));
  Drop("Addresses.xml", Products(0, 1, "Alpha", "Z"));
  // B and A come first because they are listed here, although the listing alone would give C, B,
  // A. missing.xml is dropped without an error, and C.xml follows as the one file left over.
  Drop("XMLOrder.txt", "B.xml\r\nmissing.xml\r\nA.xml\r\n");
  EXPECT_EQ(Run(Params()), RV_TASK_DONE) << host_.Dump();
  const auto order = ImportedInOrder();
  ASSERT_EQ(order.size(), 3u) << host_.Dump();
  // The log names the working file, such as "B_" plus the stamp, so two characters are enough to
  // tell the files apart.
  EXPECT_EQ(order[0].substr(0, 2), "B_");
  EXPECT_EQ(order[1].substr(0, 2), "A_");
  EXPECT_EQ(order[2].substr(0, 2), "C_");
  EXPECT_TRUE(host_.Has(RV_TASK_LOG_LINE | RV_TASK_PROGRESS, "-----Starting XML Import-----"));
  EXPECT_TRUE(host_.Lines(RV_TASK_ERROR).empty()) << host_.Dump();

  EXPECT_EQ(Query("Alpha", "SELECT ModelNumber FROM Master_General WHERE ModelNumber LIKE 'B%' OR ModelNumber LIKE 'C%' "
                           "ORDER BY ModelNumber"),
            "B0,C0,C1");
  // A file without DBName goes to the database named after its working file.
  const std::string aDatabase = fs::path(order[1]).stem().string();
  EXPECT_EQ(Query(aDatabase, "SELECT COUNT(*) FROM Master_General"), "3");
  EXPECT_TRUE(fs::exists(Feed() + "Addresses.xml"));
  EXPECT_TRUE(Files("Working").empty());
  // ZipBackup is on when the run does not name it: name_stamp_stamp.zip.
  const auto imported = Files("Imported");
  ASSERT_EQ(imported.size(), 3u);
  const std::string stem = fs::path(order[1]).stem().string();
  // Builds the archived name from the working one: stem is "A_" plus the stamp, stem.substr(1) is
  // "_" plus the stamp, and together they carry the stamp twice. This relies on a base name of one
  // letter, and on both stamps of the run being the same.
  const std::string zip = stem + stem.substr(1) + ".zip";
  EXPECT_NE(std::find(imported.begin(), imported.end(), zip), imported.end()) << imported[0];
  const auto listing = test::RunCommand("/usr/bin/python3 -m zipfile -l " + test::ShellQuote(Feed() + "Imported/" + zip));
  // Inside the archive the file keeps its working name, with one stamp.
  EXPECT_NE(listing.output.find(order[1]), std::string::npos) << listing.output;
  EXPECT_FALSE(host_.Mentions("pw2")) << "the password reached the log";
}

TEST_F(XmlFeedTask, ChunksOfAtLeastAHundredRows) {
  // 250 products: 100, 100, 50; exactly 200: 100, 100 and an empty third.
  Drop("big.xml", Products(0, 250, "Alpha"));
  Drop("even.xml", Products(0, 200, "Alpha", "E"));
  Drop("XMLOrder.txt", "big.xml\neven.xml\n");
  TTaskParamList params = Params();
  // A size of 50 is raised to 100. Taken as it stands it would cut the 250 products into at least
  // five chunks, and the count of six "Completed" lines below would not hold.
  params.AddParam("MaxRowsPerChunk", "50", tptInteger, true);
  params.AddParam("ZipBackup", "False", tptBoolean, true);
  EXPECT_EQ(Run(params), RV_TASK_DONE) << host_.Dump();
  std::vector<std::string> completed;
  for (const auto& r : host_.Reports)
    if (r.Msg.rfind("Completed ", 0) == 0) completed.push_back(r.Msg);
  ASSERT_EQ(completed.size(), 6u) << host_.Dump();
  EXPECT_EQ(completed[2], "Completed 100.00%");
  EXPECT_EQ(completed[4], "Completed 100.00%");
  EXPECT_EQ(completed[5], "Completed 100.00%");
  EXPECT_EQ(Query("Alpha", "SELECT COUNT(*) FROM Master_General WHERE ModelNumber LIKE 'P%'"), "250");
  EXPECT_EQ(Query("Alpha", "SELECT COUNT(*) FROM Master_General WHERE ModelNumber LIKE 'E%'"), "200");
  // Without the zip the file is moved, its stamp twice in the name.
  const auto imported = Files("Imported");
  ASSERT_EQ(imported.size(), 2u);
  // The stamp is not known to the test, so only the length is compared, with a made-up stamp of
  // the same form. Files sorts the names, which puts big before even.
  EXPECT_EQ(imported[0].size(), std::string("big_2026_01_01_00_00_00_2026_01_01_00_00_00.xml").size());
}

TEST_F(XmlFeedTask, LockedProductsAreSkipped) {
  TRVProductDataGrid grid;
  grid.SetNullValue("\xAC");
  const int price = grid.AddColumn("Master_General", "Price", dtFloat);
  const int status = grid.AddColumn("Master_General", "stdRVStatus", dtInteger);
  for (int i = 0; i < 3; ++i) {
    const int row = grid.AddKeyRow("L" + std::to_string(i), "", false);
    grid.SetCell(price, row, "1");
    // Gives L0 the status 0, L1 the status 1 and L2 the status 2. The run below treats 1 and 2 as
    // locked, so only L0 may change.
    grid.SetCell(status, row, i == 0 ? "0" : std::to_string(i));
  }
  admin_->ImportData("Alpha", false, grid);
  ASSERT_EQ(Query("Alpha", "SELECT COUNT(*) FROM Master_General WHERE stdRVStatus IN (1, 2)"), "2");
  // An empty feed file serves as the frame, and the products go in just before its closing tag.
  std::string xml = Products(0, 0, "Alpha");
  // "l1" is written in lower case on purpose: it must still be matched with the stored L1, or the
  // lock would be missed. The log line repeats the spelling of the file.
  xml.insert(xml.rfind("</RVDatabase>"), "<Product ModelNumber=\"L0\"><GeneralInfo><Price>9</Price></GeneralInfo></Product>\n"
                                         "<Product ModelNumber=\"l1\"><GeneralInfo><Price>9</Price></GeneralInfo></Product>\n"
                                         "<Product ModelNumber=\"L2\"><GeneralInfo><Price>9</Price></GeneralInfo></Product>\n");
  Drop("locked.xml", xml);
  TTaskParamList params = Params();
  params.AddParam("SkipLockedItems", "True", tptBoolean, true);
  EXPECT_EQ(Run(params), RV_TASK_DONE) << host_.Dump();
  EXPECT_TRUE(host_.Has(RV_TASK_LOG_LINE, "l1 () skipped (locked).")) << host_.Dump();
  EXPECT_TRUE(host_.Has(RV_TASK_LOG_LINE, "L2 () skipped (locked)."));
  // L0 takes the new price 9, while the two locked products keep the 1 they were stored with.
  EXPECT_EQ(Query("Alpha", "SELECT ModelNumber || '=' || Price FROM Master_General WHERE ModelNumber LIKE 'L%' "
                           "ORDER BY ModelNumber"),
            "L0=9.0,L1=1.0,L2=1.0");
}

TEST_F(XmlFeedTask, AnImportErrorEndsTheRunAndLeavesTheFileInWorking) {
  // Nested beyond the reader's depth limit: the reader refuses the file.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  Drop("A.xml", "<RVDatabase DBName=\"Alpha\"><Product ModelNumber=\"X\"><GeneralInfo>" + deep);
  // B.xml is not in the order file, so its turn comes after A.xml, and the error there must keep
  // it from being touched.
  Drop("B.xml", Products(0, 1, "Alpha", "B"));
  Drop("XMLOrder.txt", "A.xml\n");
  // The run answers RV_TASK_DONE even when an import fails. The failure shows only in the error
  // lines, so a test has to look at those as well.
  EXPECT_EQ(Run(Params()), RV_TASK_DONE);
  ASSERT_EQ(host_.Lines(RV_TASK_ERROR).size(), 1u) << host_.Dump();
  EXPECT_EQ(host_.Lines(RV_TASK_ERROR)[0].rfind("ERROR! ", 0), 0u);
  EXPECT_EQ(Files("Working").size(), 1u);
  EXPECT_TRUE(fs::exists(Feed() + "B.xml")) << "the files after the error wait for the next run";
}

TEST_F(XmlFeedTask, AFileCutShortFailsAndIsNotArchived) {
  // A transfer that broke off inside the last product: reported as failed
  // before anything is sent, the file kept in Working, never in Imported.
  const std::string whole = Products(0, 3, "Alpha", "T");
  // The 8 is the length of "</Price>": the text ends right after the last price, with its
  // GeneralInfo, Product and RVDatabase still open. The error names the innermost of them.
  Drop("A.xml", whole.substr(0, whole.rfind("</Price>") + 8));
  EXPECT_EQ(Run(Params()), RV_TASK_DONE);
  ASSERT_EQ(host_.Lines(RV_TASK_ERROR).size(), 1u) << host_.Dump();
  EXPECT_EQ(host_.Lines(RV_TASK_ERROR)[0].rfind("ERROR! Unexpected end of the file: the element \"GeneralInfo\" is not closed", 0),
            0u)
      << host_.Dump();
  EXPECT_NE(host_.Lines(RV_TASK_ERROR)[0].find("Line: 6"), std::string::npos) << host_.Dump();
  EXPECT_EQ(Files("Working").size(), 1u);
  EXPECT_TRUE(Files("Imported").empty());
}

TEST_F(XmlFeedTask, ABadDatabaseNameEndsThatFile) {
  // The dots and the slash are outside the characters a database name may have, so a feed file
  // cannot name a path as its database.
  Drop("A.xml", Products(0, 1, "../Alpha"));
  EXPECT_EQ(Run(Params()), RV_TASK_DONE);
  ASSERT_EQ(host_.Lines(RV_TASK_ERROR).size(), 1u) << host_.Dump();
  EXPECT_EQ(host_.Lines(RV_TASK_ERROR)[0], "ERROR! '../Alpha' is not a valid database name");
}

TEST_F(XmlFeedTask, NothingToDoAndBadCredentials) {
  // An empty drop folder is no error: the run ends normally and only logs that there was nothing
  // to import.
  EXPECT_EQ(Run(Params()), RV_TASK_DONE);
  EXPECT_TRUE(host_.Has(RV_TASK_LOG_LINE, "No xml files to import."));
  Drop("A.xml", Products(0, 1, "Alpha"));
  struct Case {
    const char* what;
    const char* password;
    // The blank user is a single space, so a name of blanks has to count as blank, not just an
    // empty one.
    const char* user;
  } cases[] = {{"blank password", "", "boss"}, {"blank user", "pw2", " "}, {"wrong password", "wr0ng-s3cret", "boss"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The host is shared by the cases, and the count of one error line holds only if the reports
    // of the case before are gone.
    host_.Reports.clear();
    TTaskParamList params = Params(c.password);
    params.SetString("UserName", c.user);
    EXPECT_EQ(Run(params), RV_TASK_DONE);
    ASSERT_EQ(host_.Lines(RV_TASK_ERROR).size(), 1u) << host_.Dump();
    const bool blank = !*c.password || *c.user == ' ';
    // Compares both ways: the two blank cases must give exactly this message, and the wrong
    // password must give a different one.
    EXPECT_EQ(host_.Lines(RV_TASK_ERROR)[0] == "UserName or Password cannot be blank.", blank) << host_.Dump();
    EXPECT_FALSE(host_.Mentions("wr0ng-s3cret"));
    // A run that fails on its credentials leaves the file in the drop folder, not in Working, so
    // the next case and a later run still find it.
    EXPECT_TRUE(fs::exists(Feed() + "A.xml"));
  }
}

TEST_F(XmlFeedTask, CancelLeavesTheFileInWorking) {
  // At 100 rows a chunk, 150 products need a second chunk, so a stop after the first work leaves
  // the file half done.
  Drop("A.xml", Products(0, 150, "Alpha"));
  TTaskParamList params = Params();
  params.AddParam("MaxRowsPerChunk", "100", tptInteger, true);
  host_.StopAfter = 1;
  EXPECT_EQ(Run(params), RV_TASK_DONE);
  EXPECT_TRUE(host_.Has(RV_TASK_LOG_LINE, "XML Import cancelled by user.")) << host_.Dump();
  EXPECT_EQ(Files("Working").size(), 1u);
  // A cancelled file must not look finished, so it may not reach Imported. The cancel itself is a
  // log line, and the run still answers RV_TASK_DONE.
  EXPECT_TRUE(Files("Imported").empty());
}

}  // namespace
}  // namespace rv
