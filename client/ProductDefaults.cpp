/*
 * Writes field values into products, either straight onto the sheet on screen or through a bulk
 * command. The bulk paths share one pattern: let the user choose products, fill a TBulkCommand
 * with its texts, a Qualifies test and a Change step, then hand it to RunBulkCommand. Change works
 * on the sheet's links rather than on the product it is given, and recalculates afterwards. Every
 * question is asked before the first value is written, so a cancel leaves the sheet as it was.
 */
#include "client/ProductDefaults.h"

#include <cstdlib>
#include <functional>

#include "client/LogonMessages.h"
#include "client/ProductSelection.h"
#include "core/base/MessageMarkup.h"
#include "core/data/Products.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"

namespace rv {

namespace {

constexpr int kPurposeApplyDefault = 5;
constexpr int kPurposeDecimals = 9;
constexpr const char* kFloatPlaces = "stdDecimalPlacesFloat";
constexpr const char* kCurrencyPlaces = "stdDecimalPlacesCurrency";

int PlacesOf(TRVForm& sheet, const char* field) {
  // The link is used without a null test because a missing field raises an error instead of
  // returning. Text that does not start with a number gives 0, as atoi does.
  const std::string value = sheet.GetLinks().FindLink(field, 0)->GetDataString();
  return value.empty() ? 0 : std::atoi(value.c_str());
}

bool CannotChangeDecimals(TProductCommandsHost& host, TRVForm& sheet) {
  // A sheet without float edits has nothing the precision could act on. True means the user has
  // been told and the caller must stop.
  if (!sheet.GetFloatEdits().empty()) return false;
  host.ShowMessage({logon::mkWarning, "Cannot Change Decimal Precision",
                    "<Bfs9>Decimal precision cannot be changed for<Bfs9>" +
                        EscapeMessageMarkup(sheet.QuoteInfo().GetCaption()) + " products.",
                    {"OK"}});
  return true;
}

// The dialog with the sheet's positions; false when it was cancelled.
bool AskPlaces(TProductCommandsHost& host, TRVForm& sheet, TDecimalPlaces& places) {
  int floatPlaces = 0, currencyPlaces = 0;
  ReadDecimalPlaces(sheet, floatPlaces, currencyPlaces);
  if (!host.AskDecimals(floatPlaces, currencyPlaces)) return false;
  // The places are assigned only after the dialog is confirmed, so on Cancel the caller's value
  // stays unchanged.
  places = {std::to_string(floatPlaces), std::to_string(currencyPlaces)};
  return true;
}

// Only the two links are set here; callers run the calculation themselves, once both values are in
// place.
void WritePlaces(TRVForm& sheet, const TDecimalPlaces& places) {
  sheet.GetLinks().SetData(places.Float.empty() ? "0" : places.Float, kFloatPlaces, 0);
  sheet.GetLinks().SetData(places.Currency.empty() ? "0" : places.Currency, kCurrencyPlaces, 0);
}

// Locked and Quoted products are named, as their status keeps them out of
// any change.
std::function<bool(const TRVProduct&, TRVProductDataGrid&, int)> EditableOnly(std::vector<std::string>* skipped,
                                                                              std::vector<std::string>* reasons) {
  // The returned test keeps the two pointers, so the lists must live until the bulk run is over.
  // Pass both or neither: only skipped is tested, and reasons is then used along with it.
  return [skipped, reasons](const TRVProduct& product, TRVProductDataGrid& grid, int row) {
    // A product that is not in the list is left out without an entry, since only a protected
    // status is reported.
    if (!product.InList) return false;
    const std::uint8_t status = FetchedQuoteStatus(product, grid, row);
    if (!ProtectedStatus(status)) return true;
    if (skipped) {
      // Label and reason are added together, so entry i of one list belongs to entry i of the
      // other.
      skipped->push_back(ProductLabel(product));
      reasons->push_back(ProtectedReason(status));
    }
    return false;
  };
}

}  // namespace

void ApplyDefaultToSelected(TProductCommandsHost& host, TRVForm& sheet, const std::string& dataName, int position,
                            const std::string& value, const std::string& displayValue) {
  if (!host.AllowMultiItemEdit()) {
    host.ShowMessage({logon::mkInformation, "Cannot Apply Default to Selected Products",
                      "<Bfs9>Your user account does not have permission<Bfs9>to apply default values to multiple "
                      "products<><fs8>Your network administrator must give your user account permission<>to \"Use "
                      "Multiple Edit Features\" to perform this action",
                      {"OK"}});
    return;
  }
  const TClientMessage ask{
      logon::mkConfirmation, "Apply Default to Selected Products",
      "<Bfs9>Are you sure you want to apply the default<Bfs9>\"" + EscapeMessageMarkup(displayValue) +
          "\"<Bfs9>to selected " + EscapeMessageMarkup(sheet.QuoteInfo().GetCaption()) +
          " products?<><fs8>Please note that any manual changes made to this field<>on selected products will be "
          "overwritten.<><fs8>Products with Locked or Quoted status will NOT be affected.<fs6>",
      {"Yes", "No"}};
  // The answer is the index of the button in the list above: 0 is Yes, and anything else ends the
  // command.
  if (host.ShowMessage(ask) != 0) return;
  std::vector<TRVProduct> chosen;
  if (!host.SelectProducts(kPurposeApplyDefault, false, displayValue, chosen)) return;
  TBulkCommand command;
  command.Name = "Update Default for All Products";
  command.ProgressCaption = "Applying Default";
  command.StartText = "Apply Default";
  command.ProductText = "Updating Product: ";
  command.ErrorsCaption = "Error Applying Default Value";
  command.ErrorsInstructions = "Error! Could not apply default value to the following products:";
  command.ChunkErrorCaption = "Error Applying Default";
  command.AllFailedCaption = "Error Applying Default";
  command.AllFailedText =
      "<Bfs9>Errors were encountered while applying default value.<><fs9>No products were updated with the selected "
      "default value!<><fs8>Try using default value again, or contact Norvane Software for assistance.";
  // The question said so: Locked and Quoted products are left out quietly.
  command.Qualifies = EditableOnly(nullptr, nullptr);
  // Sheet, value, dataName and position are captured by reference, which holds because the command
  // is run before this function returns.
  command.Change = [&](TRVProduct&) {
    sheet.GetLinks().SetData(value, dataName, position);
    // Calculated after the new default is set, so that dependent fields follow it.
    sheet.RunCalcBlock("", false);
  };
  RunBulkCommand(host.Frame(), command, chosen);
}

void ReadDecimalPlaces(TRVForm& sheet, int& floatPlaces, int& currencyPlaces) {
  floatPlaces = PlacesOf(sheet, kFloatPlaces);
  currencyPlaces = PlacesOf(sheet, kCurrencyPlaces);
}

void SetDecimalPrecision(TProductCommandsHost& host) {
  TRVForm* sheet = host.ActiveSheet();
  // The null test must come first, as the check after it uses the sheet.
  if (!sheet || CannotChangeDecimals(host, *sheet)) return;
  TDecimalPlaces places;
  if (!AskPlaces(host, *sheet, places)) return;
  // The order matters: the places are set, the fields calculated with them, and the sheet marked
  // as modified before the reload posts the product.
  WritePlaces(*sheet, places);
  sheet->RunCalcBlock("", false);
  sheet->SetModified(true);
  host.ReloadShownProduct();
}

void SetDecimalPrecisionMultiple(TProductCommandsHost& host) {
  TRVForm* sheet = host.ActiveSheet();
  if (!sheet) return;
  std::vector<TRVProduct> chosen;
  // The products are chosen before the sheet is checked for float edits, so the warning can appear
  // after a selection has been made.
  if (!host.SelectProducts(kPurposeDecimals, false, "", chosen)) return;
  if (CannotChangeDecimals(host, *sheet)) return;
  TDecimalPlaces places;
  if (!AskPlaces(host, *sheet, places)) return;
  // Filled by the Qualifies test while the command runs, so they can be read only after
  // RunBulkCommand.
  std::vector<std::string> skipped, reasons;
  TBulkCommand command;
  command.Name = "Set Decimals for Selected Products";
  command.ProgressCaption = "Setting Decimal Places";
  command.StartText = "Set Decimal Places for Selected";
  command.ProductText = "Setting Decimals for ";
  command.ErrorsCaption = "Error Setting Decimal Places";
  command.ErrorsInstructions = "Error! Could not set decimal places for the following:";
  command.ChunkErrorCaption = "Error Setting Decimals";
  command.AllFailedCaption = "Error Setting Decimals";
  command.AllFailedText =
      "<Bfs9>Errors were encountered while setting decimal places.<><fs9>No products were updated with the selected "
      "decimal places!<><fs8>Try setting decimal places again, or contact Norvane Software for assistance.";
  command.Qualifies = EditableOnly(&skipped, &reasons);
  command.Change = [&](TRVProduct&) {
    // The same two texts go into each product that qualifies; the dialog is not asked again.
    WritePlaces(*sheet, places);
    sheet->RunCalcBlock("", false);
  };
  RunBulkCommand(host.Frame(), command, chosen);
  // Shows nothing when no product was skipped, because an empty label list returns at once.
  ShowSkippedProducts(host.Frame(), "Decimal Places Not Set", skipped, reasons);
}

}  // namespace rv
