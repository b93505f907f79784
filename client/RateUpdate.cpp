/*
 * Fetches a sheet's stored rates through the host, lets the user edit them in the rates dialog,
 * and carries the edits on. Both dialog paths fetch first, so the dialog's rows and the later
 * search for edits start from the same grid values; the edits come back as text and one shared
 * helper parses them into the working grid. The update command then saves that grid, pushes it
 * into products by a bulk command and fetches again. The new-product path leaves the edits in the
 * caller's grid and saves nothing.
 */
#include "client/RateUpdate.h"

#include <unordered_map>

#include "client/LogonMessages.h"
#include "client/ProductSelection.h"
#include "core/base/MessageMarkup.h"
#include "core/data/Products.h"
#include "core/data/RateDataGrid.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"

namespace rv {

namespace {

constexpr int kPurposeUpdateRates = 17;

// The rows whose edited value differs from the stored one take it; false
// when none did.  each is told before the first change.
template <class F>
bool TakeEditedRates(TRVRateDataGrid& rates, const std::vector<TRateRow>& rows, const TFormatSettings& user,
                     F&& beforeFirst) {
  // The test is on text: a row counts as edited when its text differs from the grid value's own
  // formatting. A typed "2.50" over 2.5 is therefore parsed and reported as a change, although the
  // number stays the same.
  bool changed = false;
  // Rows are paired with the grid by index alone, so the dialog has to hand them back in the order
  // it received them. The second bound stops a shorter list from being read past its end.
  for (int r = 0; r < rates.RowCount() && r < static_cast<int>(rows.size()); ++r) {
    if (rows[r].Value == FloatToStr(rates.GetRateValue(r))) continue;
    double value = 0;
    // A text that cannot be read throws with the earlier rows already written to rates.
    // UpdateLoadsAndRates works on a local grid, so nothing has been saved when that happens.
    if (!ReadTypedRate(rows[r].Value, user, value)) throw ERateCellError("Rates Grid Cell Error. Not a float value.");
    // Called after the parse, so an unreadable first edit throws without announcing a change that
    // never takes place.
    if (!changed) beforeFirst();
    changed = true;
    rates.SetRateValue(r, value);
  }
  return changed;
}

// Scope and product caption keep their defaults here; each caller sets what its mode needs.
TRatesDialogData DialogFor(TProductCommandsHost& host, TRVForm& sheet, TRVRateDataGrid& rates, int mode) {
  TRatesDialogData data;
  data.Mode = mode;
  data.RetailerCaption = sheet.QuoteInfo().GetCaption();
  data.IsMaster = host.MasterMode();
  data.Rows = RateRowsOf(sheet, rates, false);
  return data;
}

// The callbacks capture the arguments and the two local lists by reference, so the command is
// usable only while this function runs.
void PushRatesToProducts(TProductCommandsHost& host, TRVForm& sheet, TRVRateDataGrid& rates, int scope,
                         std::vector<TRVProduct>& products) {
  std::vector<std::string> skipped, reasons;
  TBulkCommand command;
  command.Name = "Update Rates for Products";
  command.ProgressCaption = "Updating Rates";
  command.StartText = "Updating Rates";
  command.ProductText = "Updating Rates: ";
  command.ErrorsCaption = "Error Updating Rates";
  command.ErrorsInstructions = "Errors prevented rates from being updated for the following products:";
  command.ChunkErrorCaption = "Error Updating Rates";
  command.AllFailedCaption = "Error Updating Rates";
  command.AllFailedText =
      "<Bfs9>Errors were encountered while updating rates.<><fs9>Rates could NOT be updated for any "
      "products!<><fs8>Try updating rates again, or contact Norvane Software for assistance.";
  command.Qualifies = [&](const TRVProduct& product, TRVProductDataGrid& grid, int row) {
    if (!product.InList) return false;
    if (scope == rsChosenProducts && !product.Checked) return false;
    const std::uint8_t status = FetchedQuoteStatus(product, grid, row);
    if (!ProtectedStatus(status)) return true;
    // Silently for all products, whose rule leaves them out; a chosen one is
    // named, as its status keeps it out of any change.
    if (scope == rsChosenProducts) {
      skipped.push_back(ProductLabel(product));
      reasons.push_back(ProtectedReason(status));
    }
    return false;
  };
  command.Change = [&](TRVProduct&) {
    TRVControlLinkList& links = sheet.GetLinks();
    // Every rate goes in, not just the edited ones, so a product that held older values takes the
    // whole set. The calculation follows the loop, as running it earlier would mix old and new
    // rates.
    for (int r = 0; r < rates.RowCount(); ++r) links.SetData(FloatToStr(rates.GetRateValue(r)), rates.GetRateName(r), 0);
    sheet.RunCalcBlock("", false);
  };
  RunBulkCommand(host.Frame(), command, products);
  // Qualifies fills both lists while the command runs, so they can be shown only afterwards. Entry
  // n of reasons belongs to entry n of skipped, and both stay empty when the scope is all
  // products.
  ShowSkippedProducts(host.Frame(), "Rates Not Updated", skipped, reasons);
}

}  // namespace

void FetchSheetRates(TProductCommandsHost& host, TRVForm& sheet, TRVRateDataGrid& rates) {
  // rates may be the sheet's own grid (the new-product request passes it):
  // the rows are copied before it is written, and read without GetRates,
  // which would write the fields' values over it.
  TRVRateDataGrid stored;
  stored.Assign(sheet.RateGrid());
  if (&rates != &sheet.RateGrid()) rates.Assign(stored);
  if (rates.RowCount() == 0) return;
  host.FetchRates(stored);
  std::unordered_map<std::string, int> byName;
  // Names are matched without regard to case, whatever row order the fetch leaves. emplace keeps
  // the first entry, so with "Labor" in row 1 and "LABOR" in row 4, row 1 supplies the value.
  for (int r = 0; r < stored.RowCount(); ++r) byName.emplace(UpperCase(stored.GetRateName(r)), r);
  for (int r = 0; r < rates.RowCount(); ++r) {
    auto it = byName.find(UpperCase(rates.GetRateName(r)));
    // A name the fetch did not supply resets both the value and column 4, so the sheet's own copy
    // is not mistaken for a stored rate.
    rates.SetRateValue(r, it == byName.end() ? 0.0 : stored.GetRateValue(it->second));
    rates.SetCell(4, r, it == byName.end() ? "0" : stored.GetCell(4, it->second));
  }
}

// The values must have been fetched beforehand, as only the grid is looked at. Rates 0, 0, 0 with
// no listed product give true; 0, 12.5, 0 give false, and so does a single listed product.
bool SheetNeedsFirstRates(const std::vector<TRVProduct>& products, TRVRateDataGrid& rates) {
  if (rates.RowCount() == 0) return false;
  for (const TRVProduct& product : products)
    if (product.InList) return false;
  for (int r = 0; r < rates.RowCount(); ++r)
    if (rates.GetRateValue(r) != 0) return false;
  return true;
}

void UpdateLoadsAndRates(TProductCommandsHost& host, const TFormatSettings& user) {
  host.LogEvent("Update Loads and Rates");
  TRVForm* sheet = host.ActiveSheet();
  if (!sheet || sheet->RateGrid().RowCount() == 0) return;
  TRVRateDataGrid rates;
  FetchSheetRates(host, *sheet, rates);
  TRatesDialogData data = DialogFor(host, *sheet, rates, rmUpdateRates);
  // Refreshed before the products are copied, as the InList flags decide both whether a scope can
  // be chosen and which products are updated.
  host.RefreshProductLists();
  std::vector<TRVProduct> products = host.CurrentProducts();
  data.ScopeEnabled = false;
  for (const TRVProduct& product : products) data.ScopeEnabled = data.ScopeEnabled || product.InList;
  if (!data.ScopeEnabled) data.Scope = rsRatesOnly;
  if (host.RunRatesDialog(data) != TRatesAnswer::Ok) return;
  // The dialog's scope counts only when the choice was enabled; otherwise the rates alone are
  // handled, whatever comes back.
  const int scope = data.ScopeEnabled ? data.Scope : rsRatesOnly;
  // A cancelled choice cancels everything, the rates included.
  if (scope == rsChosenProducts && !host.SelectProducts(kPurposeUpdateRates, false, "", products)) return;
  // Without an edit nothing is saved, but the push below still runs, so products can be brought up
  // to the stored rates without changing any.
  if (TakeEditedRates(rates, data.Rows, user, [] {})) host.SaveRates(rates);
  if (scope != rsRatesOnly) {
    // Sets the marks that the selection dialog would set. Unlisted and protected products are
    // still turned away by Qualifies.
    if (scope == rsAllProducts)
      for (TRVProduct& product : products) product.Checked = true;
    PushRatesToProducts(host, *sheet, rates, scope, products);
  }
  // Replaces the local edits with what is now stored, so the product on screen is reviewed against
  // fetched values.
  FetchSheetRates(host, *sheet, rates);
  TRVProduct shown;
  if (host.SelectedProduct(shown)) host.ReviewShownProduct(rates);
}

bool GetRatesForNewProduct(TProductCommandsHost& host, TRVForm& sheet, TRVRateDataGrid& rates,
                           TRVRateDataGrid& masterRates, bool quiet, const TFormatSettings& user) {
  host.LogEvent("Client Get Rates");
  if (rates.RowCount() > 0) {
    FetchSheetRates(host, sheet, rates);
    // Filled separately because rates takes the user's edits below, while masterRates is left at
    // the fetched values.
    FetchSheetRates(host, sheet, masterRates);
  }
  if (quiet) return true;
  const std::string caption = sheet.QuoteInfo().GetCaption();
  if (rates.RowCount() == 0) {
    const TClientMessage ask{logon::mkConfirmation, "Create Product",
                             "<>Create new " + EscapeMessageMarkup(caption) + " product for<fs8><B>" +
                                 EscapeMessageMarkup(host.SelectedText()),
                             {"Yes", "No"}};
    // The answer is the index of the pressed button, so 0 is "Yes".
    return host.ShowMessage(ask) == 0;
  }
  TRatesDialogData data = DialogFor(host, sheet, rates, rmNewProduct);
  data.ProductCaption = host.SelectedText();
  if (host.RunRatesDialog(data) != TRatesAnswer::Ok) return false;
  // The result is not needed: the edits stay in the caller's grid and are not passed to SaveRates.
  // The notice appears once, before the first edit is taken.
  TakeEditedRates(rates, data.Rows, user, [&] {
    host.ShowMessage({logon::mkInformation, "Rates Change for Current Product",
                      "<Bfs9>All changes to the loads and rates<Bfs9>will ONLY affect the current product.<><fs8>To "
                      "update the rates for " +
                          EscapeMessageMarkup(caption) +
                          ",<fs8>click the \"Update Loads and Rates\" button on the main toolbar.",
                      {"OK"}});
  });
  return true;
}

}  // namespace rv
