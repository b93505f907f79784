// The quote status commands of the product on screen with a host that
// records the questions, and the bulk command's change of chosen products.
#include "client/ProductStatusCommands.h"

#include <gtest/gtest.h>

#include "client/QuoteStatusView.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"

namespace rv {
namespace {

// Stands in for the frame around the status commands, with a real sheet, preset answers and a
// record of questions, dates and reviews. A command reads the word in stdRVStatus, may ask through
// ShowMessage and, if the answer is button 0, writes the new word and the author and marks the
// sheet modified. The low byte of the word is the quote status, 1 for locked, 2 for quoted and 3
// for work in progress; the high byte survives a change. The bulk command uses no host: it works
// on grids through callbacks.
class TRecordingStatusHost : public TProductStatusHost {
public:
  TRecordingStatusHost() {
    Sheet.PrepareAfterLoad(false, false);
    Sheet.SetEnabled(true);
  }
  TRVForm Sheet;
  bool Master = false, MayChange = true;
  int Answer = 0;          // the button pressed
  std::uint8_t Chosen = 0; // the dialog's status
  std::vector<TClientMessage> Asked;
  std::vector<double> StatusDates;
  int Reviews = 0;

  void LogEvent(const std::string&) override {}
  TRVForm* ActiveSheet() override { return &Sheet; }
  bool MasterSheet() override { return Master; }
  bool MayChangeStatus() override { return MayChange; }
  std::string NodeText() override { return "P1 : Kettle"; }
  std::string UserName() override { return "alice"; }
  int ShowMessage(const TClientMessage& message) override {
    Asked.push_back(message);
    return Answer;
  }
  std::uint8_t AskStatus(bool, std::uint8_t) override { return Chosen; }
  double ServerTime() override { return 46000.25; }
  void ShowFormStatus(TRVForm&, double date) override { StatusDates.push_back(date); }
  void ReviewProduct(TRVForm&) override { ++Reviews; }

  void Show(std::uint16_t word, const std::string& author) {
    Sheet.GetLinks().SetDataAsInteger("stdRVStatus", 0, word);
    Sheet.GetLinks().SetData(author, "stdLastAuthor", 0);
    Sheet.SetModified(false);
  }
  std::string Author() { return Sheet.GetLinks().GetData("stdLastAuthor", 0); }
  int Word() { return Sheet.GetLinks().GetDataAsInteger("stdRVStatus", 0); }
};

TEST(ProductStatusCommandsTest, EachItemAsksItsQuestionAndMarksTheSheetOnYes) {
  // 0x0103 is 259 and becomes 257, since only the low byte goes from 3 to 1. Moving from no status
  // to work in progress succeeds although the answer is 1, because no question is asked. Only a
  // change to work in progress leads to a review; locking and quoting do not.
  struct TCase {
    const char* Name;
    bool (*Command)(TProductStatusHost&);
    std::uint16_t Before;
    int Answer;
    const char* Caption;  // "" asks nothing
    int After;            // the status word
    int Reviews;
  } cases[] = {
      {"lock", SetStatusLocked, 3, 0, "Set Status Locked", 1, 0},
      {"lock a closeout", SetStatusLocked, 0x0103, 0, "Set Status Locked", 257, 0},
      {"lock refused", SetStatusLocked, 3, 1, "Set Status Locked", 3, 0},
      {"quote", SetStatusQuoted, 3, 0, "Set Status Quoted", 2, 0},
      {"unlock", SetStatusWorkInProgress, 1, 0, "Product Locked", 3, 1},
      {"unquote", SetStatusWorkInProgress, 2, 0, "Product Quoted", 3, 1},
      {"unlock refused", SetStatusWorkInProgress, 1, 1, "Product Locked", 1, 0},
      {"none to work in progress", SetStatusWorkInProgress, 0, 1, "", 3, 1},
      {"already locked", SetStatusLocked, 1, 0, "", 1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingStatusHost host;
    host.Show(c.Before, "bob");
    host.Answer = c.Answer;
    const bool changed = c.Command(host);
    EXPECT_EQ(host.Word(), c.After);
    // The return value must be true exactly when the word differs, so a refused or pointless
    // command reports false.
    EXPECT_EQ(changed, host.Word() != c.Before);
    ASSERT_EQ(host.Asked.size(), std::string(c.Caption).empty() ? 0u : 1u);
    if (!host.Asked.empty()) {
      EXPECT_EQ(host.Asked[0].Caption, c.Caption);
    }
    // A change credits the user, shows the server's time and waits for
    // the product's save.
    EXPECT_EQ(host.Author(), changed ? "alice" : "bob");
    EXPECT_EQ(host.Sheet.GetModified(), changed);
    EXPECT_EQ(host.StatusDates, changed ? std::vector<double>{46000.25} : std::vector<double>{});
    EXPECT_EQ(host.Reviews, c.Reviews);
  }
}

TEST(ProductStatusCommandsTest, UnlockingAnotherUsersLockNamesHimAndASheetNobodyMayEditIsLeftAlone) {
  TRecordingStatusHost host;
  host.Show(1, "bob");
  // The host's default answer is button 0, but this part looks only at the wording and the picture
  // of the question.
  RequestUnlock(host);
  ASSERT_EQ(host.Asked.size(), 1u);
  EXPECT_NE(host.Asked[0].Text.find("This will override the Locked status set by bob."), std::string::npos);
  EXPECT_EQ(host.Asked[0].Picture, 62);

  TRecordingStatusHost readOnly;
  readOnly.Show(1, "bob");
  // Without the right to change the status the command ends before the question, so the user is
  // not asked about something that could not be done.
  readOnly.MayChange = false;
  RequestUnlock(readOnly);
  EXPECT_TRUE(readOnly.Asked.empty());
  EXPECT_EQ(readOnly.Word(), 1);

  TRecordingStatusHost empty;
  // A disabled sheet stands for no product on screen; the command returns false without a
  // question.
  empty.Sheet.SetEnabled(false);
  EXPECT_FALSE(SetStatusLocked(empty));
  EXPECT_TRUE(empty.Asked.empty());
}

TEST(ProductStatusCommandsTest, TheDialogRunsTheItemOfTheChosenStatus) {
  // Each row starts at status 3 with the default answer 0, so a chosen status takes effect unless
  // it is 0, the current one, or Quoted on the master sheet, where the word stays 3.
  struct TCase {
    bool Master;
    std::uint8_t Chosen;
    int After;
  } cases[] = {
      {false, 0, 3},  // cancelled
      {false, 3, 3},  // unchanged
      {false, 1, 1},
      {false, 2, 2},
      {true, 2, 3},  // the master sheet has no Quoted status
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Chosen));
    TRecordingStatusHost host;
    host.Master = c.Master;
    host.Show(3, "alice");
    host.Chosen = c.Chosen;
    SetProductStatus(host);
    EXPECT_EQ(host.Word(), c.After);
  }
  EXPECT_FALSE(StatusMenuState(true, 2).QuotedVisible);
  EXPECT_TRUE(StatusMenuState(false, 0).QuotedVisible);
  // A product without a status is shown as work in progress, so 0 checks the item of 3.
  EXPECT_EQ(StatusMenuState(false, 0).Checked, 3);
  EXPECT_EQ(StatusMenuState(false, 2).Checked, 2);
}

// The chunk as the frame hands it over: another user's lock is kept unless
// the user agrees, and only the status columns are saved.
TEST(ProductStatusCommandsTest, TheBulkCommandKeepsAnotherUsersLockUnlessTheUserAgrees) {
  for (const bool agree : {false, true}) {
    SCOPED_TRACE(agree);
    TRVProductDataGrid fetched;
    fetched.AddColumn("Master_General", "stdRVStatus", dtInteger);
    fetched.AddColumn("Master_General", "stdLastAuthor", dtString);
    fetched.AddColumn("Master_General", "Price", dtFloat);
    // The indexes are used again inside the Fetch callback; that works because the grid handed to
    // it is this one, with the same columns.
    const int status = fetched.IndexOfColumn("*", "stdRVStatus"), author = fetched.IndexOfColumn("*", "stdLastAuthor");
    std::vector<std::string> asked;
    TStatusBulkSetup setup;
    setup.Change = {.Status = kStatusQuoted, .UserName = "alice", .NowUtc = 46000};
    // Plays the server: A comes back locked by bob with a high byte of 1, B as bob's work in
    // progress, which needs no consent.
    setup.Fetch = [&](TRVProductDataGrid& keys) {
      for (int row = 0; row < keys.RowCount(); ++row) {
        keys.SetCellInt(status, row, keys.GetModelNumber(row) == "A" ? 0x0101 : 3);
        keys.SetCell(author, row, "bob");
      }
    };
    setup.OverrideLocks = [&](const std::vector<std::string>& labels) {
      asked = labels;
      return agree;
    };
    const TBulkCommand command = StatusBulkCommand(setup);
    for (const char* model : {"A", "B"}) fetched.AddKeyRow(model, "", false);
    // The command's Fetch runs the callback above and then asks about foreign locks, so the
    // question is already recorded before a single row is changed.
    command.Fetch(fetched);
    EXPECT_EQ(asked, std::vector<std::string>{"A"});
    TRVProductDataGrid output;
    // An empty product is enough, as the decision rests on the grid row and the answer given
    // during Fetch.
    const TRVProduct any;
    for (int row = 0; row < fetched.RowCount(); ++row)
      if (command.Qualifies(any, fetched, row)) command.ChangeRow(fetched, row, output);
    // ChangeRow adds one row for each product that qualifies: B in both passes, A only after
    // consent.
    ASSERT_EQ(output.RowCount(), agree ? 2 : 1);
    EXPECT_EQ(output.IndexOfColumn("*", "Price"), -1);
    const int saved = output.FindProduct("A", "");
    if (agree) {
      // The lock's 1 is replaced by Quoted, 2, while the high byte stays: 0x0101 becomes 0x0102.
      EXPECT_EQ(output.GetCellInt(output.IndexOfColumn("*", "stdRVStatus"), saved), 0x0102);
    } else {
      EXPECT_EQ(saved, -1);
    }
    // The author changes from bob to alice for B in both passes, so refusing to override A's lock
    // does not hold back the others.
    EXPECT_EQ(output.GetCell(output.IndexOfColumn("*", "stdLastAuthor"), output.FindProduct("B", "")), "alice");
  }
}

}  // namespace
}  // namespace rv
