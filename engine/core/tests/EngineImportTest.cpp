#include "EngineRequestFixture.h"

#include <mutex>

#include "core/base/Guid.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/DataGridBytes.h"
#include "core/data/PictureInfo.h"
#include "core/pictures/Pictures.h"
#include "core/data/ProductXmlImport.h"
#include "core/xml/XmlDom.h"
#include "engine/core/EngineImport.h"
#include "platform/win/TraceSink.h"
#include "sheets/definitions/RVCalcBlocks.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/form/RVPage.h"
#include "testsupport/ShellCommand.h"

namespace fs = std::filesystem;

namespace rv {

class EngineImportTest : public EngineRequestFixture {
protected:
  void SetUp() override {
    EngineRequestFixture::SetUp();
    InstallSheetContentLoader({});  // the engine's own reader of the sheets below
    MasterSheet();
    StartServing();
    boss_ = OnDatabase("boss", "pw2", "Alpha");
  }

  // The master sheet: a price on the general table, a carton on the
  // packing table, and with withPicture the main picture.
  void MasterSheet(const std::string& forwardCalcs = "", bool withPicture = false) {
    // Each call saves both sheets anew. Some cases call this again with the engine already
    // running, so they also rely on the import using the sheet as it is then on the disk.
    TRVForm sheet;
    sheet.QuoteInfo().Name = "RVMaster";
    sheet.QuoteInfo().MainTable = "Master_General";
    TRVPage& page = sheet.AddPage("Page");
    int top = 10;
    for (const auto& [table, field] :
         {std::pair{"Master_General", "Price"}, {"Master_General", "Cost"}, {"Master_Packing", "Carton"}}) {
      auto edit = std::make_unique<TRvcFloatEdit>();
      edit->Name = std::string("ed") + field;
      // Moves the running position and uses the new value, so the fields sit at 40, 70 and 100 and
      // a picture would follow at 130.
      edit->Top = top += 30;
      edit->RVLink().SetDataName(field);
      edit->RVLink().SetDataTable(table);
      page.AddControl(std::move(edit));
    }
    if (withPicture) {
      auto picture = std::make_unique<TrvcPicture>();
      picture->Name = "picMain";
      picture->Top = top += 30;
      page.AddControl(std::move(picture));
    }
    if (!forwardCalcs.empty()) {
      TRVCalcBlockList& blocks = sheet.CalcBlocks();
      // The block is added only when the form does not have it yet. Its index is looked up again
      // afterwards, as it is not known before the add.
      if (blocks.IndexOf("ForwardCalcs") < 0) blocks.Add("ForwardCalcs", "", cdirForward);
      blocks.GetBlock(blocks.IndexOf("ForwardCalcs")).SetText(forwardCalcs);
    }
    sheet.SaveToFile(Forms() + "RVMaster.rvx", false, true);
    // The add-on gets a page without fields, so the fields an import can fill come from the master
    // sheet.
    TRVForm extras;
    extras.QuoteInfo().Name = "Extras";
    extras.QuoteInfo().MainTable = "Master_Packing";
    extras.AddPage("Page");
    extras.SaveToFile(Forms() + "Extras.rvx", false, true);
  }

  // Product i has the price i and a carton of 12, so stored values can be told from the model
  // number: P4 costs 4. P0 with its price of 0 matters to the calculation case.
  static void Rows(TRVProductDataGrid& grid, int count, const std::string& prefix = "P") {
    grid.SetNullValue(kNullText);
    const int price = grid.AddColumn("Master_General", "Price", dtFloat);
    const int carton = grid.AddColumn("Master_Packing", "Carton", dtFloat);
    for (int i = 0; i < count; ++i) {
      const int row = grid.AddKeyRow(prefix + std::to_string(i), "", false);
      grid.SetCell(price, row, std::to_string(i));
      grid.SetCell(carton, row, "12");
    }
  }

  // The order is fixed: database name, merge flag, then the grid.
  std::unique_ptr<TAnswer> ImportData(const TRVUserID& id, const std::string& database, bool merge,
                                      TRVProductDataGrid& grid) {
    return Send(id, REQUEST_IMPORT_DATA, [&](TStream& s) {
      Norv_WritePackedStr(database, s);
      s.WriteU8(merge ? 1 : 0);
      grid.SaveToStream(s);
    });
  }

  std::string Query(const std::string& database, const std::string& sql) const {
    return test::TrimLineBreaks(Shell(database, sql));
  }

  TRVUserID boss_;
};

// One request carries an XML document of addresses and a list of category names. The reply holds
// two substitution lists, first for the addresses and then for the categories, which map the
// document's keys to database identifiers and must be read in that order.
TEST_F(EngineImportTest, AddressesAnswerTheirSubstitutionsInDocumentOrder) {
  // A category the database already has keeps its identifier.
  const auto alpha = engine_->Databases().FindDatabase("Alpha");
  TRVCategoryDataGrid existing;
  existing.AddCategory(TGUID{}, "Toys", 1);
  ASSERT_TRUE(IsResultCode(alpha->UpdateCategories(existing, nullptr)));
  // The category was added with a null identifier; the update writes the assigned one back into
  // the grid.
  const TGUID toys = existing.GetCategoryID(0);
  ASSERT_FALSE(toys.IsNull());

  TNorvXMLDom dom;
  TNorvXMLNode* addresses = dom.AddElement("Addresses");
  TNorvXMLNode* company = addresses->AddElement("Address");
  company->AddAttribute("CompanyType", "VendorLC");
  company->AddAttribute("CompanyID", "doc-c1");
  // The ampersand has to be escaped in the XML and come back as a plain character in the table.
  company->AddAttribute("CompanyName", "Acme & Sons");
  company->AddElement("City", nullptr, "Lyon");
  for (const char* name : {"Ann", "Bob"}) {
    TNorvXMLNode* contact = company->AddElement("Contact");
    contact->AddAttribute("ContactID", std::string("doc-") + name);
    contact->AddAttribute("ContactName", name);
  }
  const auto answer = Send(boss_, REQUEST_IMPORT_ADDRESSES, [&](TStream& s) {
    Norv_WritePackedStr("Alpha", s);
    dom.SaveToStream(s, 0);
    // The names follow the XML directly, one to a line and with no length between, so the reader
    // has to find the end of the document itself.
    s.WriteBytes("Games\r\nToys\r\n");
  });
  ASSERT_EQ(answer->Result, RESULT_OK) << answer->Reply.Bytes();
  TRVXmlFeedSubList addressSubs, categorySubs;
  addressSubs.LoadFromStream(answer->Reply);
  categorySubs.LoadFromStream(answer->Reply);
  // One company and two contacts make three entries, the company before its contacts as in the
  // document.
  ASSERT_EQ(addressSubs.Count(), 3);
  EXPECT_EQ(addressSubs.GetItem(0).Key, "doc-c1");
  EXPECT_EQ(addressSubs.GetItem(1).Key, "doc-Ann");
  EXPECT_EQ(addressSubs.GetItem(2).Key, "doc-Bob");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(addressSubs.GetItem(i).ID.IsNull()) << i;
  EXPECT_EQ(Query("Alpha", "SELECT CompanyName FROM Master_Companies;"), "Acme & Sons");
  EXPECT_EQ(Query("Alpha", "SELECT COUNT(*) FROM Master_Contacts;"), "2");
  EXPECT_EQ(categorySubs.Lookup("Toys"), toys);
  EXPECT_FALSE(categorySubs.Lookup("Games").IsNull());
  // Toys was known and keeps its identifier; Games is new and must get one of its own.
  EXPECT_NE(categorySubs.Lookup("Games"), toys);
}

TEST_F(EngineImportTest, AMissingDatabaseIsMadeOnlyWithTheRight) {
  TRVProductDataGrid grid;
  Rows(grid, 3);
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "Alpha", 2);
  // Takes the right away in the running engine, after clerk has logged on, so the import must look
  // at the current definition.
  engine_->UserDefs().FindName("clerk")->AllowDatabaseFuncs = false;
  EXPECT_EQ(ImportData(clerk, "Fresh", false, grid)->Result, ERROR_NOADMINRIGHTS);
  // A refused import must not leave an empty database folder behind.
  EXPECT_FALSE(fs::exists(Dbs() + "Fresh.RV5"));
  // Having the right does not help with a name that would lead out of the databases folder.
  EXPECT_EQ(ImportData(boss_, "../Fresh", false, grid)->Result, ERROR_INVALID_DATABASENAME);
  const auto answer = ImportData(boss_, "Fresh", false, grid);
  ASSERT_EQ(answer->Result, RESULT_OK) << answer->Reply.Bytes();
  // The inner query sorts the rows because group_concat promises no order of its own. The prices
  // come back as 0.0, 1.0 and 2.0, since the column holds floating-point numbers.
  EXPECT_EQ(Query("Fresh", "SELECT group_concat(ModelNumber || '=' || Price, ',') FROM "
                           "(SELECT * FROM Master_General ORDER BY ModelNumber);"),
            "P0=0.0,P1=1.0,P2=2.0");
}

TEST_F(EngineImportTest, ChunksArePostedInBatches) {
  std::vector<std::string> trace;
  std::mutex traceMutex;
  TRVProductDataGrid grid;
  Rows(grid, 1200);
  int pumped = 0;
  // The pump is called once for each row, 1200 times in all. It refers to a local variable and
  // must be taken out again before this test returns.
  SetImportMessagePump([&] { ++pumped; });
  std::unique_ptr<TAnswer> answer;
  {
    // The block ends the capture before the lines are examined. The lock is there because trace
    // lines may come from another thread than the test's.
    TTraceCapture capture([&](std::string_view line) {
      std::lock_guard guard(traceMutex);
      if (line.find("products: ") != std::string_view::npos) trace.emplace_back(line);
    });
    answer = ImportData(boss_, "Alpha", false, grid);
  }
  SetImportMessagePump({});
  ASSERT_EQ(answer->Result, RESULT_OK) << answer->Reply.Bytes();
  EXPECT_EQ(pumped, 1200);
  ASSERT_EQ(trace.size(), 6u);
  for (int i : {0, 2}) EXPECT_TRUE(trace[i].starts_with("Checked 500 products: ")) << trace[i];
  for (int i : {1, 3}) EXPECT_TRUE(trace[i].starts_with("Posted 500 products: ")) << trace[i];
  // Two full batches take 1002 rows together, the number that stays in the calculation case below,
  // so 1200 - 1002 = 198 are left for the last.
  EXPECT_TRUE(trace[4].starts_with("Checked 198 products: ")) << trace[4];
  EXPECT_TRUE(trace[5].starts_with("Posted 198 products: ")) << trace[5];
  EXPECT_EQ(Query("Alpha", "SELECT COUNT(*) FROM Master_General;"), "1200");
  EXPECT_EQ(Query("Alpha", "SELECT COUNT(*) FROM Master_Packing WHERE Carton = 12;"), "1200");
  // As many different values as rows: no two products share an edit version, even within a batch.
  EXPECT_EQ(Query("Alpha", "SELECT COUNT(DISTINCT stdEditVersion) FROM Master_General;"), "1200");
  EXPECT_EQ(Query("Alpha", "SELECT DISTINCT stdLastAuthor FROM Master_General;"), "BOSS");
}

// The sheet's calculation runs on every row; one that fails ends the
// request, and the batches posted before it stay.
TEST_F(EngineImportTest, ACalculationErrorEndsTheChunkAndKeepsWhatWasPosted) {
  // Gives P4 a cost of 1 / 4 = 0.25, while P0 divides by zero and fails.
  MasterSheet("Q.Cost = 1 / Q.Price");
  TRVProductDataGrid grid;
  Rows(grid, 1200);  // P0 has the price 0 and comes last
  const auto answer = ImportData(boss_, "Alpha", false, grid);
  EXPECT_EQ(answer->Result, ERROR_GENERICERROR);
  EXPECT_NE(answer->Reply.Bytes().find("REQUEST_IMPORT_DATA"), std::string::npos) << answer->Reply.Bytes();
  // The two full batches stay. The last one held 198 rows with P0 among them, and none of it is
  // stored, not even the 197 rows that calculated well: 1200 - 198 = 1002.
  EXPECT_EQ(Query("Alpha", "SELECT COUNT(*) FROM Master_General;"), "1002");
  EXPECT_EQ(Query("Alpha", "SELECT Cost FROM Master_General WHERE ModelNumber = 'P4';"), "0.25");
  EXPECT_TRUE(engine_->Users().Snapshot().size() == 1u);  // the import's session is gone
}

TEST_F(EngineImportTest, MergeKeepsWhatTheDocumentLeavesOut) {
  TRVProductDataGrid first;
  Rows(first, 2);
  // Leaves P0 at 0.0 and P1 at 1.0 with cartons of 12, the stored values the merge cases start
  // from.
  ASSERT_EQ(ImportData(boss_, "Alpha", false, first)->Result, RESULT_OK);

  struct TCase {
    bool merge;
    std::string model;
    std::string price;   // the document's cell
    std::uint16_t status;
    std::string stored;  // Price afterwards, "" when no row
  };
  const TCase cases[] = {
      {true, "P1", kNullText, 0, "1.0"},   // a null cell keeps the stored value
      {true, "P0", "7", 0, "7.0"},         // a value replaces it
      {true, "N1", "3", 0x0300, ""},       // unknown and marked delete: skipped
      {true, "N2", "4", 0x0200, ""},       // unknown and inactive: skipped
      {false, "N3", "5", 0x0300, "5.0"},   // without merging it is imported
      {true, "N4", "6", 0, "6.0"},         // unknown but active: new
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.model);
    // A fresh grid without a Carton column, which the last check of this test depends on.
    TRVProductDataGrid grid;
    grid.SetNullValue(kNullText);
    const int price = grid.AddColumn("Master_General", "Price", dtFloat);
    const int status = grid.AddColumn("Master_General", "stdRVStatus", dtInteger);
    const int row = grid.AddKeyRow(c.model, "", false);
    grid.SetCell(price, row, c.price);
    // Status goes in as decimal text: 0x0300 becomes 768 and 0x0200 becomes 512.
    grid.SetCell(status, row, std::to_string(c.status));
    const auto answer = ImportData(boss_, "Alpha", c.merge, grid);
    ASSERT_EQ(answer->Result, RESULT_OK) << answer->Reply.Bytes();
    // The query prints nothing when there is no such row, so an empty expectation means the
    // product was not imported.
    EXPECT_EQ(Query("Alpha", "SELECT Price FROM Master_General WHERE ModelNumber = '" + c.model + "';"), c.stored);
  }
  // A merge writes only the fields present: the carton stays.
  EXPECT_EQ(Query("Alpha", "SELECT Carton FROM Master_Packing WHERE ModelNumber = 'P0';"), "12.0");
}

// A picture travels in the chunk as packed data, passes the sheet's
// picture and lands as a JPEG file of the database's picture folder; a row
// without one writes no file.
TEST_F(EngineImportTest, PicturesOfTheChunkArePosted) {
  // The sheet needs a picture control here, as the one saved by SetUp has none.
  MasterSheet("", true);
  QImage image(24, 16, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 40));
  TRVPictureInfo info;
  info.TableName = kMasterGeneralTable;
  info.FieldName = kMainPictureField;
  TRVProductDataGrid grid;
  Rows(grid, 2);
  const int picture = grid.AddPictureColumn(kMainPictureField);
  // Rows are found by model number, so the test does not depend on the order in which the grid
  // keeps them.
  grid.SetCell(picture, grid.FindProduct("P1", ""), PackPicture(info, EncodeJPEG(image, 90)));
  grid.SetCell(picture, grid.FindProduct("P0", ""), kNullText);
  const auto answer = ImportData(boss_, "Alpha", false, grid);
  ASSERT_EQ(answer->Result, RESULT_OK) << answer->Reply.Bytes();

  const std::string folder = engine_->PictureFolder() + "Alpha.PC5/";
  const std::string posted = folder + MakePictureFileName(kMasterGeneralTable, "P1", "", kMainPictureField);
  QImage read;
  ASSERT_TRUE(read.load(QString::fromStdString(posted), "JPEG")) << posted;
  EXPECT_EQ(read.size(), image.size());
  const QColor middle = read.pixelColor(12, 8);
  // JPEG is lossy, so the pixel in the middle of the 24 by 16 image has to match within 12 levels
  // and not exactly.
  EXPECT_NEAR(middle.red(), 200, 12);
  EXPECT_NEAR(middle.green(), 40, 12);
  EXPECT_FALSE(fs::exists(folder + MakePictureFileName(kMasterGeneralTable, "P0", "", kMainPictureField)));
  // The product without a picture is still imported.
  EXPECT_EQ(Query("Alpha", "SELECT COUNT(*) FROM Master_General;"), "2");
}

}  // namespace rv
