// The main window as the commands that change the product on screen or
// many products of the active sheet see it: the loads-and-rates update and
// the sheet's rate request, the multiple create/modify and review, defaults
// applied to chosen products and decimal precision.  Each chosen-products
// command runs on the bulk frame (BulkProductFrame.h) through Frame().
#pragma once

#include <string>
#include <vector>

#include "client/BulkProductFrame.h"
#include "client/ProductReview.h"
#include "client/RateEntry.h"

namespace rv {

class TRVClientPort;
class TRVForm;
class TRVRateDataGrid;

class TProductCommandsHost : public TReviewHost {
public:
  virtual TBulkFrameHost& Frame() = 0;
  virtual TRVClientPort& Port() = 0;
  // Requests 1022 and 1030 on the session's port.
  virtual void FetchRates(TRVRateDataGrid& rates) = 0;
  virtual void SaveRates(TRVRateDataGrid& rates) = 0;
  // The sheet on screen; nullptr before one is loaded.
  virtual TRVForm* ActiveSheet() = 0;
  // The master sheet, for the master rows of a retailer's products.
  virtual TRVForm* MasterSheet() = 0;
  // The product tree shows the master sheet.
  virtual bool MasterMode() = 0;
  virtual void LogEvent(const std::string& line) = 0;
  // Requests 1014 or 1075; the current list is the tree's merged list.
  virtual void RefreshProductLists() = 0;
  virtual std::vector<TRVProduct> CurrentProducts() = 0;
  // The product selected in the tree; false when none.
  virtual bool SelectedProduct(TRVProduct& product) = 0;
  virtual std::string SelectedText() = 0;
  // The product selection set up for purpose and shown; false when it was
  // cancelled or had nothing to offer.  chosen: the listed products with
  // the chosen ones Checked (and the costs typed for purposes 12 and 13).
  virtual bool SelectProducts(int purpose, bool fromBatch, const std::string& defaultText,
                              std::vector<TRVProduct>& chosen) = 0;
  virtual TRatesAnswer RunRatesDialog(TRatesDialogData& data) = 0;
  // The decimal-precision dialog with the two positions; false on Cancel.
  virtual bool AskDecimals(int& floatPlaces, int& currencyPlaces) = 0;
  // The product on screen is reviewed against the rates (SameProduct set,
  // not silent).
  virtual void ReviewShownProduct(TRVRateDataGrid& rates) = 0;
  // The product on screen is posted and loaded again (the tree's select
  // event with ForceReload).
  virtual void ReloadShownProduct() = 0;
  virtual bool AllowMultiItemEdit() = 0;
  // The reviewed products go to the side bar's review page, which shows
  // when one of them needs attention; false when it does not show.
  virtual bool ShowReviewList(const std::vector<TRVProduct>& reviewed) = 0;
  // The retail-specific edition never writes costs.
  virtual bool RetailSpecific() = 0;
};

// The quote status that keeps a product out of every change ("including
// updates to the rates or defaults"): Locked or Quoted.
bool ProtectedStatus(std::uint8_t quoteStatus);
// The quote status of a fetched row (the entry's when the row has none).
std::uint8_t FetchedQuoteStatus(const TRVProduct& product, TRVProductDataGrid& grid, int row);
// "The product has Locked status" or "... Quoted ...": why it was skipped.
std::string ProtectedReason(std::uint8_t quoteStatus);

// The list shown after a command that left products out, with why.
void ShowSkippedProducts(TBulkFrameHost& frame, const std::string& caption, const std::vector<std::string>& labels,
                         const std::vector<std::string>& reasons);

}  // namespace rv
