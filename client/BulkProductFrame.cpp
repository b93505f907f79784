/*
 * Runs one bulk command over the checked products, a chunk at a time: collect keys, fetch, change
 * row by row, save the output grid. RunBulkCommand builds the run, which holds the outcome, and
 * wraps it in a scope object that restores the main window however the run ends. A product that
 * raises costs only itself, while an abort or a failed save ends the command. Gathered errors are
 * shown after the scope has closed.
 */
#include "client/BulkProductFrame.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <unordered_map>

#include "client/ProductSelection.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr const char* kSavingLead = "Please Wait.... Saving Products ";

// Everything the frame changed in the main window, put back on every way
// out: link notification, the sheet's Modified flag, the product on
// screen, the progress routing and the cursor.
class TBulkFrameScope {
public:
  TBulkFrameScope(TBulkFrameHost& host, const TBulkCommand& command) : host_(host) {
    host_.LogEvent(command.Name);
    host_.SetBusyCursor(true);
    host_.BeginProgress(command.ProgressCaption);
    host_.Progress(0, 1, kBulkProgressStart, command.StartText);
  }
  // Kept apart from the constructor so that the save of the current product still runs with link
  // notification on. The flag stops the destructor from switching on what was never switched off
  // here.
  void NotifyOff() {
    host_.SetLinkNotify(false);
    notifyOff_ = true;
  }
  ~TBulkFrameScope() {
    // Each step runs even when one before it raises: a destructor must not.
    CleanUpStep([&] {
      // Notification returns first and the Modified flag is cleared before the reload, so the
      // product comes back on screen with its links live and no leftover change. The progress end
      // state is sent while progress still goes to the progress window.
      if (notifyOff_) host_.SetLinkNotify(true);
    });
    CleanUpStep([&] { host_.ClearModified(); });
    CleanUpStep([&] { host_.ReloadCurrentProduct(); });
    CleanUpStep([&] { host_.Progress(-1, 0, kBulkProgressEnd, "|"); });
    CleanUpStep([&] { host_.EndProgress(); });
    CleanUpStep([&] { host_.SetBusyCursor(false); });
  }
  TBulkFrameScope(const TBulkFrameScope&) = delete;
  TBulkFrameScope& operator=(const TBulkFrameScope&) = delete;

private:
  TBulkFrameHost& host_;
  bool notifyOff_ = false;
};

class TBulkRun {
public:
  TBulkRun(TBulkFrameHost& host, const TBulkCommand& command, std::vector<TRVProduct>& selection)
      : host_(host), command_(command), selection_(selection) {
    // When the same model number and dash code are listed twice, emplace keeps the first index, so
    // a fetched row maps to the first of them.
    for (int i = 0; i < static_cast<int>(selection_.size()); ++i)
      index_.emplace(ProductPairKey(selection_[i].ModelNumber, selection_[i].DashCode), i);
  }

  void Run() {
    // Chunks are cut from the whole selection, checked or not: 2500 entries give 0 to 1001, 1001
    // to 2002 and 2002 to 2500, with the end excluded. A chunk can therefore request fewer keys
    // than its size.
    for (int first = 0; first < static_cast<int>(selection_.size()) && !host_.Aborted();) {
      const int next = std::min(static_cast<int>(selection_.size()), first + kBulkChunkSize);
      if (!RunChunk(first, next)) break;
      first = next;
    }
    // Asked once more after the loop, so an abort during the last save also marks the outcome.
    if (host_.Aborted()) Outcome.Aborted = true;
  }

  TBulkOutcome Outcome;

private:
  // False when the command ends here (abort or a failed save).
  bool RunChunk(int first, int next) {
    TRVProductDataGrid keys;
    {
      // The inner block closes the grid update before the rows are counted and fetched.
      TRVGridUpdate update(keys);
      for (int i = first; i < next; ++i)
        if (selection_[i].Checked) keys.AddKeyRow(selection_[i].ModelNumber, selection_[i].DashCode, false);
    }
    // A chunk without a checked product costs no request, and true lets the run go on to the next
    // one.
    if (keys.RowCount() == 0) return true;
    // For the first full chunk the text ends in 1001, or in 1000 when RangeEndsAtLast is set.
    const int end = command_.RangeEndsAtLast ? next - 1 : next;
    host_.Progress(0, 1, kBulkProgressUpdate, BulkRangeText(command_.LoadingLead, first, end));
    if (command_.Fetch) command_.Fetch(keys);
    else host_.FetchProducts(keys);
    TRVProductDataGrid output;
    ChangeRows(keys, output);
    // An abort while rows are being changed drops the whole output of this chunk, even rows
    // already finished. Chunks saved earlier stay saved.
    if (host_.Aborted()) {
      Outcome.Aborted = true;
      host_.ClearModified();
      return false;
    }
    if (output.RowCount() > 0) {
      const std::string range = BulkRangeText(kSavingLead, first, end);
      host_.Progress(1, 1, kBulkProgressUpdate, range);
      // Counted before the save, so a chunk whose save raises counts as sent but adds nothing to
      // ProductsSaved.
      ++Outcome.ChunksSent;
      try {
        host_.SaveProducts(output);
      } catch (const std::exception& e) {
        Outcome.ChunkFailed = true;
        host_.ClearModified();
        host_.ShowError(command_.ChunkErrorCaption,
                        command_.ChunkErrorText ? command_.ChunkErrorText(first, end, e.what())
                                                : "<Bfs9>The products " + std::to_string(first) + " to " +
                                                      std::to_string(next) + " could not be saved<><Bfs8>Error: " +
                                                      e.what());
        return false;
      }
      Outcome.ProductsSaved += output.RowCount();
    }
    host_.ClearModified();
    return true;
  }

  void ChangeRows(TRVProductDataGrid& fetched, TRVProductDataGrid& output) {
    const int count = fetched.RowCount();
    // The column positions are looked up once per chunk; a negative index means the column is
    // absent, and the row's own key is read instead.
    const int modelCol = fetched.IndexOfColumn("*", "ModelNumber");
    const int dashCol = fetched.IndexOfColumn("*", "DashCode");
    for (int row = 0; row < count && !host_.Aborted(); ++row) {
      TRVProduct found;
      found.ModelNumber = modelCol >= 0 ? fetched.GetCell(modelCol, row) : fetched.GetModelNumber(row);
      found.DashCode = dashCol >= 0 ? fetched.GetCell(dashCol, row) : fetched.GetDashCode(row);
      auto it = index_.find(ProductPairKey(found.ModelNumber, found.DashCode));
      // A listed product is passed by reference into the caller's selection, so a change made to
      // it is seen there. An unlisted one lives only for this pass of the loop.
      TRVProduct& product = it != index_.end() ? selection_[it->second] : found;
      const std::string label = ProductLabel(product);
      host_.Progress(row + 1, count, kBulkProgressUpdate, command_.ProductText + label);
      // A product that does not qualify is passed over silently: it is neither saved nor listed as
      // skipped or failed.
      if (command_.Qualifies && !command_.Qualifies(product, fetched, row)) continue;
      try {
        if (command_.ChangeRow) {
          command_.ChangeRow(fetched, row, output);
          continue;
        }
        host_.LoadProduct(fetched, row);
        if (command_.Change) command_.Change(product);
        host_.StoreProduct(output);
      } catch (const EBulkProductSkipped& e) {
        // This handler must stay ahead of the general one, since EBulkProductSkipped is itself a
        // std::exception and would otherwise be listed as a failure.
        Outcome.SkippedLabels.push_back(label);
        Outcome.SkippedReasons.push_back(e.what());
        host_.ClearModified();
      } catch (const std::exception& e) {
        Outcome.Labels.push_back(label);
        Outcome.Messages.push_back(e.what());
        host_.ClearModified();
      }
    }
  }

  TBulkFrameHost& host_;
  const TBulkCommand& command_;
  std::vector<TRVProduct>& selection_;
  std::unordered_map<std::string, int> index_;
};

void ReportErrors(TBulkFrameHost& host, const TBulkCommand& command, const TBulkOutcome& outcome, int listed) {
  if (outcome.Labels.empty()) return;
  assert(outcome.Labels.size() == outcome.Messages.size());
  // The single message replaces the list only after a complete run in which the failures equal the
  // listed products: 3 failures of 3 listed give the message, 2 of 3 give the list.
  if (!outcome.Aborted && !outcome.ChunkFailed && static_cast<int>(outcome.Labels.size()) == listed) {
    host.ShowError(command.AllFailedCaption, command.AllFailedText);
    return;
  }
  std::string instructions = command.ErrorsInstructions;
  // Both can hold when the user aborts after a save has failed; the failed save is then named
  // first.
  if (outcome.Aborted) instructions = "The command was aborted. " + instructions;
  if (outcome.ChunkFailed) instructions = "The command stopped at a failed save. " + instructions;
  host.ShowErrors(command.ErrorsCaption, instructions, outcome.Labels, outcome.Messages);
}

}  // namespace

std::string BulkRangeText(const std::string& lead, int first, int next) {
  return lead + std::to_string(first) + " to " + std::to_string(next);
}

TBulkOutcome RunBulkCommand(TBulkFrameHost& host, const TBulkCommand& command, std::vector<TRVProduct>& selection) {
  // The run lives outside the block so that its outcome survives the scope. Closing the block
  // first restores the cursor and hides the progress window before an error dialog opens.
  TBulkRun run(host, command, selection);
  {
    TBulkFrameScope scope(host, command);
    if (command.PostCurrentFirst) host.PostCurrentProduct();
    scope.NotifyOff();
    run.Run();
  }
  // Errors gathered before an abort or a failed save are still reported.
  ReportErrors(host, command, run.Outcome, static_cast<int>(selection.size()));
  return run.Outcome;
}

}  // namespace rv
