// The one frame of every command that changes several products at once:
// the checked products go in chunks of at most 1001, each chunk fetched in
// one request, loaded product by product into the active sheet, changed by
// the command, written back into an output grid and saved in one request.
// Progress goes to the progress window, which can abort; products that fail
// are gathered and reported at the end.
//
// The frame talks to the main window only through TBulkFrameHost, so the
// commands are tested with a recording host and a small sheet.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/ProductDataGrid.h"
#include "core/data/Products.h"

namespace rv {

inline constexpr int kBulkChunkSize = 1001;
inline constexpr int kBulkProgressUpdate = 0;
inline constexpr int kBulkProgressStart = 2;
inline constexpr int kBulkProgressEnd = 3;

class TBulkFrameHost {
public:
  virtual ~TBulkFrameHost() = default;
  virtual void LogEvent(const std::string& line) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  // Points the main window's progress at the progress window (plain mode)
  // with the caption and shows it; EndProgress points it back and hides it.
  virtual void BeginProgress(const std::string& caption) = 0;
  // state: kBulkProgressUpdate, kBulkProgressStart (busy animation on) or
  // kBulkProgressEnd (off, no Abort); position -1 switches the bar off.
  virtual void Progress(int position, int max, int state, const std::string& text) = 0;
  virtual bool Aborted() = 0;
  virtual void EndProgress() = 0;
  // The main window's save of the product on screen, without asking.
  virtual void PostCurrentProduct() = 0;
  virtual void SetLinkNotify(bool on) = 0;
  // The rows of the key rows' products (request 1020 on the sheet's main
  // table); the answer code of the request.
  virtual int FetchProducts(TRVProductDataGrid& grid) = 0;
  // The fetched row into the active sheet, and the sheet into the output.
  virtual void LoadProduct(TRVProductDataGrid& grid, int row) = 0;
  virtual void StoreProduct(TRVProductDataGrid& output) = 0;
  virtual void ClearModified() = 0;
  // One save of the output grid (request 1029); raises on failure.
  virtual void SaveProducts(TRVProductDataGrid& output) = 0;
  // Reloads the product on screen once the command is over.
  virtual void ReloadCurrentProduct() = 0;
  virtual void ShowError(const std::string& caption, const std::string& text) = 0;
  // The errors dialog: the labels, each with its message.
  virtual void ShowErrors(const std::string& caption, const std::string& instructions,
                          const std::vector<std::string>& labels, const std::vector<std::string>& messages) = 0;
};

// One step of a clean-up that runs on every way out, from a destructor:
// what it raises is dropped so that the steps after it still run.
template <class F>
void CleanUpStep(F&& step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

// Raised by a command's change for a product it leaves alone (the sheet's
// script refused it, the master no longer holds it): the product is listed
// as skipped with the reason, not as failed.
class EBulkProductSkipped : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What one command gives the frame.
struct TBulkCommand {
  std::string Name;             // the event line
  std::string ProgressCaption;  // the progress window's caption
  std::string StartText;
  std::string ProductText;  // before each product's label
  std::string ErrorsCaption, ErrorsInstructions;
  std::string AllFailedCaption, AllFailedText;
  std::string ChunkErrorCaption = "Error Saving Products";
  // The chunk-error message from the range's first and end index and the
  // error; the frame's own when not given.
  std::function<std::string(int first, int end, const std::string& error)> ChunkErrorText;
  // The loading text ahead of a chunk's range.  A range ends with the
  // first index of the next chunk, or with the chunk's last index when
  // RangeEndsAtLast.
  std::string LoadingLead = "Please Wait.... Loading Products ";
  bool RangeEndsAtLast = false;
  bool PostCurrentFirst = true;
  // Fetches the rows of the key rows into keys in place of the host's
  // fetch (a command that needs more than the sheet's own rows).
  std::function<void(TRVProductDataGrid& keys)> Fetch;
  // Changes a fetched row without the sheet, appending what is saved to
  // output; when given, the sheet is neither loaded nor read.
  std::function<void(TRVProductDataGrid& fetched, int row, TRVProductDataGrid& output)> ChangeRow;
  // Whether a fetched product takes the change (all when not given).
  std::function<bool(const TRVProduct& product, TRVProductDataGrid& grid, int row)> Qualifies;
  // The change made to the product loaded in the active sheet.
  std::function<void(TRVProduct& product)> Change;
};

struct TBulkOutcome {
  int ChunksSent = 0;
  int ProductsSaved = 0;
  bool Aborted = false;
  bool ChunkFailed = false;
  std::vector<std::string> Labels, Messages;  // the products that failed
  std::vector<std::string> SkippedLabels, SkippedReasons;
};

// "<lead>" + first + " to " + next, the 0-based first index of the chunk
// and of the next one.
std::string BulkRangeText(const std::string& lead, int first, int next);

// Runs the command over the checked products of selection (every listed
// product counts for the all-failed message).  The cursor, link
// notification, progress routing and the product on screen are put back on
// every way out, exceptions included.
TBulkOutcome RunBulkCommand(TBulkFrameHost& host, const TBulkCommand& command, std::vector<TRVProduct>& selection);

}  // namespace rv
