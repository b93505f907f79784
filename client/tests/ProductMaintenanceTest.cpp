// The product maintenance's rules: the model-number conflict for a new or
// duplicated product, the bulk deletion over a recording host (retailer
// sheets skip products never created there, failures are collected, the
// summary chooses its message), the assortments of a product, the transfer
// script's field names, and a duplicate against the real server whose
// pictures are stored under the new key.
#include "client/ProductMaintenance.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "client/ClientError.h"
#include "client/tests/ChangeReportServer.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVPictureHolder.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

// Rows are added in the order given, and the tests rely on it when they use an index or expect a
// sequence.
void Fill(TRVProductList& list, std::initializer_list<std::tuple<const char*, const char*, const char*>> rows) {
  for (const auto& [model, dash, name] : rows) list.Add(model, dash, name);
}

// A conflict needs both the model number and the dash code to match, ignoring case. The caption
// blames the dash code when one was entered, otherwise the model number. A100 with the new dash
// code B is free, and A10 is not taken for the start of A100.
TEST(ProductMaintenanceTest, AnEnteredKeyThatExistsIsAConflictNamedByTheDashCode) {
  TRVProductList master;
  Fill(master, {{"A100", "", "Lamp"}, {"A100", "R", "Red lamp"}, {"B7", "", "<b>Bold"}});
  struct TCase {
    const char* Model;
    const char* Dash;
    const char* Caption;  // "" for none
    const char* Names;    // a text the message holds
  } cases[] = {
      {"A100", "", "Model Number Conflict", "A100 : Lamp"},
      {"a100", "r", "Dash Code Conflict", "A100 (R) : Red lamp"},
      {"A100", "B", "", ""},
      {"A10", "", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Model) + "/" + c.Dash);
    // The verb given here is put into the message, which is why the text below must hold "Unable
    // to create".
    const TClientMessage message = ModelDashConflict(master, "create", c.Model, c.Dash);
    EXPECT_EQ(message.Caption, c.Caption);
    if (*c.Caption) {
      EXPECT_NE(message.Text.find(c.Names), std::string::npos) << message.Text;
      EXPECT_NE(message.Text.find("Unable to create"), std::string::npos);
    }
  }
  // Product data is shown as text, never read as mark-up.
  EXPECT_EQ(ModelDashConflict(master, "duplicate", "B7", "").Text.find("<b>Bold"), std::string::npos);
}

// Deletes by key, failing the keys it is told to.
class TRecordingDeleteHost : public TDeleteProductsHost {
public:
  // Failing is set by a test before the run; Deleted and Shown are filled during it, in the order
  // of the calls.
  std::vector<std::string> Deleted, Shown, Failing;
  // A negative value means the run is never cancelled; 0 would cancel before the first product.
  int CancelAfter = -1;
  int Failed = 0;
  bool Cancelled() override { return CancelAfter >= 0 && static_cast<int>(Deleted.size()) >= CancelAfter; }
  void ShowDeleting(const std::string& text, int position, int count) override {
    Shown.push_back(text + " " + std::to_string(position) + "/" + std::to_string(count));
  }
  void DeleteProduct(const std::string& model, const std::string&) override {
    // The key is recorded before the failure is thrown, so Deleted lists attempts rather than
    // successes, and CancelAfter counts failed products too.
    Deleted.push_back(model);
    if (std::find(Failing.begin(), Failing.end(), model) != Failing.end())
      throw std::runtime_error("locked by bob");
  }
  void DeleteFailed() override { ++Failed; }
};

// Five checked products, P4 and P5 never created on the retailer sheet, P6
// unchecked.
void Selection(TRVProductList& list, bool allChecked) {
  Fill(list, {{"P1", "", "One"}, {"P2", "X", "Two"}, {"P3", "", "Three"}, {"P4", "", "Four"}, {"P5", "", "Five"},
              {"P6", "", "Six"}});
  for (int i = 0; i < list.Count(); ++i) {
    list.GetItem(i)->Checked = allChecked || i < 5;
    // P6 is on the sheet but may be unchecked, while P4 and P5 are checked but not on it, so the
    // two conditions for skipping a product are tested apart from each other.
    list.GetItem(i)->InList = i < 3 || i == 5;
  }
}

TEST(ProductMaintenanceTest, BulkDeletionTriesOnlyCheckedProductsOnTheSheetAndChoosesItsSummary) {
  {
    TRecordingDeleteHost host;
    TRVProductList list;
    Selection(list, false);
    // The selected product is given with a lower-case dash code and no name, so it must be
    // recognised by its key alone, ignoring case.
    const TRVProduct selected("P2", "x", "");
    // With true the list is treated as that of a retailer sheet and products not created there are
    // skipped. The cases further down pass false, and then P4 and P5 are tried as well.
    const TDeleteSummary summary = DeleteCheckedProducts(list, true, &selected, host);
    EXPECT_EQ(host.Deleted, (std::vector<std::string>{"P1", "P2", "P3"}));
    // The total of five counts the checked products, including P4 and P5, which are skipped later;
    // P6 is unchecked and not counted.
    EXPECT_EQ(host.Shown.front(), "Deleting P1 : One 1/5");
    EXPECT_EQ(host.Shown[1], "Deleting P2 (X) : Two 2/5");
    EXPECT_TRUE(summary.SelectedDeleted);
    const TClientMessage message = DeleteSummaryMessage(summary, list.Count());
    EXPECT_EQ(message.Caption, "Finished Deleting");
    EXPECT_EQ(message.Text, "<Bfs9>3 products deleted.");
  }
  struct TCase {
    const char* Name;
    bool AllChecked;
    const char* Caption;  // "" shows the errors dialog
  } cases[] = {
      {"every listed product checked and failing", true, "Error Deleting"},
      {"one left unchecked, every checked one failing", false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingDeleteHost host;
    host.Failing = {"P1", "P2", "P3", "P4", "P5", "P6"};
    TRVProductList list;
    Selection(list, c.AllChecked);
    const TDeleteSummary summary = DeleteCheckedProducts(list, false, nullptr, host);
    // Every attempt fails here and is still counted: six when all are checked, five when P6 is
    // left out.
    EXPECT_EQ(summary.Tried, c.AllChecked ? 6 : 5);
    EXPECT_EQ(host.Failed, summary.Tried);
    // The two lists run in parallel, one message for each failed product at the same index, so
    // they must stay equally long.
    ASSERT_EQ(summary.ErrorProducts.size(), summary.ErrorMessages.size());
    EXPECT_EQ(summary.ErrorProducts.front(), "P1 : One");
    EXPECT_EQ(summary.ErrorMessages.front(), "locked by bob");
    EXPECT_FALSE(summary.SelectedDeleted);
    // The summary compares failures with the length of the whole list. Six failures out of six
    // give the "Error Deleting" message; five out of six give an empty caption, which sends the
    // caller to the errors dialog.
    EXPECT_EQ(DeleteSummaryMessage(summary, list.Count()).Caption, c.Caption);
  }
}

TEST(ProductMaintenanceTest, CancellingStopsAfterTheCurrentProductAndCountsOnlyThoseTried) {
  TRecordingDeleteHost host;
  // The host reports the cancel once two products have been attempted, so the third is never
  // started and the summary speaks of two, not six.
  host.CancelAfter = 2;
  TRVProductList list;
  Selection(list, true);
  const TDeleteSummary summary = DeleteCheckedProducts(list, false, nullptr, host);
  EXPECT_EQ(summary.Tried, 2);
  EXPECT_EQ(DeleteSummaryMessage(summary, 6).Text, "<Bfs9>2 products deleted.");
}

TEST(ProductMaintenanceTest, AssortmentsAreTheSelectedProductAndTheMastersOfItsStyleNumbers) {
  TRVProductList master;
  Fill(master, {{"S1", "", "Chair"}, {"S2", "A", "Table"}, {"S2", "B", "Table"}});
  const TRVProduct selected("K1", "", "Kit");
  // Style numbers are trimmed and compared ignoring case, so " s2 " brings both dash codes of S2.
  // Blank numbers and the unknown S9 add nothing, and the selected product comes first.
  const std::vector<TRVProduct> found = AssortmentProducts(selected, {" s2 ", "", "S9"}, master);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].ModelNumber, "K1");
  EXPECT_EQ(found[2].DashCode, "B");
  // Only the selected product: fewer than two, "No Matches".
  EXPECT_EQ(AssortmentProducts(selected, {"  ", "S9"}, master).size(), 1u);
  EXPECT_EQ(NoAssortmentMatchesMessage().Caption, "No Matches");
}

// Field names go straight into the script's text. The first bad name holds a line break and would
// add an assignment to Q.Cost, so one name that is not an identifier makes the whole call throw,
// even beside a good one.
TEST(ProductMaintenanceTest, TheTransferScriptTakesOnlyIdentifiersAsFieldNames) {
  EXPECT_EQ(TransferDataScript({"Price", "Pack_2"}), "Q.Price = S.Price\nQ.Pack_2 = S.Pack_2\n");
  for (const char* bad : {"Price = 0\nQ.Cost", "A B", "", "9Lives"})
    EXPECT_THROW(TransferDataScript({"Price", bad}), ERVClientError) << bad;
}

TEST(ProductMaintenanceTest, ADuplicateIsANewProductWhosePicturesAreStoredUnderItsKey) {
  test::TChangeReportServer server;
  TRVForm master;
  master.LoadFromFile(server.FormsFolder() + "RVMaster.rvx");
  auto picture = std::make_unique<TrvcPicture>();
  picture->Name = "picFront";
  picture->RVLink().SetDataName("Front");
  picture->RVLink().SetDataTable("Picture");
  // The plain pointer is taken before the picture is moved into the page, which owns it from then
  // on; it stays usable as long as the form keeps the control.
  TrvcPicture* slot = picture.get();
  master.GetPage(0).AddControl(std::move(picture));
  // The link must be registered with the form's links as well as the control added to the page, so
  // that the picture takes part when the form's data is handled.
  master.GetLinks().AddControlLink(&slot->RVLink());
  master.GetLinks().SetData("P1", "ModelNumber", 0);
  master.GetLinks().SetData("", "DashCode", 0);
  master.GetLinks().SetData("12", "Price", 0);
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  slot->SetGraphic(image);
  // The form is marked as changed first, so the cleared flag afterwards shows that the duplicate
  // was stored.
  master.SetModified(true);

  DuplicateMasterProduct(master, server.Port(), "P9", "D");
  EXPECT_FALSE(master.GetModified());
  EXPECT_EQ(master.GetStatus(), 3);
  // The picture on the open form must carry the new key too, or it would still point at P1's
  // picture.
  EXPECT_EQ(slot->GetPictureInfo().ModelNumber, "P9");
  EXPECT_EQ(slot->GetPictureInfo().DashCode, "D");
  TRVProductList list;
  server.Port().RetrieveProductList(true, list);
  EXPECT_GE(list.IndexOf("P9", "D"), 0);
  EXPECT_GE(list.IndexOf("P1", ""), 0);  // the original stays
  int stored = 0;
  // The whole folder tree is searched by file name, so the test does not depend on where the
  // server keeps pictures. Exactly one file may carry both P9 and Front.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(server.Folder() + "/root"))
    if (entry.is_regular_file() && entry.path().filename().string().find("P9") != std::string::npos &&
        entry.path().filename().string().find("Front") != std::string::npos)
      ++stored;
  EXPECT_EQ(stored, 1);
}

}  // namespace
}  // namespace rv
