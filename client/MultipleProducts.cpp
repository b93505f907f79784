/*
 * Runs two commands over many products of the active sheet. Create/modify lets the user choose
 * products, then gives RunBulkCommand a set of texts and callbacks plus a frame that wraps the
 * host's own and reroutes fetching, loading and saving, so that products the sheet lacks start
 * from master rows. Review walks the chosen list in chunks, fetches the rows of each chunk, puts
 * one product at a time on the sheet and stores the flags ReviewCurrentProduct answers. Both match
 * products by model and dash code, not by row position.
 */
#include "client/MultipleProducts.h"

#include <algorithm>
#include <set>

#include "client/LogonMessages.h"
#include "client/ProductSelection.h"
#include "client/RateUpdate.h"
#include "core/data/Products.h"
#include "core/data/RateDataGrid.h"
#include "engine/clientport/ClientPort.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/SheetGridRoutines.h"

namespace rv {

namespace {

constexpr int kPurposeReview = 4;

bool Links(TRVForm& sheet, const char* field) { return sheet.GetLinks().IndexOf(field, 0) >= 0; }

// The fetch answers every key row; a product the tables do not hold comes
// back with nothing but its keys.
int StoredRow(TRVProductDataGrid& grid, const std::string& model, const std::string& dash) {
  const int row = grid.FindProduct(model, dash);
  if (row < 0) return -1;
  // Columns 0 and 1 are the keys, so the search for stored data starts at 2. One filled cell is
  // enough; a row with only its keys answers -1, the same as a row that is not there.
  for (int col = 2; col < grid.ColumnCount(); ++col)
    if (!grid.GetCell(col, row).empty()) return row;
  return -1;
}

// The frame's host for create/modify: the products missing on the sheet
// come from the master tables and are started on the sheet from their
// master rows; the save lets the engine create them.
class TCreateModifyFrame : public TBulkFrameHost {
public:
  // The missing products are noted once, here; FetchProducts and LoadProduct later look up the
  // same key to choose between sheet and master. Host, frame and sheet are held by reference and
  // must outlive this object.
  TCreateModifyFrame(TProductCommandsHost& host, TRVForm& sheet, std::vector<TRVProduct>& chosen)
      : host_(host), frame_(host.Frame()), sheet_(sheet) {
    for (const TRVProduct& product : chosen)
      if (!product.InList) missing_.insert(ProductPairKey(product.ModelNumber, product.DashCode));
  }

  void LogEvent(const std::string& line) override { frame_.LogEvent(line); }
  void SetBusyCursor(bool busy) override { frame_.SetBusyCursor(busy); }
  void BeginProgress(const std::string& caption) override { frame_.BeginProgress(caption); }
  void Progress(int position, int max, int state, const std::string& text) override {
    frame_.Progress(position, max, state, text);
  }
  bool Aborted() override { return frame_.Aborted(); }
  void EndProgress() override { frame_.EndProgress(); }
  void PostCurrentProduct() override { frame_.PostCurrentProduct(); }
  void SetLinkNotify(bool on) override { frame_.SetLinkNotify(on); }
  void StoreProduct(TRVProductDataGrid& output) override { frame_.StoreProduct(output); }
  void ClearModified() override { frame_.ClearModified(); }
  void ReloadCurrentProduct() override { frame_.ReloadCurrentProduct(); }
  void ShowError(const std::string& caption, const std::string& text) override { frame_.ShowError(caption, text); }
  void ShowErrors(const std::string& caption, const std::string& instructions, const std::vector<std::string>& labels,
                  const std::vector<std::string>& messages) override {
    frame_.ShowErrors(caption, instructions, labels, messages);
  }

  // The sheet's rows of the products on it, then a key row for each one
  // still to be created, whose master row is fetched alongside.
  int FetchProducts(TRVProductDataGrid& keys) override {
    TRVProductDataGrid onSheet, fromMaster;
    for (int row = 0; row < keys.RowCount(); ++row) {
      const bool create = missing_.count(ProductPairKey(keys.GetModelNumber(row), keys.GetDashCode(row))) > 0;
      (create ? fromMaster : onSheet).AddKeyRow(keys.GetModelNumber(row), keys.GetDashCode(row), false);
    }
    int result = 0;
    if (onSheet.RowCount() > 0) result = frame_.FetchProducts(onSheet);
    // Rows of an earlier call must go even when this one has nothing to create, or LoadProduct
    // could start a product from them.
    masterRows_.Clear();
    if (fromMaster.RowCount() > 0) {
      masterRows_.Assign(fromMaster);
      TRVForm* master = host_.MasterSheet();
      host_.Port().RetrieveMultipleProducts(true, master ? master->QuoteInfo().MainTable : "Master_General",
                                            masterRows_, false);
    }
    // keys is rebuilt, which can change its order: A on the sheet, B missing and C on the sheet
    // come back as A, C, B. The missing ones carry keys only; their data stays in masterRows_.
    keys.Assign(onSheet);
    for (int row = 0; row < fromMaster.RowCount(); ++row)
      keys.AddKeyRow(fromMaster.GetModelNumber(row), fromMaster.GetDashCode(row), false);
    return result;
  }

  void LoadProduct(TRVProductDataGrid& grid, int row) override {
    const std::string model = grid.GetModelNumber(row), dash = grid.GetDashCode(row);
    if (!missing_.count(ProductPairKey(model, dash))) return frame_.LoadProduct(grid, row);
    const int masterRow = StoredRow(masterRows_, model, dash);
    if (masterRow < 0) throw EBulkProductSkipped("The product is no longer in the master");
    TRVProductDataGrid one;
    one.AssignColumns(masterRows_);
    one.AppendRowFrom(masterRows_, masterRow);
    if (!sheet_.InitNewProduct(model, dash, &one, true))
      throw EBulkProductSkipped("The sheet did not allow the product to be created");
  }

  // Products are created: the save allows new rows.
  void SaveProducts(TRVProductDataGrid& output) override { host_.Port().SetProducts(host_.MasterMode(), output, 0, 1); }

private:
  TProductCommandsHost& host_;
  TBulkFrameHost& frame_;
  TRVForm& sheet_;
  std::set<std::string> missing_;
  // Master rows from the latest FetchProducts only, so a product must be loaded before the next
  // fetch replaces them.
  TRVProductDataGrid masterRows_;
};

// A field the sheet does not link is skipped, so a sheet with only one of the two costs takes just
// that one.
void SetCosts(TRVForm& sheet, const TRVProduct& product) {
  if (Links(sheet, "Cost_FOB")) sheet.GetLinks().SetData(product.CostFOB, "Cost_FOB", 0);
  if (Links(sheet, "Cost_Domestic")) sheet.GetLinks().SetData(product.CostDomestic, "Cost_Domestic", 0);
}

}  // namespace

void CreateModifyMultiple(TProductCommandsHost& host, bool fromBatch) {
  TRVForm* sheet = host.ActiveSheet();
  if (!sheet) return;
  const bool retailSpecific = host.RetailSpecific();
  std::vector<TRVProduct> chosen;
  if (!host.SelectProducts(retailSpecific ? kPurposeCreate : kPurposeCreateModify, fromBatch, "", chosen))
    return;
  // One linked cost field is enough. The answer is taken once and copied into Qualifies, where it
  // lets in products already on the sheet.
  const bool costs = Links(*sheet, "Cost_FOB") || Links(*sheet, "Cost_Domestic");
  TBulkCommand command;
  command.Name = "Create Multiple Products";
  command.ProgressCaption = command.StartText = "Create/Modify Products";
  command.ProductText = "Create/Modify Product: ";
  command.ErrorsCaption = "Error Creating/Modifying Products";
  command.ErrorsInstructions = "Errors prevented the following products from being created/modified:";
  command.ChunkErrorCaption = "Error Creating/Modifying";
  command.AllFailedCaption = "Error Create/Modify";
  command.AllFailedText =
      "<Bfs9>Errors were encountered while creating/modifying products.<><fs9>No products were created or "
      "modified!<><fs8>Try \"Create/Modify Multiple Products\" again, or contact<fs8>Norvane Software for assistance.";
  command.PostCurrentFirst = false;
  // A product already on a sheet without cost fields has nothing to take.
  command.Qualifies = [costs](const TRVProduct& product, TRVProductDataGrid&, int) { return !product.InList || costs; };
  // The costs go in before the calculation block runs, so it works with the new values. Only a
  // product new to the sheet gets that run here, and only if a cost field is linked. The captures
  // are references, which holds because the command runs before this function returns.
  command.Change = [&](TRVProduct& product) {
    if (retailSpecific) return;
    SetCosts(*sheet, product);
    if (!product.InList && costs) sheet->RunCalcBlock("", false);
  };
  TCreateModifyFrame frame(host, *sheet, chosen);
  const TBulkOutcome outcome = RunBulkCommand(frame, command, chosen);
  ShowSkippedProducts(host.Frame(), "Products Not Created", outcome.SkippedLabels, outcome.SkippedReasons);
  host.RefreshProductLists();
}

void ReviewSelectedProducts(TProductCommandsHost& host, std::vector<TRVProduct>& reviewList) {
  TRVForm* sheet = host.ActiveSheet();
  TRVForm* master = host.MasterSheet();
  if (!sheet || !master) return;
  TBulkFrameHost& frame = host.Frame();
  const bool masterMode = host.MasterMode();
  TRVRateDataGrid rates;
  FetchSheetRates(host, *sheet, rates);
  TRVRateDataGrid* useRates = rates.RowCount() > 0 ? &rates : nullptr;
  frame.SetLinkNotify(false);
  frame.BeginProgress("Reviewing Products");
  frame.Progress(0, 1, kBulkProgressStart, "Reviewing");
  // Runs on every way out from here on, exceptions included. Notification comes back before the
  // modified state is cleared and the current product reloaded, and the progress display closes
  // last. Each step has its own CleanUpStep because an exception leaving a destructor would end
  // the program.
  struct TCleanUp {
    TBulkFrameHost& frame;
    ~TCleanUp() {
      CleanUpStep([&] { frame.SetLinkNotify(true); });
      CleanUpStep([&] { frame.ClearModified(); });
      CleanUpStep([&] { frame.ReloadCurrentProduct(); });
      CleanUpStep([&] { frame.Progress(-1, 0, kBulkProgressEnd, "|"); });
      CleanUpStep([&] { frame.EndProgress(); });
    }
  } cleanUp{frame};
  const int count = static_cast<int>(reviewList.size());
  // With a chunk size of 50, say, 120 entries would run as 0 to 49, 50 to 99 and 100 to 119. On
  // abort, entries not yet reached keep the ReviewState they came with.
  for (int first = 0; first < count && !frame.Aborted(); first += kBulkChunkSize) {
    const int next = std::min(count, first + kBulkChunkSize);
    TRVProductDataGrid masterKeys, work;
    for (int i = first; i < next; ++i) {
      if (!reviewList[i].Checked) continue;
      masterKeys.AddKeyRow(reviewList[i].ModelNumber, reviewList[i].DashCode, false);
      // In master mode the master rows are themselves what is reviewed, so no second grid is
      // needed.
      if (!masterMode) work.AddKeyRow(reviewList[i].ModelNumber, reviewList[i].DashCode, false);
    }
    if (masterKeys.RowCount() == 0) continue;
    frame.Progress(0, 1, kBulkProgressStart, BulkRangeText("Please Wait.... Loading Products ", first, next));
    host.Port().RetrieveMultipleProducts(true, master->QuoteInfo().MainTable, masterKeys, false);
    ApplyFormDefaultsToGrid(masterKeys, *master, true);
    if (!masterMode) frame.FetchProducts(work);
    TRVProductDataGrid& rows = masterMode ? masterKeys : work;
    for (int r = 0; r < rows.RowCount() && !frame.Aborted(); ++r) {
      const std::string model = rows.GetModelNumber(r), dash = rows.GetDashCode(r);
      // Rows are matched by key within this chunk only; the indexes of rows and list differ as
      // soon as an unchecked entry was left out.
      auto entry = std::find_if(reviewList.begin() + first, reviewList.begin() + next, [&](const TRVProduct& p) {
        return ProductPairKey(p.ModelNumber, p.DashCode) == ProductPairKey(model, dash);
      });
      if (entry == reviewList.begin() + next) continue;
      frame.Progress(r + 1, rows.RowCount(), kBulkProgressUpdate, "Reviewing " + ProductLabel(*entry));
      TRVProductDataGrid one;
      // -1 also covers a product the master answered with keys only; the review then gets a null
      // master grid instead of an empty row. In master mode there is no second source to compare
      // with.
      const int masterRow = masterMode ? -1 : StoredRow(masterKeys, model, dash);
      if (masterRow >= 0) {
        one.AssignColumns(masterKeys);
        one.AppendRowFrom(masterKeys, masterRow);
      }
      // The product must be on the sheet before ReviewCurrentProduct runs, since the request
      // carries the sheet and not the row.
      sheet->SetQuoteData(rows, masterRow >= 0 ? &one : nullptr, useRates, r);
      TReviewRequest request{*entry, *sheet};
      request.MasterGrid = masterRow >= 0 ? &one : nullptr;
      request.Rates = useRates;
      request.Silent = true;
      request.MasterMode = masterMode;
      entry->ReviewState = ReviewCurrentProduct(host, request);
    }
  }
}

void ReviewMultipleProducts(TProductCommandsHost& host) {
  host.LogEvent("Review Multiple Products");
  std::vector<TRVProduct> chosen;
  if (!host.SelectProducts(kPurposeReview, false, "", chosen)) return;
  ReviewSelectedProducts(host, chosen);
  // When nothing is checked, the completion message would be untrue, so it is held back. The
  // review list is shown first in either case, and an answer of true from it also ends the command
  // without a message.
  const bool none = std::none_of(chosen.begin(), chosen.end(), [](const TRVProduct& p) { return p.Checked; });
  if (host.ShowReviewList(chosen) || none) return;
  host.ShowMessage({logon::mkInformation, "Review Complete",
                    "<Bfs9>Selected products have been reviewed<><fs8>The information, for all the products you "
                    "selected, has previously<>been reviewed by you or another user.",
                    {"OK"}});
}

}  // namespace rv
