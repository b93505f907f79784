/*
 * Runs one bulk output of the reviewed products, from the folder question through fetching and
 * writing to the Quoted status and the error box. RunProductOutput leads: it settles the file
 * name, opens a TOutputScope for the window's state, fills the grids and hands them to the
 * caller's run function. Failures inside the scope are gathered as text in the outcome instead of
 * leaving the function. The scope closes before that text is shown, so the order of the blocks
 * matters.
 */
#include "client/ProductOutput.h"

#include <cassert>
#include <exception>
#include <filesystem>

#include "client/OutputFileNames.h"
#include "platform/stream/SystemError.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

struct TKindText {
  const char* Process;
  const char* Caption;
};

// Both texts of a kind stand together here, and a value without a case gets two empty strings
// instead of null pointers.
TKindText KindText(TOutputKind kind) {
  switch (kind) {
    case TOutputKind::Print: return {"Client Print Output", "Printing Products..."};
    case TOutputKind::Excel: return {"Client Excel Output", "Exporting to Excel..."};
    case TOutputKind::PDF: return {"Client PDF Output", "Exporting to PDF..."};
    case TOutputKind::XML: return {"Client XML Output", "Exporting to XML..."};
    case TOutputKind::Text: return {"Client Text Output", "Exporting to Text Files..."};
  }
  return {"", ""};
}

// What the frame changed in the window, put back however the run ends.
class TOutputScope {
public:
  TOutputScope(TBulkFrameHost& frame, TOutputKind kind) : frame_(frame) {
    frame_.LogEvent(OutputProcessName(kind));
    frame_.BeginProgress(OutputProgressCaption(kind));
    frame_.SetLinkNotify(false);
  }
  // Runs on each way out of the block. Link notification comes back on first and the progress ends
  // next, so the current product is reloaded with the window back in its normal state.
  ~TOutputScope() {
    CleanUpStep([&] { frame_.SetLinkNotify(true); });
    CleanUpStep([&] { frame_.EndProgress(); });
    CleanUpStep([&] { frame_.ReloadCurrentProduct(); });
  }
  // A copy would run the closing steps a second time on the same frame.
  TOutputScope(const TOutputScope&) = delete;
  TOutputScope& operator=(const TOutputScope&) = delete;

private:
  TBulkFrameHost& frame_;
};

// The exception is thrown again just to reach its type, so the pointer must not be null. Something
// thrown that is not a std::exception gets the fixed text.
std::string ErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error.";
  }
}

void FillKeys(TRVProductDataGrid& grid, const TProductKeys& review) {
  for (const auto& [model, dash] : review) grid.AddKeyRow(model, dash, true);
}

// The products' grid: the status and author are always fetched, so the
// Quoted status keeps each product's status byte.
void BuildOutputGrid(TProductOutputHost& host, const TProductOutputJob& job, const TProductKeys& review,
                     TRVProductDataGrid& grid) {
  // Cleared first, so a reused grid carries no old rows or columns; the columns are set up before
  // the key rows are added.
  grid.Clear();
  const std::string table = host.MainTable();
  grid.AddColumn(table, "stdRVStatus", dtInteger);
  grid.AddColumn(table, "stdLastAuthor", dtString);
  if (job.Pictures)
    for (const std::string& field : host.PictureFields()) grid.AddPictureColumn(field);
  FillKeys(grid, review);
}

// The chosen file moved into a new sub-folder of its folder.
std::string SubFolderFile(const std::string& fileName, const std::string& folderName) {
  // For "C:\Out\list.xls" and the folder "Set" the result is "C:\Out\Set\list.xls". A folder that
  // already exists is no error and is used as it is.
  const std::filesystem::path chosen(fileName);
  const std::filesystem::path folder = chosen.parent_path() / folderName;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw ESystemError("Cannot create folder", folder.string(), ec.value());
  return (folder / chosen.filename()).string();
}

}  // namespace

std::pair<std::string, std::string> CurrentOrFirstProduct(TRVProductDataGrid& products, const std::string& model,
                                                          const std::string& dash) {
  // A given model number is returned with its dash code even when the grid doesn't hold it. With
  // no model number and no rows, the empty model comes back, so callers must expect that.
  if (!model.empty() || products.RowCount() == 0) return {model, dash};
  return {products.GetModelNumber(0), products.GetDashCode(0)};
}

std::string OutputProcessName(TOutputKind kind) { return KindText(kind).Process; }
std::string OutputProgressCaption(TOutputKind kind) { return KindText(kind).Caption; }

TProductOutputOutcome RunProductOutput(TBulkFrameHost& frame, TProductOutputHost& host, const TProductOutputJob& job,
                                       const TProductKeys& review, const TOutputJobRun& run) {
  TProductOutputOutcome outcome;
  if (review.empty()) return outcome;
  outcome.FileName = job.FileName;
  // A single product needs no sub-folder even when FilePerProduct is set. This part runs before
  // the scope opens: a refusal returns with Ran still false and no progress shown, and a folder
  // that can't be created raises to the caller.
  if (job.FilePerProduct && review.size() > 1) {
    const std::string folder = MultipleFilesFolderName(job.FileName, host.Now());
    if (!host.ConfirmMultipleFiles(folder)) return outcome;
    outcome.FileName = SubFolderFile(job.FileName, folder);
  }
  // Set before the work starts, so a run that fails counts as run and is told apart by its Error
  // text.
  outcome.Ran = true;
  {
  TOutputScope scope(frame, job.Kind);
  TRVProductDataGrid products, master;
  try {
    BuildOutputGrid(host, job, review, products);
    frame.FetchProducts(products);  // raises when the request fails
    // The attachment rows come from the master tables in either mode, so
    // a one-product attachment finds its product on the master sheet too.
    const bool attach = !job.Attachments.empty();
    if (attach) {
      FillKeys(master, review);
      host.FetchMasterProducts(master);
    }
    // The master grid is passed as null when the job has no attachments, so run must test it.
    // Written is filled in the outcome itself, so products finished before an exception remain
    // listed.
    run(products, attach ? &master : nullptr, outcome.FileName, outcome.Written);
  } catch (...) {
    outcome.Error = ErrorText(std::current_exception());
  }
  // Depends on what was written and not on success: if run fails after three of five products,
  // those three still go to BuildQuotedStatusGrid.
  if (job.SetQuoted && !outcome.Written.empty()) {
    try {
      TRVProductDataGrid status;
      BuildQuotedStatusGrid(products, outcome.Written, host.UserName(), host.MainTable(), status);
      if (status.RowCount() > 0) frame.SaveProducts(status);
      // Set after SaveProducts has returned, so a failed save is not counted.
      outcome.QuotedSaved = status.RowCount();
    } catch (...) {
      // Added on a new line after an earlier error, so the user sees both.
      const std::string text = "The Quoted status could not be saved: " + ErrorText(std::current_exception());
      outcome.Error = outcome.Error.empty() ? text : outcome.Error + "\n" + text;
    }
  }
  }  // the progress is gone before a failure shows
  if (!outcome.Error.empty()) frame.ShowError("Output Error", outcome.Error);
  return outcome;
}

}  // namespace rv
