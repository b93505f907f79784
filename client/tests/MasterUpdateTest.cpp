// Update from Master against the real server (the change-report fixture:
// P1's master price and P2's case pack changed after the retailer sheet
// saved them), for the product on screen and for chosen products run
// through the bulk frame, and the range texts of a long selection.
#include "client/MasterUpdate.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "client/ProductSheetWork.h"
#include "client/QuoteStatusView.h"
#include "client/tests/ChangeReportServer.h"
#include "core/codes/RequestCodes.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/SheetGridRoutines.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

// One object plays both hosts, so the single update and the bulk run work on the same forms and
// server. LogEvent, PostCurrentProduct and ReloadCurrentProduct belong to both interfaces, and one
// override serves each pair.
class MasterUpdateTest : public ::testing::Test, public TMasterUpdateHost, public TBulkFrameHost {
protected:
  MasterUpdateTest() {
    master_.LoadFromFile(server_.FormsFolder() + "RVMaster.rvx");
    retail_.LoadFromFile(server_.FormsFolder() + "Retail.rvx");
  }

  std::string Query(const std::string& sql) { return server_.Query(sql); }
  // Reads price and case pack straight from the database, as in "20.0|4.0", so a check sees what
  // was saved and not what the form holds.
  std::string Stored(const char* model) {
    return Query(std::string("SELECT Price || '|' || Pack FROM Retail_General WHERE ModelNumber = '") + model + "'");
  }
  // Another user sets the retailer product's status.
  void SetRetailStatus(const char* model, int word) {
    // A second connection under bob's name. The refusal texts name the last author, so the change
    // must not come from the fixture's own session.
    TRVClientPort other;
    server_.Open(other, "bob", "bob-pw");
    ASSERT_EQ(other.SetSheet("Retail", static_cast<std::int64_t>(retail_.QuoteInfo().FileVersion)), RESULT_OK);
    TRVProductDataGrid grid;
    grid.AddColumn("Retail_General", "stdRVStatus", dtInteger);
    grid.AddColumn("Retail_General", "stdLastAuthor", dtString);
    grid.AddColumn("Retail_General", "stdLastRevised", dtDateTime);
    const int row = grid.AddKeyRow(model, "", false);
    // Author and time are written together with the status, because the refusal text quotes all
    // three.
    grid.SetCell(grid.IndexOfColumn("*", "stdLastRevised"), row, FloatToStr(Norv_NowUTC()));
    grid.SetCellInt(grid.IndexOfColumn("*", "stdRVStatus"), row, word);
    grid.SetCell(grid.IndexOfColumn("*", "stdLastAuthor"), row, "bob");
    ASSERT_EQ(other.SetProducts(false, grid, 0, 0), RESULT_OK);
    other.Logoff();
  }
  std::vector<TRVProduct> Chosen(std::initializer_list<const char*> models) {
    std::vector<TRVProduct> out;
    for (const char* model : models) {
      TRVProduct p(model, "", "Product");
      p.Checked = p.InList = true;
      out.push_back(p);
    }
    return out;
  }
  TMasterUpdateSetup UpdateSetup() {
    // The function keeps a pointer to the fixture and reads dropMaster_ only when it runs, so a
    // test can set that any time before the bulk command starts.
    return {&retail_, [this](TRVProductDataGrid& master, TRVProductDataGrid& retail) {
              ASSERT_EQ(server_.Port().RetrieveRetailProducts("Retail_General", master, retail, false), RESULT_OK);
              // The row is taken from the master grid alone. From there on the two grids no longer
              // match row by row, which is the situation the test of chosen products needs.
              if (dropMaster_) master.DeleteRow(master.FindProduct(dropMaster_, ""));
            }};
  }

  // TMasterUpdateHost
  void LogEvent(const std::string&) override {}
  TRVForm* RetailerSheet() override { return &retail_; }
  std::string NodeText() override { return "P1 : Product"; }
  int ShowMessage(const TClientMessage& message) override {
    messages_.push_back(message);
    return answer_;
  }
  void PostCurrentProduct() override {}
  void SetBusy(bool) override {}
  TRVProductDataGrid& MasterRow(const std::string& model, const std::string& dash, bool potential) override {
    return work_.GetProductGrid(master_, &retail_, true, model, dash, true, potential);
  }
  // What the window's select event does: the product saved, then loaded.
  void ReloadCurrentProduct() override {
    // Stores the form's changes in the database, which is why Stored shows the new price after an
    // update. The count tells a test whether the update got this far.
    work_.UpdateCurrentProduct(retail_, false, false, "ann");
    ++reloads_;
  }

  // TBulkFrameHost
  void SetBusyCursor(bool) override {}
  void BeginProgress(const std::string&) override {}
  void Progress(int, int, int, const std::string& text) override { texts_.push_back(text); }
  bool Aborted() override { return false; }
  void EndProgress() override {}
  void SetLinkNotify(bool) override {}
  int FetchProducts(TRVProductDataGrid&) override {
    // This command brings its own fetch function, so a call from the frame would mean that the
    // wrong path was taken.
    ADD_FAILURE() << "the command fetches both grids itself";
    return 0;
  }
  void LoadProduct(TRVProductDataGrid& grid, int row) override { retail_.SetQuoteData(grid, nullptr, nullptr, row); }
  void StoreProduct(TRVProductDataGrid& output) override { FormToProductGrid(output, retail_, {.Mode = 1}); }
  void ClearModified() override { retail_.SetModified(false); }
  void SaveProducts(TRVProductDataGrid& output) override {
    ASSERT_EQ(server_.Port().SetProducts(false, output, 0, 0), RESULT_OK);
  }
  void ShowError(const std::string&, const std::string& text) override { ADD_FAILURE() << text; }
  void ShowErrors(const std::string&, const std::string&, const std::vector<std::string>& labels,
                  const std::vector<std::string>& messages) override {
    errorLabels_ = labels;
    errorMessages_ = messages;
  }

  // Declared first because work_ takes the server's port in its initialiser, and members are built
  // in the order of their declaration.
  test::TChangeReportServer server_;
  TRVForm master_, retail_;
  TProductSheetWork work_{server_.Port()};
  std::vector<TClientMessage> messages_;
  int answer_ = 0;
  int reloads_ = 0;
  // Null leaves the master grid complete.
  const char* dropMaster_ = nullptr;
  std::vector<std::string> texts_, errorLabels_, errorMessages_;
};

TEST_F(MasterUpdateTest, TheProductOnScreenTakesItsMasterDataUnlessLockedOrQuoted) {
  // The status proper is the low byte: 0x0101 & 255 = 1, so the first refused row is still Locked
  // although a higher bit is set. Status 3 lets the master's price of 24 through; the refused rows
  // keep 20.
  struct TCase {
    int Status;
    const char* Caption;  // the last message
    const char* Stored;
  } cases[] = {
      {3, "Update from Master", "24.0|4.0"},
      {0x0101, "Update Prohibited", "20.0|4.0"},
      {2, "Update Prohibited", "20.0|4.0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Status);
    SetRetailStatus("P1", c.Status);
    // Loaded after bob's change, so that the sheet on screen carries the new status.
    work_.LoadProduct(master_, &retail_, "P1", "");
    messages_.clear();
    reloads_ = 0;
    const bool updated = UpdateCurrentFromMaster(*this);
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(messages_.back().Caption, c.Caption);
    EXPECT_EQ(updated, c.Status == 3);
    EXPECT_EQ(reloads_, updated ? 1 : 0);
    EXPECT_EQ(Stored("P1"), c.Stored);
    if (updated) {
      // The rates are to be reviewed (the flag is stored as a boolean).
      EXPECT_EQ(Query("SELECT stdNeedRatesReview FROM Retail_General WHERE ModelNumber = 'P1'"), "1");
    } else {
      // Requires the text to begin with this sentence, up to "on". The date after it differs from
      // run to run and is not compared.
      EXPECT_EQ(messages_.back().Text.find("<Bfs8>P1 : Product<><fs9>was set to " +
                                           std::string(QuoteStatusName(c.Status & 255)) + " status by bob on "),
                0u)
          << messages_.back().Text;
    }
    // Back to the fixture's price for the next case.
    test::TChangeReportServer::Save(server_.Port(), false, "Retail_General", "P1", {{"Price", "20"}});
  }
}

// A product whose master row is missing must not shift the others onto
// the wrong master rows; a Locked product is listed, not updated.
TEST_F(MasterUpdateTest, ChosenProductsGetTheirOwnMasterRows) {
  dropMaster_ = "P1";
  SetRetailStatus("P3", 1);
  std::vector<TRVProduct> chosen = Chosen({"P1", "P2", "P3"});
  const TBulkOutcome outcome = RunBulkCommand(*this, MasterUpdateBulkCommand(UpdateSetup()), chosen);
  // Of the three products only P2 is saved: P1 has no master row and P3 is Locked. Both appear in
  // the error list, in the order of the selection.
  EXPECT_EQ(outcome.ProductsSaved, 1);
  EXPECT_EQ(Stored("P1"), "20.0|4.0");
  // The pack of 6 comes from P2's own master row. Matching by row number would have paired P2 with
  // another product once P1's row was gone.
  EXPECT_EQ(Stored("P2"), "20.0|6.0");  // P2's own new case pack
  EXPECT_EQ(Stored("P3"), "20.0|4.0");
  EXPECT_EQ(errorLabels_, (std::vector<std::string>{"P1 : Product", "P3 : Product"}));
  ASSERT_EQ(errorMessages_.size(), 2u);
  EXPECT_EQ(errorMessages_[0], "Not updated: the product has no master data");
  EXPECT_EQ(errorMessages_[1].rfind("Not updated: set to Locked status by bob on ", 0), 0u) << errorMessages_[1];
}

// The command's ranges end with their last index, unlike the other bulk
// commands.
TEST(MasterUpdateRangesTest, TheRangeTextsEndWithTheChunksLastIndex) {
  // Needs no server. It keeps only the progress texts that begin with "Please Wait" and drops the
  // rest, and any reported error fails the test.
  struct TTextHost : TBulkFrameHost {
    std::vector<std::string> Texts;
    void LogEvent(const std::string&) override {}
    void SetBusyCursor(bool) override {}
    void BeginProgress(const std::string&) override {}
    void Progress(int, int, int, const std::string& text) override {
      if (text.rfind("Please Wait", 0) == 0) Texts.push_back(text);
    }
    bool Aborted() override { return false; }
    void EndProgress() override {}
    void PostCurrentProduct() override {}
    void SetLinkNotify(bool) override {}
    int FetchProducts(TRVProductDataGrid&) override { return 0; }
    void LoadProduct(TRVProductDataGrid&, int) override {}
    // The row count becomes the second part of the key, so that the stored rows have different
    // keys and each chunk has something to save.
    void StoreProduct(TRVProductDataGrid& output) override { output.AddKeyRow("X", std::to_string(output.RowCount()), true); }
    void ClearModified() override {}
    void SaveProducts(TRVProductDataGrid&) override {}
    void ReloadCurrentProduct() override {}
    void ShowError(const std::string&, const std::string& text) override { ADD_FAILURE() << text; }
    void ShowErrors(const std::string&, const std::string&, const std::vector<std::string>& labels,
                    const std::vector<std::string>& messages) override {
      ADD_FAILURE() << labels.size() << " failed, first: " << messages.front();
    }
  } host;
  TRVForm sheet;
  sheet.PrepareAfterLoad(false, false);
  std::vector<TRVProduct> chosen;
  // 1500 products need two chunks: 0 to 1000 is 1001 products, and 1001 to 1499 the remaining 499.
  for (int i = 0; i < 1500; ++i) {
    // Starting at 10000 gives all the model numbers the same length, M10000 to M11499, so their
    // order as text is also their order in the selection.
    TRVProduct p("M" + std::to_string(10000 + i), "", "Product");
    p.Checked = p.InList = true;
    chosen.push_back(p);
  }
  // The fetch function leaves both grids empty, as only the texts matter here.
  RunBulkCommand(host, MasterUpdateBulkCommand({&sheet, [](TRVProductDataGrid&, TRVProductDataGrid&) {}}), chosen);
  EXPECT_EQ(host.Texts, (std::vector<std::string>{
                            "Please Wait.... Updating Products 0 to 1000", "Please Wait.... Saving Products 0 to 1000",
                            "Please Wait.... Updating Products 1001 to 1499",
                            "Please Wait.... Saving Products 1001 to 1499"}));
}

}  // namespace
}  // namespace rv
