// The commands that change many products, against the real server: the
// loads-and-rates update (scopes 0, 1 and 2, Locked and Quoted products
// left alone), the rate request of a new product, a default applied to
// chosen products, decimal places, the multiple create/modify and review,
// with the tables read back through the sqlite3 shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "client/MultipleProducts.h"
#include "client/ProductSheetWork.h"
#include "client/ProductDefaults.h"
#include "client/RateUpdate.h"
#include "client/RatesEvents.h"
#include "client/SheetBulkFrame.h"
#include "client/tests/ChangeReportServer.h"
#include "core/codes/RequestCodes.h"
#include "core/data/Products.h"
#include "core/data/RateDataGrid.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVPage.h"
#include "sheets/form/SheetGridRoutines.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

constexpr const char* kTable = "Rated_General";

// The retailer sheet with two rates: Duty, and Freight in dollars; the main
// calculation adds the freight to the price, and Fabric takes defaults.
void AddRatedControls(TRVPage& page, bool badDuty) {
  // The control count in the name keeps two edits of one field apart: with badDuty the plain Duty
  // edit becomes edDuty0 and the float one edDuty2.
  auto add = [&page](std::unique_ptr<TRvcEdit> edit, const std::string& field) {
    edit->Name = "ed" + field + std::to_string(page.RVControlCount());
    edit->RVLink().SetDataName(field);
    edit->RVLink().SetDataTable(kTable);
    page.AddControl(std::move(edit));
  };
  // This plain edit goes in ahead of the float edit that carries the Duty rate, so the rate's
  // field is also linked by a control that is no float edit. That is the design the rates update
  // has to refuse.
  if (badDuty) add(std::make_unique<TRvcEdit>(), "Duty");
  for (const char* field : {"Price", "Duty", "Freight", "Landed", "Cost_FOB"}) {
    auto edit = std::make_unique<TRvcFloatEdit>();
    // The rate's name differs from its field: the dialog rows are matched by "Import Duty", while
    // Master_Rates is queried by RateFieldName 'Duty'.
    if (std::string(field) == "Duty") edit->RateName = "Import Duty";
    if (std::string(field) == "Freight") {
      edit->RateName = "Freight";
      edit->CurrencySymbol = "$";
    }
    add(std::move(edit), field);
  }
  add(std::make_unique<TRvcEdit>(), "Fabric");
}

// The two formulas give the tests their expected numbers. Landed follows a new freight, so price
// 10 with freight 4 must store 14, and Cost_FOB of a created product comes from the master's price
// instead of a typed cost.
void WriteRatedSheet(const std::string& file) {
  TRVForm sheet;
  sheet.QuoteInfo().Name = "Rated";
  sheet.QuoteInfo().MainTable = kTable;
  AddRatedControls(sheet.AddPage("Page"), false);
  sheet.CalcBlocks().GetBlock(sheet.CalcBlocks().IndexOf("ForwardCalcs")).SetText("Q.Landed = Q.Price + Q.Freight");
  sheet.CalcBlocks().GetBlock(sheet.CalcBlocks().IndexOf("Translations")).SetText("Q.Cost_FOB = M.Price\n");
  sheet.SaveToFile(file, false, true);
}

// The window as the commands see it, on the real port and the sheet.
class TTestHost : public TProductCommandsHost, public TSheetBulkFrame {
public:
  // The base class is constructed before sheet_ and masterMode_ are set, so it gets lambdas that
  // read them when called instead of their values. This also lets UseSheet switch the sheet for
  // the base's later work. The port and the forms are held by reference or pointer and must
  // outlive the host.
  TTestHost(TRVClientPort& port, TRVForm& sheet, TRVForm& master, bool masterMode)
      : TSheetBulkFrame(port, [this] { return sheet_; }, [this] { return masterMode_; }),
        port_(port),
        sheet_(&sheet),
        master_(master),
        masterMode_(masterMode) {}

  std::vector<std::string> Requests;  // the rate requests, in order
  std::vector<std::string> Captions;  // the messages shown
  // ErrorLabels is one flat list: the labels of successive ShowErrors calls are appended, with
  // nothing to tell which caption they came with.
  std::vector<std::string> ErrorCaptions, ErrorLabels;
  std::vector<TRVProduct> Products;
  // The default answer accepts the dialog without editing a row, which the commands must treat as
  // nothing to save.
  std::function<TRatesAnswer(TRatesDialogData&)> Rates = [](TRatesDialogData&) { return TRatesAnswer::Ok; };
  // When left empty, every choice is accepted. A test sets it to inspect the purpose, alter the
  // chosen list or return false for a cancelled choice.
  std::function<bool(int, std::vector<TRVProduct>&)> Choose;
  // Float places first, then currency places. A negative first entry cancels the question; a
  // negative second one leaves the currency places as the command passed them in.
  int Decimals[2] = {-1, -1};
  bool Retail = false;
  // Counts product fetches, so a test can show that a command stopped before reading any product.
  int Fetches = 0;

  void UseSheet(TRVForm& sheet) { sheet_ = &sheet; }

  // Answering 0 counts as "Yes" where a product is created on a sheet without rates, so changing
  // this value would turn that test's answer round.
  int ShowMessage(const TClientMessage& message) override {
    Captions.push_back(message.Caption);
    return 0;
  }
  TRatesAnswer ConfirmRates(TRatesDialogData& data) override { return Rates(data); }
  bool ReviewListShows(const TRVProduct&) override { return false; }
  void SetGroupEnabled(const std::string&, bool) override {}
  bool MasterUpdateEnabled() override { return true; }
  TBulkFrameHost& Frame() override { return *this; }
  void LogEvent(const std::string&) override {}
  TRVClientPort& Port() override { return port_; }
  // The request is noted before it is forwarded, so Requests shows the order in which the command
  // asked, even if the port call then fails.
  void FetchRates(TRVRateDataGrid& rates) override {
    Requests.push_back("1022");
    port_.RetrieveRates(rates);
  }
  void SaveRates(TRVRateDataGrid& rates) override {
    Requests.push_back("1030");
    port_.SetRates(rates);
  }
  TRVForm* ActiveSheet() override { return sheet_; }
  TRVForm* MasterSheet() override { return &master_; }
  bool MasterMode() override { return masterMode_; }
  void RefreshProductLists() override {}
  std::vector<TRVProduct> CurrentProducts() override { return Products; }
  bool SelectedProduct(TRVProduct&) override { return false; }
  std::string SelectedText() override { return "R1"; }
  // Hands over the whole Products list, unchecked entries included. The Checked flag says which
  // ones were chosen, so the command has to pass over the others itself.
  bool SelectProducts(int purpose, bool, const std::string&, std::vector<TRVProduct>& chosen) override {
    chosen = Products;
    return Choose ? Choose(purpose, chosen) : true;
  }
  TRatesAnswer RunRatesDialog(TRatesDialogData& data) override { return Rates(data); }
  bool AskDecimals(int& floatPlaces, int& currencyPlaces) override {
    if (Decimals[0] < 0) return false;
    floatPlaces = Decimals[0];
    if (Decimals[1] >= 0) currencyPlaces = Decimals[1];
    return true;
  }
  void ReviewShownProduct(TRVRateDataGrid&) override {}
  // The window posts the product on screen and loads it again.
  void ReloadShownProduct() override {
    // A disabled sheet posts nothing. The test of the current product therefore enables the sheet
    // after filling it.
    if (sheet_->Enabled()) TProductSheetWork(port_).UpdateCurrentProduct(*sheet_, masterMode_, false, "ann");
  }
  bool AllowMultiItemEdit() override { return true; }
  // Reports work to do once a checked product has a review state other than 0; an unchecked
  // product with such a state does not count.
  bool ShowReviewList(const std::vector<TRVProduct>& reviewed) override {
    for (const TRVProduct& p : reviewed)
      if (p.Checked && p.ReviewState != 0) return true;
    return false;
  }
  bool RetailSpecific() override { return Retail; }

  int FetchProducts(TRVProductDataGrid& grid) override {
    ++Fetches;
    return TSheetBulkFrame::FetchProducts(grid);
  }
  // A plain error fails the test at once. Errors that a test expects arrive through ShowErrors,
  // which records them instead.
  void ShowError(const std::string& caption, const std::string& text) override {
    ADD_FAILURE() << caption << ": " << text;
  }
  void ShowErrors(const std::string& caption, const std::string&, const std::vector<std::string>& labels,
                  const std::vector<std::string>&) override {
    ErrorCaptions.push_back(caption);
    ErrorLabels.insert(ErrorLabels.end(), labels.begin(), labels.end());
  }

private:
  TRVClientPort& port_;
  TRVForm* sheet_;
  TRVForm& master_;
  bool masterMode_;
};

// Members prepared here are fresh for each test, so a test may alter the sheet's formulas, the
// product list or the stored rates without affecting the next one.
class ProductCommandsTest : public ::testing::Test {
protected:
  ProductCommandsTest() {
    // The file has to exist before LoadFromFile reads it, and SetSheet below needs the FileVersion
    // that this load yields.
    WriteRatedSheet(server_.FormsFolder() + "Rated.rvx");
    std::vector<std::string> files;
    server_.Port().RetrieveSystemVersionList(files);
    master_.LoadFromFile(server_.FormsFolder() + "RVMaster.rvx");
    sheet_.LoadFromFile(server_.FormsFolder() + "Rated.rvx");
    // A fatal assertion cannot be used in a constructor, as it returns from the function, so a
    // failed opening is thrown. No test body then runs on a port without its sheet.
    if (server_.Port().SetSheet("Rated", static_cast<std::int64_t>(sheet_.QuoteInfo().FileVersion)) != RESULT_OK)
      throw std::runtime_error("the rated sheet did not open");
    // R1 without status, R2 Work In Progress, R3 Locked, R4 Quoted.
    const int statuses[] = {0, 3, 1, 2};
    // Each product is saved with its values first and gets its status in a second write, so the
    // Locked and Quoted ones already hold price 10, freight 1 and landed 11.
    for (int i = 0; i < 4; ++i) {
      const std::string model = "R" + std::to_string(i + 1);
      test::TChangeReportServer::Save(server_.Port(), false, kTable, model,
                                      {{"Price", "10"}, {"Freight", "1"}, {"Landed", "11"}});
      // This grid carries just the status and the revision time, which leaves the price, freight
      // and landed columns out of the second write.
      TRVProductDataGrid status;
      status.AddColumn(kTable, "stdRVStatus", dtInteger);
      status.AddColumn(kTable, "stdLastRevised", dtDateTime);
      const int row = status.AddKeyRow(model, "", false);
      status.SetCellInt(status.IndexOfColumn(kTable, "stdRVStatus"), row, statuses[i]);
      status.SetCell(status.IndexOfColumn(kTable, "stdLastRevised"), row, FloatToStr(Norv_NowUTC()));
      server_.Port().SetProducts(false, status, 0, 0);
      TRVProduct product(model, "", "");
      product.SetQuoteStatus(static_cast<std::uint8_t>(statuses[i]));
      // R1 to R3 start checked and R4 does not. Commands on chosen products thus meet the Locked
      // R3 by default, while R4 has to be checked by the test that wants a Quoted one.
      product.Checked = i < 3;
      host_.Products.push_back(product);
    }
  }

  // Tries the folder's files in turn and returns the first successful answer, because the caller
  // does not know which file holds the table. A file without the table makes the shell exit with
  // an error and is passed over. If none answers, the test is marked failed and an empty string
  // comes back.
  std::string Query(const std::string& sql) {
    const std::string folder = server_.Folder() + "/root/Databases/Alpha.RV5";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      // The write-ahead log is no database by itself; sqlite3 reads it along with its main file.
      if (!entry.is_regular_file() || entry.path().extension() == ".sqlite-wal") continue;
      auto run = test::RunCommand("sqlite3 -readonly " + test::ShellQuote(entry.path().string()) + " " +
                                  test::ShellQuote(sql) + " 2>/dev/null");
      if (run.exitCode != 0) continue;
      while (!run.output.empty() && run.output.back() == '\n') run.output.pop_back();
      return run.output;
    }
    ADD_FAILURE() << "no table in " << folder << " answers " << sql;
    return {};
  }
  // Gives one line such as "R1=1.0 R2=1.0", ordered by the inner SELECT. Joining a NULL with ||
  // gives NULL, and group_concat skips NULLs, so a product with an empty field would vanish from
  // the line. Callers wrap fields that may be unset in ifnull.
  std::string Rows(const std::string& fields) {
    return Query("SELECT group_concat(ModelNumber || '=' || " + fields + ", ' ') FROM (SELECT * FROM " + kTable +
                 " ORDER BY ModelNumber)");
  }
  // The dialog's answer: the rate of the row named typed as given.
  static std::function<TRatesAnswer(TRatesDialogData&)> Type(const std::string& rate, const std::string& text,
                                                              int scope) {
    // The arguments are captured by value because the function is called after Type has returned.
    // A rate name that matches no row edits nothing, yet the scope is still set.
    return [rate, text, scope](TRatesDialogData& data) {
      for (TRateRow& row : data.Rows)
        if (row.Description == rate) row.Value = text;
      data.Scope = scope;
      return TRatesAnswer::Ok;
    };
  }

  // Declaration order matters: host_ refers to the server's port and to both forms, so they must
  // be constructed before it and destroyed after it.
  test::TChangeReportServer server_;
  TRVForm master_, sheet_;
  TTestHost host_{server_.Port(), sheet_, master_, false};
};

TEST_F(ProductCommandsTest, ADecimalCommaRateIsStoredWithAPointAndOnlyTheRatesAreSent) {
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  host_.Rates = Type("Import Duty", "0,5", rsRatesOnly);
  // Landed and the revision time are compared together, so even a product rewritten with unchanged
  // values would show.
  const std::string before = Rows("Landed || ':' || stdLastRevised");
  UpdateLoadsAndRates(host_, comma);
  // The rates are fetched, saved and fetched again. Products stay out of it because the scope is
  // rsRatesOnly.
  EXPECT_EQ(host_.Requests, (std::vector<std::string>{"1022", "1030", "1022"}));
  EXPECT_EQ(Query("SELECT RateValue FROM Master_Rates WHERE RateFieldName = 'Duty'"), "0.5");
  EXPECT_EQ(Rows("Landed || ':' || stdLastRevised"), before);
  // Nothing edited: only the two fetches.
  host_.Requests.clear();
  host_.Rates = [](TRatesDialogData&) { return TRatesAnswer::Ok; };
  UpdateLoadsAndRates(host_, comma);
  EXPECT_EQ(host_.Requests, (std::vector<std::string>{"1022", "1022"}));
}

TEST_F(ProductCommandsTest, AllProductsTakeANewFreightExceptLockedAndQuotedOnes) {
  host_.Rates = Type("Freight", "4", rsAllProducts);
  const std::string locked = Query(std::string("SELECT stdLastRevised FROM ") + kTable + " WHERE ModelNumber='R3'");
  UpdateLoadsAndRates(host_);
  // R1 and R2 are recalculated as 10 + 4 = 14, while R3 and R4 keep 10 + 1 = 11. R3's unchanged
  // revision time shows that it was not even rewritten with its old values.
  EXPECT_EQ(Rows("Freight || ':' || Landed"), "R1=4.0:14.0 R2=4.0:14.0 R3=1.0:11.0 R4=1.0:11.0");
  EXPECT_EQ(Query(std::string("SELECT stdLastRevised FROM ") + kTable + " WHERE ModelNumber='R3'"), locked);
  EXPECT_TRUE(host_.ErrorCaptions.empty());  // left out silently
}

TEST_F(ProductCommandsTest, AChosenQuotedProductIsListedAsSkippedAndKeepsItsRates) {
  // R1 stays checked from the fixture, so the choice is one product that may change and one that
  // may not. Unlike the update of all products, a chosen product that is left out has to be
  // reported.
  host_.Products[3].Checked = true;  // R4, Quoted
  host_.Products[1].Checked = host_.Products[2].Checked = false;
  host_.Rates = Type("Freight", "2", rsChosenProducts);
  UpdateLoadsAndRates(host_);
  EXPECT_EQ(Rows("Freight"), "R1=2.0 R2=1.0 R3=1.0 R4=1.0");
  EXPECT_EQ(host_.ErrorCaptions, std::vector<std::string>{"Rates Not Updated"});
  EXPECT_EQ(host_.ErrorLabels, std::vector<std::string>{"R4 : "});
}

TEST_F(ProductCommandsTest, ACancelledChoiceOrARateOnAnotherControlSavesNothing) {
  const std::string rates = Query("SELECT group_concat(RateFieldName || '=' || RateValue) FROM Master_Rates");
  host_.Rates = Type("Freight", "9", rsChosenProducts);
  host_.Choose = [](int purpose, std::vector<TRVProduct>&) {
    EXPECT_EQ(purpose, 17);
    return false;
  };
  UpdateLoadsAndRates(host_);
  // The choice comes before the rates are saved, so cancelling it leaves just the first fetch and
  // the typed 9 reaches neither Master_Rates nor a product.
  EXPECT_EQ(host_.Requests, std::vector<std::string>{"1022"});
  EXPECT_EQ(Rows("Freight"), "R1=1.0 R2=1.0 R3=1.0 R4=1.0");
  EXPECT_EQ(Query("SELECT group_concat(RateFieldName || '=' || RateValue) FROM Master_Rates"), rates);

  TRVForm bad;
  bad.QuoteInfo().MainTable = kTable;
  AddRatedControls(bad.AddPage("Page"), true);
  bad.PrepareAfterLoad(false, false);
  host_.UseSheet(bad);
  host_.Requests.clear();
  // The inner handler checks the message and rethrows, so that EXPECT_THROW can still check the
  // type.
  EXPECT_THROW(
      {
        try {
          UpdateLoadsAndRates(host_);
        } catch (const ERateDesignError& e) {
          EXPECT_STREQ(e.what(), "SHEET DESIGN ERROR: Rates must use float controls.");
          throw;
        }
      },
      ERateDesignError);
  // The design error comes after the fetch but before any save.
  EXPECT_EQ(host_.Requests, std::vector<std::string>{"1022"});
}

TEST_F(ProductCommandsTest, ANewProductTakesTheStoredRatesOrAsksForTheCurrentProductOnly) {
  TRVRateDataGrid stored;
  // The server is given freight 3 while the local grids are copied from the sheet, so a 3 in the
  // result must come from the stored rates.
  stored.Assign(sheet_.GetRates());
  stored.SetRateValue(stored.FindRate(kTable, "Freight"), 3);
  server_.Port().SetRates(stored);
  TRVRateDataGrid rates, saved;
  rates.Assign(sheet_.RateGrid());
  saved.Assign(rates);
  EXPECT_TRUE(GetRatesForNewProduct(host_, sheet_, rates, saved, true));
  EXPECT_EQ(rates.GetRateValue(rates.FindRate(kTable, "Freight")), 3);
  EXPECT_TRUE(host_.Captions.empty());
  // The sheet's request passes the sheet's own grid.
  EXPECT_TRUE(GetRatesForNewProduct(host_, sheet_, sheet_.RateGrid(), saved, true));
  // Here the grid to fill is the sheet's own. Clearing it before reading from it would lose the
  // rates, so both rows, Duty and Freight, must still be there.
  ASSERT_EQ(sheet_.RateGrid().RowCount(), 2);
  EXPECT_EQ(sheet_.RateGrid().GetRateValue(sheet_.RateGrid().FindRate(kTable, "Freight")), 3);

  // With false as the last argument the dialog is asked, and its typed 5 replaces the stored 3. A
  // cancelled dialog makes the call return false.
  host_.Rates = Type("Freight", "5", rsRatesOnly);
  EXPECT_TRUE(GetRatesForNewProduct(host_, sheet_, rates, saved, false));
  EXPECT_EQ(rates.GetRateValue(rates.FindRate(kTable, "Freight")), 5);
  EXPECT_EQ(host_.Captions, std::vector<std::string>{"Rates Change for Current Product"});
  host_.Rates = [](TRatesDialogData&) { return TRatesAnswer::Cancel; };
  EXPECT_FALSE(GetRatesForNewProduct(host_, sheet_, rates, saved, false));

  // With no rates there is nothing to type, so a plain question stands in for the dialog.
  TRVRateDataGrid none;
  host_.Captions.clear();
  EXPECT_TRUE(GetRatesForNewProduct(host_, sheet_, none, none, false));  // "Yes"
  EXPECT_EQ(host_.Captions, std::vector<std::string>{"Create Product"});
}

TEST_F(ProductCommandsTest, ADefaultAppliedToChosenProductsLeavesTheLockedOneWithoutAnError) {
  ApplyDefaultToSelected(host_, sheet_, "Fabric", 0, "Cotton", "Cotton");
  // R3 is checked but Locked and R4 is not checked, so both stay empty for different reasons, and
  // neither causes an error message.
  EXPECT_EQ(Rows("ifnull(Fabric, '')"), "R1=Cotton R2=Cotton R3= R4=");
  EXPECT_TRUE(host_.ErrorCaptions.empty());
  EXPECT_EQ(host_.Captions, std::vector<std::string>{"Apply Default to Selected Products"});
}

TEST_F(ProductCommandsTest, DecimalsForChosenProductsAreStoredAsTextsAndNeedBothFields) {
  // The second entry stays negative, so the command stores its own starting value for the currency
  // places, which gives 3:0. R3 is checked and Locked, hence listed; R4 was not chosen, hence
  // absent from the errors.
  host_.Decimals[0] = 3;  // the currency places stay the product's empty value
  SetDecimalPrecisionMultiple(host_);
  EXPECT_EQ(Rows("ifnull(stdDecimalPlacesFloat, '') || ':' || ifnull(stdDecimalPlacesCurrency, '')"),
            "R1=3:0 R2=3:0 R3=: R4=:");
  EXPECT_EQ(host_.ErrorLabels, std::vector<std::string>{"R3 : "});

  // A sheet linking only the float places.
  TRVForm partial;
  partial.QuoteInfo().MainTable = kTable;
  TRVPage& page = partial.AddPage("Page");
  AddRatedControls(page, false);
  auto places = std::make_unique<TRvcIntEdit>();
  places->Name = "edPlaces";
  places->RVLink().SetDataName("stdDecimalPlacesFloat");
  places->RVLink().SetDataTable(kTable);
  page.AddControl(std::move(places));
  // Prepared, then linking only its controls' fields (no currency places).
  partial.PrepareAfterLoad(false, false);
  // Clearing has to follow PrepareAfterLoad. Adding back the controls' own links leaves the float
  // places linked and the currency places unknown.
  partial.GetLinks().Clear();
  page.ForEachControl([&partial](TComponent& control) {
    if (auto* edit = dynamic_cast<TRvcEdit*>(&control)) partial.GetLinks().AddControlLink(&edit->RVLink());
  });
  // These check the set-up itself, so that the error below can be put down to the missing currency
  // field.
  ASSERT_FALSE(partial.GetFloatEdits().empty());
  ASSERT_LT(partial.GetLinks().IndexOf("stdDecimalPlacesCurrency", 0), 0);
  host_.UseSheet(partial);
  host_.Fetches = 0;
  try {
    SetDecimalPrecisionMultiple(host_);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Field stdDecimalPlacesCurrency.0 not found.");
  }
  // Both fields are looked up before any product is read, so a sheet lacking one changes nothing.
  EXPECT_EQ(host_.Fetches, 0);
}

TEST_F(ProductCommandsTest, TheCurrentProductIsCalculatedWithItsNewDecimalsBeforeItIsStored) {
  // Landed now repeats the decimal places that the calculation saw. The stored 4.0 therefore
  // proves that the new value was set before the sheet was calculated and posted.
  sheet_.CalcBlocks().GetBlock(sheet_.CalcBlocks().IndexOf("ForwardCalcs")).SetText("Q.Landed = Q.stdDecimalPlacesFloat");
  sheet_.PrepareAfterLoad(false, false);
  TRVProductDataGrid grid;
  grid.AddKeyRow("R1", "", true);
  ASSERT_EQ(server_.Port().RetrieveMultipleProducts(false, kTable, grid, false), RESULT_OK);
  sheet_.SetQuoteData(grid, nullptr, nullptr, 0);
  sheet_.SetEnabled(true);
  host_.Decimals[0] = 4;
  host_.Decimals[1] = 2;
  SetDecimalPrecision(host_);
  EXPECT_EQ(Query(std::string("SELECT stdDecimalPlacesFloat || ':' || stdDecimalPlacesCurrency || ':' || Landed FROM ") +
                  kTable + " WHERE ModelNumber = 'R1'"),
            "4:2:4.0");
  // Cancelled: nothing is written.
  host_.Decimals[0] = -1;
  // The sheet holds 1 while the table holds 4, so a write after the cancelled question would show
  // in the query.
  sheet_.GetLinks().SetData("1", "stdDecimalPlacesFloat", 0);
  sheet_.SetModified(false);
  SetDecimalPrecision(host_);
  EXPECT_EQ(Query(std::string("SELECT stdDecimalPlacesFloat FROM ") + kTable + " WHERE ModelNumber = 'R1'"), "4");
}

TEST_F(ProductCommandsTest, RetailSpecificCreationIgnoresTypedCostsAndSkipsAProductGoneFromTheMaster) {
  host_.Retail = true;
  host_.Products.clear();
  for (const char* model : {"P1", "P2", "P3"}) {
    TRVProduct product(model, "", "");
    // Marks the product as not yet on the sheet, which makes it one to create.
    product.InList = false;
    product.Checked = true;
    product.CostFOB = "99";
    host_.Products.push_back(product);
  }
  // P3 is still in the chosen list but no longer in the master, so it must be reported while P1
  // and P2 are created. Their costs come from the Translations formula, not from the typed 99.
  server_.Port().DeleteProductByKey(true, "P3", "");
  CreateModifyMultiple(host_, false);
  EXPECT_EQ(Query(std::string("SELECT group_concat(ModelNumber || '=' || Cost_FOB, ' ') FROM (SELECT * FROM ") +
                  kTable + " WHERE ModelNumber LIKE 'P%' ORDER BY ModelNumber)"),
            "P1=12.0 P2=10.0");
  EXPECT_EQ(host_.ErrorCaptions, std::vector<std::string>{"Products Not Created"});
  EXPECT_EQ(host_.ErrorLabels, std::vector<std::string>{"P3 : "});
}

TEST_F(ProductCommandsTest, ReviewingProductsThatNeedNothingEndsWithReviewComplete) {
  // In master mode the active sheet is the master itself, so this test needs its own host; the
  // fixture's host is bound to the retailer sheet.
  TTestHost master(server_.Port(), master_, master_, true);
  for (const char* model : {"P1", "P2"}) {
    TRVProduct product(model, "", "");
    product.Checked = true;
    master.Products.push_back(product);
  }
  ReviewMultipleProducts(master);
  EXPECT_EQ(master.Captions, std::vector<std::string>{"Review Complete"});
}

TEST(FirstRatesTest, OnlyASheetWithoutProductsAndWithAllRatesZeroAsksForRates) {
  TRVRateDataGrid rates;
  // A product counts as being on the sheet unless InList is cleared, which is why the case below
  // with a plainly constructed product expects false.
  std::vector<TRVProduct> uncreated(1, TRVProduct("M1", "", ""));
  uncreated[0].InList = false;
  EXPECT_FALSE(SheetNeedsFirstRates(uncreated, rates));  // no rates at all
  const int duty = rates.AddRate(kTable, "Duty", "Duty", 0, 0, 0);
  rates.AddRate(kTable, "Freight", "Freight", 0, 0, 0);
  EXPECT_TRUE(SheetNeedsFirstRates(uncreated, rates));
  EXPECT_FALSE(SheetNeedsFirstRates({TRVProduct("M1", "", "")}, rates));  // a product on the sheet
  // One rate other than zero is enough to stop the question, even though Freight is still 0.
  rates.SetRateValue(duty, 0.5);
  EXPECT_FALSE(SheetNeedsFirstRates(uncreated, rates));
}

// The sheet's requests reach the window's handlers once the sheet is bound.
class TRecordingEvents : public TRatesEventsHost {
public:
  std::vector<std::string> Calls;
  // Refusing the rates makes InitNewProduct return false, so the test can tell that the handler's
  // answer reached the sheet.
  bool DoGetRates(TRVForm&, TRVRateDataGrid& rates, TRVRateDataGrid&, bool quiet) override {
    Calls.push_back("rates " + std::to_string(rates.RowCount()) + (quiet ? " quiet" : ""));
    return false;
  }
  void DoApplyDefaultToSelected(TRVForm&, const std::string& field, int position, const std::string& value,
                                const std::string& text) override {
    Calls.push_back("default " + field + "." + std::to_string(position) + " " + value + "|" + text);
  }
};

TEST_F(ProductCommandsTest, TheSheetsRateAndDefaultRequestsReachTheirHandlers) {
  TRecordingEvents events;
  BindRatesEvents(sheet_, events);
  // The refusal from the recording handler has to stop the new product. The same call succeeds
  // once the handlers are unbound, so nothing else was in its way.
  EXPECT_FALSE(sheet_.InitNewProduct("N1", "", nullptr, true));
  TRvcEdit* fabric = nullptr;
  sheet_.GetPage(0).ForEachControl([&fabric](TComponent& control) {
    if (auto* edit = dynamic_cast<TRvcEdit*>(&control); edit && edit->RVLink().DataName() == "Fabric") fabric = edit;
  });
  ASSERT_NE(fabric, nullptr);
  ASSERT_TRUE(fabric->OnApplyDefault);
  fabric->OnApplyDefault(&fabric->RVLink(), "Cotton", "Cotton fabric");
  EXPECT_EQ(events.Calls, (std::vector<std::string>{"rates 2 quiet", "default Fabric.0 Cotton|Cotton fabric"}));
  // The events object is local and is destroyed before the fixture's sheet, so the sheet must let
  // go of it here.
  UnbindRatesEvents(sheet_);
  EXPECT_TRUE(sheet_.InitNewProduct("N1", "", nullptr, true));
}

}  // namespace
}  // namespace rv
