// TWindowProductCommands: the main window's side of the commands that
// change the product on screen or many products of the active sheet: the
// loads-and-rates update, the sheet's rate and apply-default requests, the
// multiple create/modify and review, decimal precision and product notes.
// The logic is client_core's (RateUpdate, MultipleProducts,
// ProductDefaults, ProductReview); this shows its dialogs, runs the bulk
// frame on the active sheet and the session's port, and reports progress
// in the progress window.
#pragma once

#include <functional>

#include "client/ProductCommandsHost.h"
#include "client/RatesEvents.h"
#include "client/SheetBulkFrame.h"

namespace rv {

class TClientMainWindow;
class TSheetProductBinding;
class TRVUserDef;

class TWindowProductCommands : public TProductCommandsHost,
                               public TSheetBulkFrame,
                               public TRatesEventsHost {
public:
  TWindowProductCommands(TClientMainWindow& window, TSheetProductBinding& products, TRVUserDef& user,
                         std::function<TRVForm*()> master);
  ~TWindowProductCommands() override;

  // The actions' handlers.
  void UpdateRates();
  void CreateMultiple(bool fromBatch);
  void ReviewMultiple();
  void DecimalPrecision();
  void DecimalPrecisionMultiple();
  void Notes();
  // A retailer sheet shown without a product whose rates were never set
  // opens the rate update.
  void NoProductShown();
  // Reviews the product just loaded into the active sheet.
  void ReviewLoaded(const TRVProduct& product, bool sameProduct);

  // Dialogs the tests answer; the real ones when unset.
  std::function<TRatesAnswer(TRatesDialogData& data)> AskRates;
  std::function<bool(int purpose, TRVProductList& products)> AskProducts;
  std::function<void(const std::string& caption, const std::string& instructions,
                     const std::vector<std::string>& labels, const std::vector<std::string>& messages)>
      AnswerErrors;

  // TProductCommandsHost / TReviewHost
  int ShowMessage(const TClientMessage& message) override;
  TRatesAnswer ConfirmRates(TRatesDialogData& data) override { return RunRatesDialog(data); }
  bool ReviewListShows(const TRVProduct& product) override;
  void SetGroupEnabled(const std::string& group, bool on) override;
  bool MasterUpdateEnabled() override;
  TBulkFrameHost& Frame() override { return *this; }
  TRVClientPort& Port() override;
  void FetchRates(TRVRateDataGrid& rates) override;
  void SaveRates(TRVRateDataGrid& rates) override;
  TRVForm* ActiveSheet() override;
  TRVForm* MasterSheet() override { return master_(); }
  bool MasterMode() override;
  void LogEvent(const std::string& line) override;
  void RefreshProductLists() override;
  std::vector<TRVProduct> CurrentProducts() override;
  bool SelectedProduct(TRVProduct& product) override;
  std::string SelectedText() override;
  bool SelectProducts(int purpose, bool fromBatch, const std::string& defaultText,
                      std::vector<TRVProduct>& chosen) override;
  TRatesAnswer RunRatesDialog(TRatesDialogData& data) override;
  bool AskDecimals(int& floatPlaces, int& currencyPlaces) override;
  void ReviewShownProduct(TRVRateDataGrid& rates) override;
  void ReloadShownProduct() override;
  bool AllowMultiItemEdit() override;
  bool ShowReviewList(const std::vector<TRVProduct>& reviewed) override;
  bool RetailSpecific() override;

  // TSheetBulkFrame: the window's cursor, progress and dialogs
  void SetBusyCursor(bool busy) override;
  void BeginProgress(const std::string& caption) override;
  void Progress(int position, int max, int state, const std::string& text) override;
  bool Aborted() override;
  void EndProgress() override;
  void PostCurrentProduct() override;
  void ReloadCurrentProduct() override { ReloadShownProduct(); }
  void ShowError(const std::string& caption, const std::string& text) override;
  void ShowErrors(const std::string& caption, const std::string& instructions, const std::vector<std::string>& labels,
                  const std::vector<std::string>& messages) override;

  // TRatesEventsHost
  bool DoGetRates(TRVForm& sheet, TRVRateDataGrid& rates, TRVRateDataGrid& masterRates, bool quiet) override;
  void DoApplyDefaultToSelected(TRVForm& sheet, const std::string& dataName, int position, const std::string& value,
                                const std::string& displayValue) override;

private:
  void Review(TRVForm& sheet, TRVProduct& product, TRVRateDataGrid& rates, bool sameProduct);

  TClientMainWindow& window_;
  TSheetProductBinding& products_;
  TRVUserDef& user_;
  std::function<TRVForm*()> master_;
  int busy_ = 0;
};

}  // namespace rv
