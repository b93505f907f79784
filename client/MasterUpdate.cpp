/*
 * Copies master data into retailer products, either for the one on screen or as a bulk command.
 * The first asks the user, posts the product and then works inside a scope object that restores
 * the sheet and reloads the product however the update ends. The second only fills in a command:
 * its Fetch loads the master rows of a chunk into a grid, and its Change later finds each
 * product's row there, so Fetch has to run before Change for the same chunk.
 */
#include "client/MasterUpdate.h"

#include <memory>
#include <stdexcept>

#include "client/QuoteStatusView.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"

namespace rv {

namespace {

// The same numbers as mkWarning and mkConfirmation in client/LogonMessages.h.
constexpr std::uint8_t kWarning = 1, kConfirmation = 4;
// The index of "Yes" in the button list, not a modal result; reordering the buttons would reverse
// the answer.
constexpr int kYes = 0;
constexpr const char* kErrorCaption = "Error Updating from Master";

bool Protected(std::uint8_t status) { return status == kStatusLocked || status == kStatusQuoted; }

// Sheets without this link are left as they are.
void MarkRatesForReview(TRVForm& sheet) {
  TRVControlLinkList& links = sheet.GetLinks();
  if (links.IndexOf("stdNeedRatesReview", 0) >= 0) links.SetData("T", "stdNeedRatesReview", 0);
}

// Link notification off, the hourglass on, for the scope; on every way
// out both go back and the product on screen is loaded again.  Unless the
// update went through, what the sheet holds is dropped.
class TCurrentUpdateScope {
public:
  TCurrentUpdateScope(TMasterUpdateHost& host, TRVForm& sheet) : host_(host), sheet_(sheet) {
    host_.SetBusy(true);
    sheet_.GetLinks().DisableNotify();
  }
  void Done() { done_ = true; }
  // The order matters. The modified flag is set before the reload, which saves a changed product:
  // with done_ false the flag is cleared and half-made changes are not saved. Busy goes off last
  // so that it covers the reload.
  ~TCurrentUpdateScope() {
    CleanUpStep([&] { sheet_.GetLinks().EnableNotify(); });
    CleanUpStep([&] { sheet_.SetModified(done_); });
    CleanUpStep([&] { host_.ReloadCurrentProduct(); });
    CleanUpStep([&] { host_.SetBusy(false); });
  }
  TCurrentUpdateScope(const TCurrentUpdateScope&) = delete;
  TCurrentUpdateScope& operator=(const TCurrentUpdateScope&) = delete;

private:
  TMasterUpdateHost& host_;
  TRVForm& sheet_;
  bool done_ = false;
};

std::string Range(int first, int last) { return std::to_string(first) + " to " + std::to_string(last); }

}  // namespace

// False means no sheet, a protected product or a declined question; errors during the update leave
// as exceptions.
bool UpdateCurrentFromMaster(TMasterUpdateHost& host) {
  host.LogEvent("Update from Master");
  TRVForm* sheet = host.RetailerSheet();
  if (!sheet || !sheet->Enabled()) return false;
  const TFormProductInfo info = sheet->GetProductInfo();
  if (Protected(info.Status[0])) {
    host.ShowMessage({kWarning, "Update Prohibited",
                      UpdateProhibitedText(host.NodeText(), info.Status[0], info.LastAuthor,
                                           StatusDateText(info.LastRevised)),
                      {"OK"}});
    return false;
  }
  const int answer = host.ShowMessage(
      {kConfirmation, "Update from Master",
       "<fs9>Are you sure you want to update this product<fs9>using information from the Master sheet?<fs8><>Please "
       "note that any manual changes you have made will<>be overwritten by information from the Master.",
       {"Yes", "No"}});
  // A closed dialog gives -1 and so counts as "No".
  if (answer != kYes) return false;
  host.PostCurrentProduct();
  // Opened before the master row is fetched, so that an error in the fetch also runs the clean-up.
  TCurrentUpdateScope scope(host, *sheet);
  TRVProductDataGrid& master = host.MasterRow(info.ModelNumber, info.DashCode, sheet->NeedPotentialAssortments());
  sheet->ApplyTranslations(&master, true);
  sheet->ApplyTranslations(&master, false);
  MarkRatesForReview(*sheet);
  // Has to stay last: an exception before it leaves done_ false, and the destructor then drops the
  // changes.
  scope.Done();
  return true;
}

TClientMessage UpdateSelectedQuestion() {
  return {kConfirmation, "Update Selected from Master",
          "<fs9>Are you sure you want to update selected products<fs9>using information from the Master "
          "sheet?<fs8><>Please note that any manual changes you have made will<>be overwritten by information from "
          "the Master.",
          {"Yes", "No"}};
}

TBulkCommand MasterUpdateBulkCommand(const TMasterUpdateSetup& setup) {
  // The chunk's master rows, found by key as each product is changed.
  auto master = std::make_shared<TRVProductDataGrid>();
  TRVForm* sheet = setup.Sheet;
  TBulkCommand command;
  command.Name = "Update selected from Master";
  command.ProgressCaption = "Updating from Master";
  command.StartText = "Updating from Master for Selected Products";
  command.ProductText = "Updating from Master for ";
  command.ErrorsCaption = kErrorCaption;
  command.ErrorsInstructions = "Error! Could not update from master for the following:";
  command.AllFailedCaption = kErrorCaption;
  command.AllFailedText =
      "<Bfs9>Errors were encountered while updating from master.<><fs9>No selected products were updated from "
      "master!<><fs8>Try updating from master again, or contact Norvane Software for assistance.";
  command.ChunkErrorCaption = kErrorCaption;
  command.ChunkErrorText = [](int first, int last, const std::string& error) {
    return "<Bfs9>Could not Update from Master for selected products<><fs9>An error prevented Update from Master for "
           "selected products<fs9>in range " +
           Range(first, last) + "<><Bfs8>Error: " + error;
  };
  command.LoadingLead = "Please Wait.... Updating Products ";
  command.RangeEndsAtLast = true;
  command.Fetch = [fetch = setup.Fetch, master](TRVProductDataGrid& retail) {
    // Rows of the previous chunk go first, or their keys could still be found.
    master->Clear();
    {
      // The inner block ends the grid update before fetch receives the grid.
      TRVGridUpdate update(*master);
      for (int row = 0; row < retail.RowCount(); ++row)
        master->AddKeyRow(retail.GetModelNumber(row), retail.GetDashCode(row), false);
    }
    fetch(*master, retail);
  };
  command.Qualifies = [](const TRVProduct& product, TRVProductDataGrid&, int) { return product.InList; };
  command.Change = [master, sheet](TRVProduct& product) {
    const TFormProductInfo info = sheet->GetProductInfo();
    // The exception's text becomes the reason given for this product.
    if (Protected(info.Status[0]))
      throw std::runtime_error(std::string("Not updated: set to ") + QuoteStatusName(info.Status[0]) + " status by " +
                               info.LastAuthor + " on " + StatusDateText(info.LastRevised));
    // Looked up by key because the row order of the two grids need not agree.
    const int row = master->FindProduct(product.ModelNumber, product.DashCode);
    if (row < 0) throw std::runtime_error("Not updated: the product has no master data");
    // A grid with just this row, so the translations see no other product. It needs the master's
    // columns before the row can be copied in.
    TRVProductDataGrid one;
    one.AssignColumns(*master);
    one.AppendRowFrom(*master, row);
    sheet->ApplyTranslations(&one, false);
  };
  return command;
}

}  // namespace rv
