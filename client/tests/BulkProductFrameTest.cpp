// The bulk command frame with a host that records what the main window is
// asked to do and keeps a one-product "sheet" of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "client/BulkProductFrame.h"

namespace rv {
namespace {

// The "sheet" is just sheetModel: LoadProduct sets it and StoreProduct writes it to the output, so
// the rows that reach SaveProducts show which products went through load and store.
class TRecordingHost : public TBulkFrameHost {
public:
  std::vector<std::string> Calls;
  std::vector<int> FetchRows, SaveRows;
  std::vector<std::string> Texts;
  std::set<std::string> FailingModels;  // the change raises for these
  // Compared with the number of successful saves: -1 never aborts, 0 aborts at the first question
  // and 1 after the first saved chunk.
  int AbortAfterSaves = -1;
  bool FailSave = false;
  std::string SaveFailure = "disk full";
  // These start in the state that must hold again after a command, whether it ends normally or by
  // an exception.
  bool notify = true, busy = false, progressShown = false;
  std::string sheetModel;  // what the sheet holds
  std::vector<std::string> ErrorLabels;
  std::string ShownError, ErrorsInstructions;

  void LogEvent(const std::string& line) override { Calls.push_back("log " + line); }
  void SetBusyCursor(bool on) override { busy = on; }
  void BeginProgress(const std::string&) override { progressShown = true; }
  void Progress(int, int, int, const std::string& text) override { Texts.push_back(text); }
  bool Aborted() override { return AbortAfterSaves >= 0 && static_cast<int>(SaveRows.size()) >= AbortAfterSaves; }
  void EndProgress() override { progressShown = false; }
  void PostCurrentProduct() override { Calls.push_back("post"); }
  void SetLinkNotify(bool on) override { notify = on; }
  // The grid arrives with its key rows, whose number is the size of the fetch. The host adds a
  // ModelNumber column and fills it from the keys.
  int FetchProducts(TRVProductDataGrid& grid) override {
    FetchRows.push_back(grid.RowCount());
    const int model = grid.AddColumn("*", "ModelNumber", dtString);
    for (int row = 0; row < grid.RowCount(); ++row) grid.SetCell(model, row, grid.GetModelNumber(row));
    return 2000;
  }
  void LoadProduct(TRVProductDataGrid& grid, int row) override {
    // Set before the throw, so after a failed load the sheet holds the failed model. Storing it
    // then would add a row too many to the save.
    sheetModel = grid.GetModelNumber(row);
    if (FailingModels.count(sheetModel)) throw std::runtime_error("cannot load " + sheetModel);
  }
  void StoreProduct(TRVProductDataGrid& output) override { output.AddKeyRow(sheetModel, "", true); }
  void ClearModified() override {}
  void SaveProducts(TRVProductDataGrid& output) override {
    // Thrown before the row count is recorded, so SaveRows lists successful saves only and Aborted
    // does not count a failed one.
    if (FailSave) throw std::runtime_error(SaveFailure);
    SaveRows.push_back(output.RowCount());
  }
  void ReloadCurrentProduct() override { Calls.push_back("reload"); }
  void ShowError(const std::string& caption, const std::string& text) override { ShownError = caption + ": " + text; }
  void ShowErrors(const std::string&, const std::string& instructions, const std::vector<std::string>& labels,
                  const std::vector<std::string>&) override {
    ErrorsInstructions = instructions;
    ErrorLabels = labels;
  }
};

// The model number follows the index: index 0 is M100000 and index 1200 is M101200, so a test can
// place a failure in a chosen chunk.
std::vector<TRVProduct> Selection(int count, bool checked = true) {
  std::vector<TRVProduct> out;
  for (int i = 0; i < count; ++i) {
    TRVProduct p("M" + std::to_string(100000 + i), "", "Product");
    p.Checked = checked;
    out.push_back(p);
  }
  return out;
}

TBulkCommand Command(int* changes = nullptr) {
  TBulkCommand c;
  c.Name = "Test Command";
  c.AllFailedCaption = "All Failed";
  c.AllFailedText = "none";
  // The pointer is copied into the change, so the counter must outlive the command; with null
  // nothing is counted. The product itself is left as it is.
  c.Change = [changes](TRVProduct&) {
    if (changes) ++*changes;
  };
  return c;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(BulkProductFrameTest, ChunksOfAtMost1001WithTheirRangeTexts) {
  TRecordingHost host;
  auto selection = Selection(2500);
  int changes = 0;
  const TBulkOutcome outcome = RunBulkCommand(host, Command(&changes), selection);
  // 2500 products split into 1001 + 1001 + 498.
  EXPECT_EQ(host.FetchRows, (std::vector<int>{1001, 1001, 498}));
  EXPECT_EQ(host.SaveRows, (std::vector<int>{1001, 1001, 498}));
  EXPECT_EQ(changes, 2500);
  // The second number is the index after the chunk's last product, so neighbouring texts share a
  // number: 0 to 1001, 1001 to 2002, 2002 to 2500.
  for (const char* text : {"Please Wait.... Loading Products 0 to 1001", "Please Wait.... Saving Products 1001 to 2002",
                           "Please Wait.... Saving Products 2002 to 2500"})
    EXPECT_TRUE(Contains(host.Texts, text)) << text;
  EXPECT_EQ(outcome.ProductsSaved, 2500);
  // Everything put back.
  EXPECT_TRUE(host.notify);
  EXPECT_FALSE(host.busy);
  EXPECT_FALSE(host.progressShown);
  // The open product is posted before the work and reloaded once at the end, not once for each
  // chunk.
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"log Test Command", "post", "reload"}));
}

TEST(BulkProductFrameTest, ChunksWithoutCheckedProductsSendNothing) {
  TRecordingHost host;
  auto selection = Selection(2500, false);
  // Indexes 1500 and 1700 both lie in the second chunk, 1001 to 2001. The first and third hold
  // nothing checked, so there is one fetch and one save, each of two rows.
  selection[1500].Checked = true;
  selection[1700].Checked = true;
  RunBulkCommand(host, Command(), selection);
  EXPECT_EQ(host.FetchRows, std::vector<int>{2});
  EXPECT_EQ(host.SaveRows, std::vector<int>{2});
}

TEST(BulkProductFrameTest, FailuresGiveTheAllFailedMessageOrTheErrorsDialog) {
  // All checked products fail in both rows. With one of the three unchecked, the two failures are
  // not the whole selection, so the errors dialog appears in place of the all-failed message.
  struct TCase {
    bool OneUnchecked;
    bool AllFailedMessage;
  } cases[] = {{false, true}, {true, false}};
  for (const TCase& c : cases) {
    TRecordingHost host;
    auto selection = Selection(3);
    for (const TRVProduct& p : selection) host.FailingModels.insert(p.ModelNumber);
    if (c.OneUnchecked) selection[2].Checked = false;
    const TBulkOutcome outcome = RunBulkCommand(host, Command(), selection);
    EXPECT_EQ(!host.ShownError.empty(), c.AllFailedMessage);
    EXPECT_EQ(host.ErrorLabels.size(), c.AllFailedMessage ? 0u : 2u);
    // With no product left to store, no empty save may be sent.
    EXPECT_TRUE(host.SaveRows.empty());
    EXPECT_EQ(outcome.Messages.front(), "cannot load M100000");
  }
}

TEST(BulkProductFrameTest, AbortAfterTheFirstChunkReportsTheErrorsSoFar) {
  TRecordingHost host;
  auto selection = Selection(1500);
  // M100005 is in the first chunk and M101200, at index 1200, in the second. The first save thus
  // has 1001 - 1 = 1000 rows, and the abort comes before M101200 is loaded, so only one error is
  // listed.
  host.FailingModels = {"M100005", "M101200"};
  host.AbortAfterSaves = 1;
  const TBulkOutcome outcome = RunBulkCommand(host, Command(), selection);
  EXPECT_TRUE(outcome.Aborted);
  EXPECT_EQ(host.SaveRows, std::vector<int>{1000});
  EXPECT_EQ(host.ErrorLabels, std::vector<std::string>{"M100005 : Product"});
  EXPECT_NE(host.ErrorsInstructions.find("aborted"), std::string::npos);
  EXPECT_TRUE(host.notify);
}

TEST(BulkProductFrameTest, AFailedSaveStopsTheCommandAndKeepsTheErrors) {
  TRecordingHost host;
  auto selection = Selection(1500);
  host.FailingModels = {"M100001"};
  host.FailSave = true;
  const TBulkOutcome outcome = RunBulkCommand(host, Command(), selection);
  EXPECT_TRUE(outcome.ChunkFailed);
  // A single fetch shows that the second chunk was not started after the save failed.
  EXPECT_EQ(host.FetchRows.size(), 1u);
  EXPECT_NE(host.ShownError.find("disk full"), std::string::npos);
  // The load error from before the failed save must still be listed, next to the message for the
  // save itself.
  EXPECT_EQ(host.ErrorLabels, std::vector<std::string>{"M100001 : Product"});
  EXPECT_FALSE(host.busy);
}

// The engine's message is shown as text, never read as the dialog's mark-up.
TEST(BulkProductFrameTest, AFailedSaveShowsTheEnginesMessageAsText) {
  TRecordingHost host;
  auto selection = Selection(10);
  host.FailSave = true;
  host.SaveFailure = "disk <Bfs20>full";
  RunBulkCommand(host, Command(), selection);
  // The plain part of the message must remain while the tag must not appear in its raw form; how
  // it is written instead is left open.
  EXPECT_NE(host.ShownError.find("disk "), std::string::npos) << host.ShownError;
  EXPECT_EQ(host.ShownError.find("<Bfs20>"), std::string::npos) << host.ShownError;
}

TEST(BulkProductFrameTest, AFailingFetchStillPutsEverythingBack) {
  // Only the fetch differs from the recording host, so the state fields can be checked after the
  // throw.
  struct TThrowingHost : TRecordingHost {
    int FetchProducts(TRVProductDataGrid&) override { throw std::runtime_error("no server"); }
  } host;
  auto selection = Selection(5);
  // A failed fetch leaves the command as an exception, unlike a failed save, which is reported
  // through ChunkFailed. The state must be put back on this way out too.
  EXPECT_THROW(RunBulkCommand(host, Command(), selection), std::runtime_error);
  EXPECT_TRUE(host.notify);
  EXPECT_FALSE(host.busy);
  EXPECT_FALSE(host.progressShown);
}

}  // namespace
}  // namespace rv
