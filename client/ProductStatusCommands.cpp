/*
 * Changes the quote status of the product on screen or of many chosen products. On screen, each
 * command finds the sheet through ChangeableSheet, asks a question where the change needs one and
 * ends in MarkStatus, which alters just the sheet. For many products StatusBulkCommand returns
 * callbacks meant to run in turn: Fetch loads a chunk and notes the locks to keep, Qualifies
 * leaves those products out, and ChangeRow writes the output row. Fetch and Qualifies share one
 * set, so a chunk must be fetched before its rows are tested.
 */
#include "client/ProductStatusCommands.h"

#include <memory>
#include <set>

#include "client/QuoteStatusView.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"

namespace rv {

namespace {

// Message kinds and the pictures of the questions (toolbar images).
constexpr std::uint8_t kWarning = 1, kConfirmation = 4;
constexpr int kLockedPicture = 62, kQuotedPicture = 66;
// The position of "Yes" in the button lists below. A closed message answers -1 and so counts as a
// refusal.
constexpr int kYes = 0;

const char* const kLockedQuestion =
    "<fs9>Locked status will prevent ANY changes to the product information<fs9>(including updates to the rates or "
    "defaults). This status informs other users that you<fs9>do not want the product modified. In order to edit "
    "this product in future, the status<fs9>can be set back to Work In Progress.<fs9><Bfs9>Do you want to set the "
    "status to Locked?";
const char* const kQuotedQuestion =
    "<fs9>Quoted status will prevent ANY changes to the product information<fs9>(including updates to the rates or "
    "defaults), so that the information<fs9>can serve as a record of the quote submitted to the retailer.<><fs9>You "
    "should only set Quoted status when you are submitting<fs9>a product quote to the retailer.<fs9><Bfs9>Do you "
    "want to set the status to Quoted?";

// The sheet whose status may change now; nullptr when none may.
TRVForm* ChangeableSheet(TProductStatusHost& host) {
  TRVForm* sheet = host.ActiveSheet();
  return sheet && sheet->Enabled() && host.MayChangeStatus() ? sheet : nullptr;
}

// The status set on the sheet and credited to the user; shown with the
// server's time, saved with the product's next save.
void MarkStatus(TProductStatusHost& host, TRVForm& sheet, std::uint8_t status) {
  sheet.SetStatus(status);
  TRVControlLinkList& links = sheet.GetLinks();
  // The author is credited only on sheets that carry the field; the status is set either way.
  if (links.IndexOf("stdLastAuthor", 0) >= 0) links.SetData(host.UserName(), "stdLastAuthor", 0);
  // Without this mark UpdateCurrentProduct would pass over the sheet and the new status would
  // never be posted.
  sheet.SetModified(true);
  host.ShowFormStatus(sheet, host.ServerTime());
}

// Shared by Locked and Quoted. Any status other than Locked gets the Quoted texts, so callers must
// pass one of these two. Nothing is written before the answer, so a refusal leaves the sheet as it
// was.
bool SetProtectedStatus(TProductStatusHost& host, std::uint8_t status) {
  TRVForm* sheet = ChangeableSheet(host);
  if (!sheet || sheet->GetStatus() == status) return false;
  const bool locked = status == kStatusLocked;
  const int answer = host.ShowMessage({kConfirmation, locked ? "Set Status Locked" : "Set Status Quoted",
                                       locked ? kLockedQuestion : kQuotedQuestion, {"Yes", "No"},
                                       locked ? kLockedPicture : kQuotedPicture});
  if (answer != kYes) return false;
  MarkStatus(host, *sheet, status);
  return true;
}

}  // namespace

TStatusMenuState StatusMenuState(bool masterSheet, std::uint8_t status) {
  TStatusMenuState state;
  state.QuotedVisible = !masterSheet;
  // A product without a status is shown as Work In Progress, which is also what
  // UpdateCurrentProduct gives it on saving.
  state.Checked = status == kStatusLocked || status == kStatusQuoted ? status : kStatusWorkInProgress;
  return state;
}

bool SetStatusLocked(TProductStatusHost& host) { return SetProtectedStatus(host, kStatusLocked); }
bool SetStatusQuoted(TProductStatusHost& host) { return SetProtectedStatus(host, kStatusQuoted); }

bool SetStatusWorkInProgress(TProductStatusHost& host) {
  TRVForm* sheet = ChangeableSheet(host);
  if (!sheet) return false;
  const std::uint8_t status = sheet->GetStatus();
  if (status == kStatusWorkInProgress) return false;
  // Only leaving Locked or Quoted needs an answer; a product without a status is marked at once.
  if (status == kStatusLocked || status == kStatusQuoted) {
    // Read before MarkStatus, which replaces the author with the current user; the question has to
    // name the earlier one.
    const TFormProductInfo info = sheet->GetProductInfo();
    const bool locked = status == kStatusLocked;
    const std::string question = WorkInProgressQuestion(host.NodeText(), status, info.LastAuthor,
                                                        StatusDateText(info.LastRevised), host.UserName());
    if (host.ShowMessage({kWarning, locked ? "Product Locked" : "Product Quoted", question, {"Yes", "No"},
                          locked ? kLockedPicture : kQuotedPicture}) != kYes)
      return false;
  }
  MarkStatus(host, *sheet, kStatusWorkInProgress);
  // The review follows the mark, so it meets the sheet with its new status.
  host.ReviewProduct(*sheet);
  return true;
}

bool SetProductStatus(TProductStatusHost& host) {
  host.LogEvent("Set Product Status");
  TRVForm* sheet = ChangeableSheet(host);
  if (!sheet) return false;
  const std::uint8_t current = sheet->GetStatus();
  const std::uint8_t chosen = host.AskStatus(host.MasterSheet(), current);
  // A cancelled dialog and a choice of the present status both end here, before any question.
  if (chosen == kStatusNone || chosen == current) return false;
  switch (chosen) {
    case kStatusLocked:
      return SetStatusLocked(host);
    case kStatusQuoted:
      // Quoted is refused on the master sheet here too, whatever the dialog returned.
      return !host.MasterSheet() && SetStatusQuoted(host);
    default:
      return SetStatusWorkInProgress(host);
  }
}

void RequestUnlock(TProductStatusHost& host) { SetStatusWorkInProgress(host); }

TClientMessage OverrideLocksQuestion(const std::vector<std::string>& labels) {
  std::string text = "<Bfs9>Products locked by other users<fs8>";
  for (const std::string& label : labels) text += "<fs8>" + label;
  text += "<><fs9>This will override the Locked status set by another user.<fs9><Bfs9>Do you want to change the "
          "status of these products too?";
  // Only builds the message; the caller shows it and must read button 0 as consent.
  return {kWarning, "Products Locked", text, {"Yes", "No"}, kLockedPicture};
}

TBulkCommand StatusBulkCommand(const TStatusBulkSetup& setup) {
  // The products of the chunk that keep another user's lock.
  auto kept = std::make_shared<std::set<std::string>>();
  TBulkCommand command;
  command.Name = "Setting Status for Selected Products";
  command.ProgressCaption = "Setting Status";
  command.StartText = "Setting Status for Selected Products";
  command.ProductText = "Setting Status for ";
  command.ChunkErrorCaption = "Error Setting Status";
  command.ChunkErrorText = [](int, int, const std::string& error) {
    return "<Bfs9>Could not set status for selected products<><fs9>An error prevented setting status for any "
           "selected products<><Bfs8>Error: " +
           error;
  };
  // setup is captured by value, so the command can outlive the caller's setup. The set is held by
  // shared pointer because each callback has its own captures, yet Qualifies must see what Fetch
  // stored; copies of the command share it as well.
  command.Fetch = [setup, kept](TRVProductDataGrid& keys) {
    setup.Fetch(keys);
    // Emptied for each chunk, or products kept in an earlier one would pile up.
    kept->clear();
    const std::vector<std::string> others = LockedByOthers(keys, setup.Change.UserName);
    // One answer covers the whole chunk, and without an OverrideLocks callback the locks stay. If
    // two of three products are locked by others and the user says no, both labels go into the set
    // and only the third product qualifies.
    if (!others.empty() && !(setup.OverrideLocks && setup.OverrideLocks(others))) kept->insert(others.begin(), others.end());
  };
  command.Qualifies = [kept](const TRVProduct&, TRVProductDataGrid& grid, int row) {
    // The match is by text, so it holds only while LockedByOthers and KeyLabel write a product's
    // label the same way.
    return kept->count(KeyLabel(grid, row)) == 0;
  };
  const TStatusChange change = setup.Change;
  command.ChangeRow = [change](TRVProductDataGrid& fetched, int row, TRVProductDataGrid& output) {
    AddStatusRow(fetched, row, change, output);
  };
  return command;
}

}  // namespace rv
