/*
 * Asks a serving engine to export the master data of Alpha as an XML document and checks the text
 * that comes back. SetUp logs the boss on, saves three products and reloads the product list. The
 * tests then add companies, contacts or picture files and send the request through Export. The
 * document arrives in the reply or is written to a file on the server, depending on the options.
 * Companies are changed directly in the engine's database object, which the export then reflects.
 */
#include "EngineRequestFixture.h"

#include "core/base/Guid.h"
#include "core/data/PictureInfo.h"
#include "core/data/Products.h"
#include "engine/core/EngineExport.h"
#include "platform/text/AsciiCase.h"
#include "testsupport/ShellCommand.h"

namespace fs = std::filesystem;

namespace rv {

class EngineExportTest : public EngineRequestFixture {
protected:
  void SetUp() override {
    EngineRequestFixture::SetUp();
    StartServing();
    boss_ = OnDatabase("boss", "pw2", "Alpha");
    // Products that differ only in case and come in no order.
    TRVUserPtr user;
    ASSERT_EQ(engine_->GetUser(boss_, user), RESULT_OK);
    TRVProductDataGrid grid;
    grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
    const int carton = grid.AddColumn("Master_General", "stdProductName", dtString);
    // The variable carton holds the index of the stdProductName column here, so A/1 is named "Box
    // A1", a text the first test looks for. The first pair fixes the element type for the other
    // two.
    for (const auto& [model, dash] : {std::pair{"B", "2"}, {"A", "1"}, {"a", "0"}})
      grid.SetCell(carton, grid.AddKeyRow(model, dash, false), std::string("Box ") + model + dash);
    ASSERT_TRUE(IsResultCode(user->SaveProducts(true, grid, false, false, true, false)));
    const auto database = engine_->Databases().FindDatabase("Alpha");
    ASSERT_TRUE(database);
    // Reloads the product list after the save, so that the tests start from the three rows just
    // written.
    ASSERT_EQ(database->QuoteDataList.FindQuoteData("RVMaster")->ReloadProducts(&database->Categories), RESULT_OK);
  }

  // Writes the request fields in the order the server reads them, so a field added or moved here
  // must match the reader. The source is always Alpha; dbName is the title put in the document.
  // The list follows its flag byte only when one is given, otherwise the flag is 0 and dbName
  // comes next.
  std::unique_ptr<TAnswer> Export(const TRVUserID& id, std::uint8_t options, const std::string& dbName,
                                  const std::string& fileName = "", const TRVModelDashList* list = nullptr) {
    return Send(id, REQUEST_EXPORT_MASTER, [&](TStream& s) {
      Norv_WritePackedStr("Alpha", s);
      Norv_WritePackedStr(fileName, s);
      s.WriteU8(options);
      s.WriteU8(0);
      s.WriteU8(list ? 1 : 0);
      if (list) list->SaveToStream(s);
      Norv_WritePackedStr(dbName, s);
    });
  }

  // AddAddress fills in the id, which starts out zeroed. EXPECT is used because ASSERT cannot
  // stand in a function that returns a value.
  TGUID AddCompany(std::uint8_t type, const std::string& name) {
    TGUID id{};
    const auto database = engine_->Databases().FindDatabase("Alpha");
    EXPECT_TRUE(database);
    EXPECT_TRUE(IsResultCode(database->AddAddress(true, MakeCompanyTypeGUID(type), id, name)));
    return id;
  }
  // For a contact, the first argument is false and the owning company's id takes the place of the
  // type GUID.
  TGUID AddContact(const TGUID& company, const std::string& name) {
    TGUID id{};
    EXPECT_TRUE(IsResultCode(engine_->Databases().FindDatabase("Alpha")->AddAddress(false, company, id, name)));
    return id;
  }

  TRVUserID boss_;
};

TEST_F(EngineExportTest, DocumentInTheReply) {
  const TGUID kept = AddCompany(1, "Kept & Co");
  const TGUID gone = AddCompany(2, "Gone Ltd");
  AddContact(kept, "Kim");
  const TGUID orphan = AddContact(gone, "Active contact of a gone company");
  // Only the company is deleted. Its contact was added before and is not touched by the test, yet
  // it must not appear in the document either.
  ASSERT_TRUE(IsResultCode(engine_->Databases().FindDatabase("Alpha")->DeleteAddress(true, gone)));
  (void)orphan;

  // The bytes E9 and F4 must come out in UTF-8 as C3 A9 and C3 B4, and the ampersand as an entity.
  const std::string dbName = "Tom & J\xe9r\xf4me";  // 1252 text
  const auto answer = Export(boss_, kExportToReply, dbName);
  ASSERT_EQ(answer->Result, RESULT_OK) << answer->Reply.Bytes();
  const std::string doc = answer->Reply.Bytes();

  // Lines end with CR LF, and only so.
  for (std::size_t i = 0; i < doc.size(); ++i)
    if (doc[i] == '\n') {
      ASSERT_TRUE(i > 0 && doc[i - 1] == '\r') << i;
    }
  const std::size_t first = doc.find("\r\n");
  EXPECT_EQ(doc.substr(0, first), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
  // Adding 2 steps over the CR LF of the first line; the length below takes the same 2 off again.
  const std::size_t second = doc.find("\r\n", first + 2);
  EXPECT_EQ(doc.substr(first + 2, second - first - 2),
            "<RVDatabase DBName=\"Tom &amp; J\xc3\xa9r\xc3\xb4me\" xmlns=\"NorvaneRavlen\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:schemaLocation=\"NorvaneRavlen MasterProduct.xsd\">");
  EXPECT_TRUE(doc.ends_with("</RVDatabase>\r\n"));

  // Sorted by model, then dash, ignoring case.
  const std::size_t a0 = doc.find("ModelNumber=\"a\" DashCode=\"0\"");
  const std::size_t a1 = doc.find("ModelNumber=\"A\" DashCode=\"1\"");
  const std::size_t b2 = doc.find("ModelNumber=\"B\" DashCode=\"2\"");
  ASSERT_NE(a0, std::string::npos) << doc;
  ASSERT_NE(a1, std::string::npos);
  ASSERT_NE(b2, std::string::npos);
  // The models "a" and "A" count as equal, so dash 0 comes before dash 1. A plain byte comparison
  // would put "A" first and fail here.
  EXPECT_LT(a0, a1);
  EXPECT_LT(a1, b2);
  EXPECT_NE(doc.find("<ProductName>Box A1</ProductName>"), std::string::npos);

  // Active companies and their active contacts only.
  EXPECT_NE(doc.find("<Address CompanyType=\"VendorLC\" CompanyID=\"" + GUIDToString(kept) +
                     "\" CompanyName=\"Kept &amp; Co\">"),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("ContactName=\"Kim\">"), std::string::npos);
  EXPECT_EQ(doc.find("Gone Ltd"), std::string::npos);
  EXPECT_EQ(doc.find("Active contact of a gone company"), std::string::npos);

  // Well-formed for an independent parser, and nothing left in Temp.
  WriteFileAtomic(root_ + "/doc.xml", doc);
  // A second parser judges the document as a whole, which the text searches above cannot do. Its
  // error output is joined to the normal output so that a failure shows the reason.
  const auto lint = test::RunCommand("xmllint --noout " + test::ShellQuote(root_ + "/doc.xml") + " 2>&1");
  EXPECT_EQ(lint.exitCode, 0) << lint.output;
  // The folder may not exist at all, which counts as empty and keeps is_empty from throwing.
  EXPECT_TRUE(!fs::exists(engine_->TempFolder()) || fs::is_empty(engine_->TempFolder()));
}

TEST_F(EngineExportTest, EveryCompanyTypeByItsName) {
  // Starts at 1 because type 0 is covered by the company C0 below.
  for (int type = 1; type < kCompanyTypeCount; ++type) AddCompany(static_cast<std::uint8_t>(type), "C" + std::to_string(type));
  // A stored company without a type (the database never makes one).
  AddCompany(1, "C0");
  const auto database = engine_->Databases().FindDatabase("Alpha");
  // C0 is stored with type 1 and then loses its type in the engine's own list, where it is found
  // by name because its id was not kept.
  for (int i = 0; i < database->Companies.Count(); ++i)
    if (database->Companies.GetItem(i)->GetName() == "C0") database->Companies.GetItem(i)->TypeOrCompanyID = TGUID{};
  const auto answer = Export(boss_, kExportToReply, "  ");
  ASSERT_EQ(answer->Result, RESULT_OK);
  const std::string doc = answer->Reply.Bytes();
  // A title of blanks counts as none, so the database's own name is used.
  EXPECT_NE(doc.find("<RVDatabase DBName=\"Alpha\" "), std::string::npos);
  for (int type = 0; type < kCompanyTypeCount; ++type) {
    // The document uses the table's name without its first two characters; type 1, for instance,
    // appears as VendorLC in the test above.
    const std::string name(CompanyTypeNames[static_cast<std::size_t>(type)].substr(2));
    EXPECT_NE(doc.find("<Address CompanyType=\"" + name + "\""), std::string::npos) << name;
  }
  EXPECT_NE(doc.find("CompanyType=\"Unknown\""), std::string::npos);
}

// Only a product whose main picture is on the server carries it.
TEST_F(EngineExportTest, PicturesOnlyWhereTheServerHasThem) {
  const std::string folder = engine_->PictureFolder() + "Alpha.PC5/";
  fs::create_directories(folder);
  WriteFileAtomic(folder + MakePictureFileName(kMasterGeneralTable, "A", "1", kMainPictureField), "JPEGBYTES");
  const auto answer = Export(boss_, kExportToReply | kExportIncludePictures, "");
  ASSERT_EQ(answer->Result, RESULT_OK);
  const std::string doc = answer->Reply.Bytes();
  const std::size_t first = doc.find("<PictureData name=\"MainPicture\">");
  ASSERT_NE(first, std::string::npos) << doc;
  // Searching on from just behind the first hit shows that there is no second one.
  EXPECT_EQ(doc.find("<PictureData name=\"MainPicture\">", first + 1), std::string::npos);
  // Products are sorted, so a picture placed after A/1 and before B lies inside A/1.
  EXPECT_GT(first, doc.find("ModelNumber=\"A\" DashCode=\"1\""));
  EXPECT_LT(first, doc.find("ModelNumber=\"B\""));
  // The file is still there, but without the picture option the document leaves it out.
  EXPECT_EQ(Export(boss_, kExportToReply, "")->Reply.Bytes().find("<PictureData"), std::string::npos);
}

// Where and under which spelling the server finds a picture: each
// placement against the products whose main picture the document carries.
TEST_F(EngineExportTest, PicturesAreFoundWhereverTheServerLooksForThem) {
  struct TCase {
    const char* what;
    std::string folder;  // below the picture root
    std::string file;
    std::vector<std::string> carrying;  // "model/dash" in document order
  };
  const std::string exact = MakePictureFileName(kMasterGeneralTable, "A", "1", kMainPictureField);
  // A file named without a dash serves B/2, and the shared folder serves any database. A picture
  // in Beta's folder or under an alternative picture's name must give nothing, since neither is
  // Alpha's main picture.
  const TCase cases[] = {
      {"exact name", "Alpha.PC5", exact, {"A/1"}},
      {"name in other case", "alpha.pc5", LowerCase(exact), {"A/1"}},
      {"without dash", "Alpha.PC5", MakePictureFileName(kMasterGeneralTable, "B", "", kMainPictureField), {"B/2"}},
      {"shared pictures", kCommonPicturesFolder + std::string(kPictureFolderExt), exact, {"A/1"}},
      {"another database's", "Beta.PC5", exact, {}},
      {"an alternative picture's name", "Alpha.PC5",
       MakePictureFileName(kMasterGeneralTable, "A", "1", PictureFieldName(1)), {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the pictures of the case before, which could otherwise make this one pass or fail
    // wrongly.
    fs::remove_all(engine_->PictureFolder());
    fs::create_directories(engine_->PictureFolder() + c.folder);
    WriteFileAtomic(engine_->PictureFolder() + c.folder + "/" + c.file, "JPEGBYTES");
    const auto answer = Export(boss_, kExportToReply | kExportIncludePictures, "");
    ASSERT_EQ(answer->Result, RESULT_OK);
    const std::string doc = answer->Reply.Bytes();
    std::vector<std::string> carrying;
    for (std::size_t at = doc.find("<PictureData name=\"MainPicture\">"); at != std::string::npos;
         at = doc.find("<PictureData name=\"MainPicture\">", at + 1)) {
      // Goes back from the picture to the nearest product start, which is the product that holds
      // it.
      const std::size_t product = doc.rfind("<Product ModelNumber=\"", at);
      // The lengths of the two search texts, 22 and 10, lead to the first character of each value.
      // The line below reads up to the closing quote, giving "A/1" for model A with dash 1.
      const std::size_t model = product + 22, dash = doc.find("DashCode=\"", model) + 10;
      carrying.push_back(doc.substr(model, doc.find('"', model) - model) + "/" + doc.substr(dash, doc.find('"', dash) - dash));
    }
    EXPECT_EQ(carrying, c.carrying);
  }
}

TEST_F(EngineExportTest, ChosenProductsAndServerFiles) {
  TRVModelDashList list;
  list.Add("B", "2");
  const auto chosen = Export(boss_, kExportToReply, "x", "", &list);
  ASSERT_EQ(chosen->Result, RESULT_OK);
  // Dash 1 belongs to A/1 alone, so its absence shows that the list kept that product out.
  EXPECT_EQ(chosen->Reply.Bytes().find("DashCode=\"1\""), std::string::npos);
  EXPECT_NE(chosen->Reply.Bytes().find("ModelNumber=\"B\""), std::string::npos);

  // A file on the server: administrators only, inside the root only.
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "Alpha", 2);
  // Options of 0 lack kExportToReply, so the document goes to the named file instead.
  EXPECT_EQ(Export(clerk, 0, "", "RVSYSTEM\\Admin\\out.xml")->Result, ERROR_NOADMINRIGHTS);
  // A step up to the parent is refused even behind the RVSYSTEM prefix, as is an absolute path,
  // although the boss may write files.
  EXPECT_EQ(Export(boss_, 0, "", "RVSYSTEM\\..\\out.xml")->Result, ERROR_INVALIDFILENAME);
  EXPECT_EQ(Export(boss_, 0, "", "/tmp/out.xml")->Result, ERROR_INVALIDFILENAME);
  const auto written = Export(boss_, 0, "", "RVSYSTEM\\Admin\\Exports\\out.xml");
  ASSERT_EQ(written->Result, RESULT_OK) << written->Reply.Bytes();
  // The document went to the file, so the reply stays empty.
  EXPECT_EQ(written->Reply.Size(), 0);
  // RVSYSTEM stands for the root folder, and the backslashes become folder levels below it.
  const std::string file = ReadWholeFile(root_ + "/Admin/Exports/out.xml");
  EXPECT_NE(file.find("ModelNumber=\"a\""), std::string::npos);
}

}  // namespace rv
