// The window's answers to the sheets' events: each row of the event table is
// bound on the sheets it names and reaches its handler; pictures travel as
// JPEG and a delete never leaves the picture folder, its failures reported;
// common defaults are cleared only by a user who may edit the sheet; the
// missing-data list has its page headings; the pick list grows by time
// stamp.  The engine requests are answered by a scripted engine in this
// process that records them; the address saves run on the real server.
#include "client/SheetEventHandlers.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <filesystem>

#include "client/tests/ChangeReportServer.h"
#include "client/tests/SheetEventFixture.h"
#include "core/codes/RequestCodes.h"
#include "core/data/RVConstants.h"
#include "engine/clientport/tests/ClientPortFixture.h"
#include "engine/protocol/BodyFields.h"
#include "engine/protocol/SessionBodies.h"
#include "sheets/controls/RVAddressControls.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Draws an image, encodes it as PNG and decodes it again, so the tests work with a picture that
// really came from PNG data before the client turns it into JPEG.
QImage PngImage(int width, int height) {
  QImage drawn(width, height, QImage::Format_ARGB32);
  drawn.fill(QColor(30, 120, 200));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  drawn.save(&buffer, "PNG");
  return QImage::fromData(png, "PNG");
}

// The loop variable is unsigned so that bytes from 0x80 up give an index between 0 and 15: 0xD8
// becomes d8. With a signed char the shift could yield a negative index.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// What the independent JPEG reader says of a file or an upload body.
std::string JpegReader(const std::string& mode, const std::string& path) {
  // The script is found beside this source file. Its error output is merged into the normal
  // output, so a script failure shows up in the failed comparison; trailing line ends are dropped
  // so that a one-line answer compares directly.
  auto run = test::RunCommand("/usr/bin/python3 " + test::ShellQuote(fs::path(__FILE__).parent_path() / "jpeg_frames.py") +
                              " " + mode + " " + test::ShellQuote(path) + " 2>&1");
  while (!run.output.empty() && run.output.back() == '\n') run.output.pop_back();
  return run.output;
}

// Binds one set of handlers to a master and a retail sheet over the scripted port. Requests are
// inspected through Sent, calls to the window through host_ and questions to the user through
// prompts_.
class SheetEventsTest : public test::ScriptedPortFixture {
protected:
  void SetUp() override {
    ScriptedPortFixture::SetUp();
    // This name returns in what the tests expect: as the picture folder Alpha.PC5 and as the
    // database in a common-default request.
    port_.CurrentDatabase = "Alpha";
    auto env = std::make_shared<SheetEnvironment>();
    // Filled in while it is still mutable and before the sheets are made, because env_ only gives
    // them a const view.
    env->Prompts = prompts_;
    // Keeps pictures at the size they were given, so the tests can expect exact dimensions.
    env->ResizePictures = rsNeverResize;
    env_ = env;
    master_ = test::EventSheet(env_, "RVMaster", "Master_General");
    retail_ = test::EventSheet(env_, "Retail", "Retail_General");
    // The first flag marks a master sheet; the second decides whether the rows reserved for the
    // full master are bound as well.
    handlers_.Bind(*master_, true, true);
    handlers_.Bind(*retail_, false, true);
    for (TRVForm* sheet : {master_.get(), retail_.get()}) {
      // The product key has to be in the links, since the names of picture files are built from
      // it.
      sheet->GetLinks().SetData("P1", "ModelNumber", 0);
      sheet->SetEnabled(true);
    }
  }

  // Copies the request codes in the order sent, which leaves out the bodies.
  std::vector<std::uint16_t> Codes() {
    std::vector<std::uint16_t> codes;
    for (const TSent& sent : Sent()) codes.push_back(sent.Code);
    return codes;
  }
  bool WasSent(std::uint16_t code) {
    const auto codes = Codes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  TrvcPicture& MainPicture(TRVForm& sheet) { return test::SheetControl<TrvcPicture>(sheet, "picMain"); }
  // The folder is named after the current database. Relative picture names start with the same
  // folder but use a backslash.
  std::string PictureFolder() const { return prefs_.Dirs.PictureDir() + "Alpha.PC5/"; }

  std::shared_ptr<test::TRecordingPrompts> prompts_ = std::make_shared<test::TRecordingPrompts>();
  std::shared_ptr<const SheetEnvironment> env_;
  std::unique_ptr<TRVForm> master_, retail_;
  test::TRecordingSheetHost host_{port_};
  TSheetEventHandlers handlers_{host_};
};

TEST_F(SheetEventsTest, EveryRowOfTheTableIsBoundOnItsSheetsAndReachesItsHandler) {
  // A third sheet, bound as a master without the full rows, so each row can be checked for being
  // held back as well as for being bound.
  auto fullless = test::EventSheet(env_, "RVMaster", "Master_General");
  handlers_.Bind(*fullless, true, false);
  for (const TSheetEventRow& row : SheetEventRows()) {
    // A row for the full master, for example, must be assigned on master_ but on neither retail_
    // nor fullless.
    const bool onMaster = row.Sheets != TSheetEventSheets::Retailer;
    const bool onRetail = row.Sheets == TSheetEventSheets::Both || row.Sheets == TSheetEventSheets::Retailer;
    EXPECT_EQ(SheetEventAssigned(master_->Events, row.Member), onMaster) << row.Member;
    EXPECT_EQ(SheetEventAssigned(retail_->Events, row.Member), onRetail) << row.Member;
    EXPECT_EQ(SheetEventAssigned(fullless->Events, row.Member), onMaster && row.Sheets != TSheetEventSheets::MasterFull)
        << row.Member;
  }
  // The rows other commands bind stay theirs.
  EXPECT_FALSE(master_->Events.OnLockedControlClick);
  EXPECT_FALSE(master_->Events.OnNewProduct);
  EXPECT_FALSE(master_->Events.OnApplyDefaultToProducts);

  TrvcPicture& picture = MainPicture(*master_);
  TrvcAddressGrid grid;
  TRVAddressInfo company = TRVAddressInfo::CreateWith(CreateGUID(), MakeCompanyTypeGUID(ctVendorLC), akCompany);
  auto& related = test::SheetControl<TrvcProductPopupListEdit>(*master_, "edRelated");
  // One way to fire an event and one sign that its handler ran. A Code of 0 means the sign is the
  // window call; otherwise Call is unused and the request code is looked for.
  struct TCase {
    const char* Member;
    std::function<void(TRVFormEvents& master, TRVFormEvents& retail)> Fire;
    std::string Call;  // the window call the handler makes first
    std::uint16_t Code;  // or the request it sends
  };
  // These locals are handed to the events by reference, so they must outlive the table of lambdas
  // below.
  bool handled = false;
  TAddressListPtr companies, contacts;
  TRVCategoryList* categories = nullptr;
  TGUID category;
  std::vector<std::string> names;
  const TCase cases[] = {
      {"OnBeforeExecute", [&](auto& m, auto&) { m.OnBeforeExecute(master_->Calculator(), handled); }, "debugger", 0},
      {"OnPictureChange", [&](auto& m, auto&) { m.OnPictureChange(picture, 0); }, "log Client Do Picture Changed", 0},
      {"OnDeletePicture", [&](auto& m, auto&) { m.OnDeletePicture(*master_, picture); }, "log Client Do Picture Delete", 0},
      {"OnPictureClick", [&](auto& m, auto&) { m.OnPictureClick(*master_, picture); }, "pictures shown?", 0},
      {"OnChangeDefault", [&](auto& m, auto&) { m.OnChangeDefault(nullptr, "Price", 0, ""); }, "may edit?", 0},
      {"OnRequiredChanged", [&](auto& m, auto&) { m.OnRequiredChanged(*master_); }, "missing", 0},
      {"OnGetAddressLists", [&](auto& m, auto&) { m.OnGetAddressLists(*master_, companies, contacts); },
       "log Client Get Address Data", 0},
      {"OnAddressChange", [&](auto& m, auto&) { m.OnAddressChange(grid, company); }, "log Update Address", 0},
      {"OnDeleteAddress", [&](auto& m, auto&) { m.OnDeleteAddress(grid, company); }, "log Client Delete Address", 0},
      {"OnGetCategories", [&](auto& m, auto&) { m.OnGetCategories(*master_, categories); }, "log Client Get Categories",
       0},
      {"OnUpdateCategory", [&](auto& m, auto&) { m.OnUpdateCategory(*master_, category, "Toys", kCategoryActive); },
       "log Client Update Category", 0},
      {"OnProductPopup", [&](auto& m, auto&) { m.OnProductPopup(related, 0); }, "products", 0},
      {"OnUseMasterPicture", [&](auto&, auto& r) { r.OnUseMasterPicture(*retail_, MainPicture(*retail_)); },
       "log Client Do Need Picture", 0},
      {"OnGetAltPictures", [&](auto&, auto& r) { r.OnGetAltPictures(*retail_, names); }, "", 1117},
      {"OnSelectAltPicture", [&](auto&, auto& r) { r.OnSelectAltPicture(*retail_, MainPicture(*retail_), 2); }, "", 1118},
      {"OnMakeComposite", [&](auto& m, auto&) { m.OnMakeComposite(picture, 0); }, "compositor 0", 0},
      {"OnMakeCompositeFromMasters", [&](auto& m, auto&) { m.OnMakeCompositeFromMasters(picture, 0); }, "busy", 0},
      {"OnMakeCompositeFromAssortments", [&](auto& m, auto&) { m.OnMakeCompositeFromAssortments(picture, 0); },
       "products", 0},
  };
  // Makes a row added to the event table fail here until it gets a case of its own.
  ASSERT_EQ(std::size(cases), SheetEventRows().size());
  for (const TCase& c : cases) {
    // Records are emptied and pictures marked as shown before each case, so no row passes on the
    // traces of the one before.
    host_.Calls.clear();
    ClearSent();
    host_.Shown = true;
    try {
      c.Fire(master_->Events, retail_->Events);
    } catch (const std::exception&) {
      // The scripted engine's empty replies need not decode: the handler was reached.
    }
    // Checked after the catch, so a handler that threw on an empty reply still has to show that it
    // was reached.
    if (c.Code) EXPECT_TRUE(WasSent(c.Code)) << c.Member;
    else EXPECT_TRUE(host_.Called(c.Call)) << c.Member;
  }
}

TEST_F(SheetEventsTest, APastedPngIsUploadedAsJpegUnderItsPictureName) {
  // Pasting goes through the sheet's own change event, so the binding, the handler and the upload
  // are tested together.
  MainPicture(*master_).PastePicture(PngImage(64, 48));
  const std::vector<TSent> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].Code, REQUEST_SETPICTURE);
  // The body is binary, so it is handed to the reader script as hex text in a file.
  WriteFileAtomic(root_ + "/upload.hex", Hex(sent[0].Body));
  // The name joins the database folder, the product key and the table. The parentheses stay,
  // empty, when only ModelNumber is set. The size is that of the pasted image.
  EXPECT_EQ(JpegReader("body", root_ + "/upload.hex"), "Alpha.PC5\\P1 () - Master_General.jpg 64x48");
  EXPECT_TRUE(host_.Called("log Client Do Picture Changed"));
}

TEST_F(SheetEventsTest, ADeleteStaysInsideThePictureFolderAndReportsEveryFailure) {
  TrvcPicture& picture = MainPicture(*master_);
  // Gives the picture something to delete before the names are changed by hand.
  picture.SetGraphic(PngImage(8, 8));
  // A key leading out of the picture folder: refused before anything is
  // deleted or sent.
  const std::string victim = root_ + "/victim.jpg";
  WriteFileAtomic(victim, "keep me");
  // From Alpha.PC5 the two parent steps lead above the folder that holds it, so a check of the
  // first part of the name alone would let this through.
  picture.GetPictureInfo().RelativeName = "Alpha.PC5\\..\\..\\victim.jpg";
  EXPECT_FALSE(picture.DeletePicture());
  // Three things have to hold together: the file is still there, no request went out, and the user
  // was told.
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_FALSE(WasSent(REQUEST_DELETEPICTURE));
  ASSERT_FALSE(prompts_->Asked.empty());
  EXPECT_NE(prompts_->Asked.back().find("not deleted"), std::string::npos) << prompts_->Asked.back();

  // The cached file goes; the engine's refusal is reported, not swallowed.
  fs::create_directories(PictureFolder());
  const std::string cached = PictureFolder() + "P1 () - Master_General.jpg";
  WriteFileAtomic(cached, "cached");
  picture.GetPictureInfo().RelativeName = "Alpha.PC5\\P1 () - Master_General.jpg";
  // The scripted engine refuses this delete, although the local file can be removed.
  Answer(REQUEST_DELETEPICTURE, ERROR_INVALIDFILENAME);
  prompts_->Asked.clear();
  EXPECT_FALSE(picture.DeletePicture());
  // The cached copy is gone even though the call returned false: a refusal by the engine does not
  // bring it back.
  EXPECT_FALSE(fs::exists(cached));
  EXPECT_TRUE(WasSent(REQUEST_DELETEPICTURE));
  ASSERT_EQ(prompts_->Asked.size(), 2u);  // the question, then the report
  EXPECT_NE(prompts_->Asked[1].find("not deleted"), std::string::npos) << prompts_->Asked[1];
}

TEST_F(SheetEventsTest, ClickingAPictureWhilePicturesAreHiddenShowsThemAndOpensTheMenu) {
  host_.Shown = false;
  MainPicture(*master_).Click();
  // The order matters: the state is asked first, the pictures are shown next, and the menu opens
  // last.
  EXPECT_EQ(host_.Calls, (std::vector<std::string>{"pictures shown?", "show pictures", "menu picMain"}));
  host_.Calls.clear();
  MainPicture(*master_).Click();  // shown: the view's own click opens the menu
  EXPECT_EQ(host_.Calls, (std::vector<std::string>{"pictures shown?"}));
}

TEST_F(SheetEventsTest, OnlyClearingADefaultByAUserWhoMayEditTheSheetSendsTheEmptyCommonDefault) {
  // AskedUse tells whether the engine is asked if common defaults are in use, Sent whether the
  // empty default is then stored. The rows show the gates in turn: a value such as 12 or a user
  // without the right stops before any request, and a No from the engine stops before the second.
  struct TCase {
    const char* What;
    std::string Value;
    bool MayEdit, UseCommon;
    bool AskedUse, Sent;
  } cases[] = {
      {"cleared", "", true, true, true, true},
      {"set", "12", true, true, false, false},
      {"cleared without the right", "", false, true, false, false},
      {"cleared, common defaults off", "", true, false, true, false},
  };
  auto& price = test::SheetControl<TRvcFloatEdit>(*master_, "edPrice");
  for (const TCase& c : cases) {
    ClearSent();
    host_.MayEdit = c.MayEdit;
    // The scripted answer has to be in place before the change, because the handler asks while the
    // event is running.
    AnswerWith(REQUEST_USE_COMMONDEFAULTS, RESULT_OK,
               [&](TStream& s) { WriteBody(s, TUseCommonDefaultsReply{.Use = c.UseCommon}); });
    master_->ChangeDefault(&price, "Price", 0, c.Value);
    EXPECT_EQ(WasSent(REQUEST_USE_COMMONDEFAULTS), c.AskedUse) << c.What;
    EXPECT_EQ(WasSent(REQUEST_SET_COMMONDEFAULT), c.Sent) << c.What;
    // Looks inside the body only when a request was sent; whether one should have been is settled
    // just above. The value is empty, so the joined text ends with a bar.
    for (const TSent& sent : Sent()) {
      if (sent.Code != REQUEST_SET_COMMONDEFAULT) continue;
      TMemoryStream body(sent.Body);
      TSetCommonDefaultRequest request;
      ReadBody(body, request);
      EXPECT_EQ(request.First + "|" + request.Second + "|" + request.Key + "|" + request.Value,
                "Alpha|Master_General|Price|");
    }
  }
}

TEST_F(SheetEventsTest, TheMissingDataListHasAHeadingPerPageAndIsQuietWhileLinksAreEnabled) {
  // Empties the two required fields, one on each page, so both pages have something to report.
  for (const char* field : {"Price", "Supplier"}) master_->GetLinks().SetData("", field, 0);
  master_->RequiredChanged();
  // Each page gives its heading and then a line of heading, bar and field; an empty line separates
  // the pages.
  EXPECT_EQ(host_.Missing,
            (std::vector<std::string>{"General", "General|Price", "", "Sizes", "Sizes|Supplier"}));
  // While the links tell their controls of a new state, nothing is rebuilt.
  host_.Calls.clear();
  // Calls the hooks directly to hold the links between their before and after steps.
  // RequiredChanged is ignored in that span and works again once the second hook has run.
  master_->GetLinks().OnBeforeEnable(&master_->GetLinks());
  master_->RequiredChanged();
  EXPECT_FALSE(host_.Called("missing"));
  master_->GetLinks().OnAfterEnable(&master_->GetLinks());
  master_->RequiredChanged();
  EXPECT_TRUE(host_.Called("missing"));
  // A disabled sheet shows an empty list.
  master_->SetEnabled(false);
  EXPECT_TRUE(MissingDataLines(*master_).empty());
}

TEST_F(SheetEventsTest, ThePickListAddsTheProductsRevisedSinceItsLastFill) {
  TRVProductList& products = host_.Products;
  // The number 100 is this product's time stamp, which lies before the last fill at 150, so P1 is
  // left out; P2 with 200 is added.
  products.AddProduct("P1", "", "Bear", "", "", "", 0, 100, 0, false, false, clNone, "");
  products.AddProduct("P2", "A", "Cart", "", "", "", 0, 200, 0, false, false, clNone, "");
  products.SetTimeStamp(200);
  auto& related = test::SheetControl<TrvcProductPopupListEdit>(*master_, "edRelated");
  related.ListTimeStamp = 150;
  // P0 is not in the product list at all, and its survival shows that the fill adds to the options
  // without rebuilding them.
  related.SetOptionList({"P0 : Old=P0"});
  master_->Events.OnProductPopup(related, 0);
  EXPECT_EQ(related.OptionList(), (std::vector<std::string>{"P0 : Old=P0", "P2 (A) : Cart=P2 (A)"}));
  // The pick list takes over the product list's stamp, so the next popup looks only at later
  // changes.
  EXPECT_EQ(related.ListTimeStamp, 200);
  // Renamed since: its entry is replaced, not doubled.
  products.AddOrUpdate("P2", "A", "Wagon", "", "", "", 0, 300, 0, false, false, clNone, "");
  products.SetTimeStamp(300);
  master_->Events.OnProductPopup(related, 0);
  // The entry is recognised by its value after the equals sign, P2 (A), which stays the same while
  // the name before it changes.
  EXPECT_EQ(related.OptionList(), (std::vector<std::string>{"P0 : Old=P0", "P2 (A) : Wagon=P2 (A)"}));
}

TEST_F(SheetEventsTest, ACompositeFromTheSheetsPicturesReplacesTheTargetAndIsUploaded) {
  // The two pictures sit on different pages, so two candidates prove that the whole sheet was
  // searched.
  MainPicture(*master_).SetGraphic(PngImage(40, 30));
  test::SheetControl<TrvcPicture>(*master_, "picSide").SetGraphic(PngImage(20, 30));
  // The size 61 by 30 matches neither source picture, so finding it on the target shows that the
  // composite replaced the old picture.
  host_.Composite = PngImage(61, 30);
  master_->Events.OnMakeCompositeFromMasters(MainPicture(*master_), 0);
  ASSERT_EQ(host_.Offered.size(), 2u);
  EXPECT_EQ(MainPicture(*master_).GetGraphic().size(), QSize(61, 30));
  EXPECT_TRUE(WasSent(REQUEST_SETPICTURE));
  // Cancelled: the target keeps its picture and nothing is sent.
  ClearSent();
  // A null image makes the recording host report a cancelled compositor.
  host_.Composite = QImage();
  master_->Events.OnMakeCompositeFromMasters(MainPicture(*master_), 0);
  EXPECT_EQ(MainPicture(*master_).GetGraphic().size(), QSize(61, 30));
  EXPECT_FALSE(WasSent(REQUEST_SETPICTURE));
}

// ---- addresses on the real server ------------------------------------------------------

class SheetAddressTest : public ::testing::Test {
protected:
  // Runs after the members below are initialised, so the handlers already exist when the sheet is
  // bound. The sheet gets no environment here.
  SheetAddressTest() {
    sheet_ = test::EventSheet(nullptr, "RVMaster", "Master_General");
    handlers_.Bind(*sheet_, true, true);
  }

  // Must come first, since the host takes its port from the server.
  test::TChangeReportServer server_;
  test::TRecordingSheetHost host_{server_.Port()};
  TSheetEventHandlers handlers_{host_};
  std::unique_ptr<TRVForm> sheet_;
};

TEST_F(SheetAddressTest, ANewCompanyTakesTheEnginesIdAndItsNextSaveUpdatesIt) {
  TrvcAddressGrid grid;
  // The empty ID marks a company that has not been stored yet; the handler writes the new ID into
  // this same object.
  TRVAddressInfo company = TRVAddressInfo::CreateWith(TGUID{}, MakeCompanyTypeGUID(ctVendorLC), akCompany);
  company.Fields.SetValue(1, "Harbour Toys");
  sheet_->Events.OnAddressChange(grid, company);
  // Fatal, because the update and the delete further down rely on this ID.
  ASSERT_NE(company.ID, TGUID{});
  EXPECT_EQ(server_.Query("SELECT count(*) FROM Master_Companies"), "1");
  // The handlers' own company list has to know the new entry too, not just the database.
  EXPECT_GE(handlers_.Companies()->IndexOfID(company.ID), 0);

  company.Fields.SetValue(1, "Harbour Toys Ltd");
  const TGUID first = company.ID;
  sheet_->Events.OnAddressChange(grid, company);
  EXPECT_EQ(company.ID, first);
  // The count stays at 1 and the name is the new one, so the second save changed the row instead
  // of adding another.
  EXPECT_EQ(server_.Query("SELECT count(*) || '|' || max(CompanyName) FROM Master_Companies"), "1|Harbour Toys Ltd");

  // A contact of an unknown company is not sent.
  TRVAddressInfo stray = TRVAddressInfo::CreateWith(TGUID{}, CreateGUID(), akContact);
  // The contact refers to a freshly made company ID that nobody stored. It is refused with a
  // message, and its own ID stays empty.
  sheet_->Events.OnAddressChange(grid, stray);
  EXPECT_TRUE(host_.Called("message Unknown Company ID in fmClient.DoUpdateAddress."));
  EXPECT_EQ(stray.ID, TGUID{});

  sheet_->Events.OnDeleteAddress(grid, company);
  const int deleted = handlers_.Companies()->IndexOfID(company.ID);
  // The deleted company may have left the list or may stay in it as inactive; both are accepted.
  // The test for a negative index comes first, so GetItem is not called with it.
  EXPECT_TRUE(deleted < 0 || !handlers_.Companies()->GetItem(deleted)->Active);
}

}  // namespace
}  // namespace rv
