// The set-up of the product selection for a bulk command: which products
// are candidates (the current list or the active batch's members), whether
// the command is available at all, which products start checked, and for
// the create/modify purpose the costs and decimal places of every
// candidate, read with two queries from the master and the retailer sheet's
// tables.  The main window answers through TSelectSetupHost.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "client/ProductSelection.h"
#include "core/data/DataGrid.h"
#include "core/data/Products.h"

namespace rv {

// What the set-up reads of one sheet.
struct TSelectSheetFacts {
  std::string Caption;
  std::string MainTable;  // from the downloaded sheet file
  std::vector<std::string> Links;  // the fields the sheet links
  // The cost controls' formats by field name ("Cost_FOB" ...); absent ones
  // keep the default slot.
  std::vector<std::pair<std::string, TCostSlot>> CostFormats;
  bool HasLink(const std::string& field) const;
  TCostSlot FormatOf(const std::string& field) const;
};

class TSelectSetupHost {
public:
  virtual ~TSelectSetupHost() = default;
  virtual void LogProcess(const std::string& line) = 0;
  // Errors there are the host's to ignore.
  virtual void RefreshProductLists() = 0;
  virtual const TRVProductList& CurrentProducts() = 0;
  // The active batch's products; empty without a batch.
  virtual std::vector<TRVModelDash> BatchProducts() = 0;
  // The master field of a product from the batch's override grid, else
  // the default.
  virtual std::string BatchOverrideValue(const TRVProduct& product, const std::string& field,
                                         const std::string& defaultValue) = 0;
  virtual TSelectSheetFacts MasterSheet() = 0;
  virtual TSelectSheetFacts ActiveSheet() = 0;
  virtual TSelectSheetFacts RetailerSheet() = 0;
  virtual bool TreeIsMaster() = 0;
  // Request 1097 on the current database.
  virtual int RunQuery(const std::string& sql, TRVDataGrid& grid) = 0;
  // The side bar's review: whether one is showing, its products, and its
  // cancelling.
  virtual bool ReviewShowing() = 0;
  virtual std::vector<TRVProduct> ReviewProducts() = 0;
  virtual void CancelReview() = 0;
  // Whether the output under review goes to the buyer, for the side bar's
  // "Review Products" warning; each set-up hands it on (false for every
  // purpose but the outputs and the review).
  virtual void SetReviewForBuyer(bool forBuyer) = 0;
  // The product selected in the product tree, none when empty.
  virtual TRVProduct SelectedProduct() = 0;
  virtual void ShowWarning(const std::string& caption, const std::string& text) = 0;
};

inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;
inline constexpr int kModalAbort = 3;

// What the dialog is shown with.
struct TSelectSetup {
  int Purpose = 0;
  bool Available = false;
  bool Master = false;
  TRVProductList Products;  // the candidates' copies, Checked as pre-set
  TRVProduct Current;       // ModelNumber empty for none
  std::array<TCostSlot, kCostSlotCount> Slots{};
};

// The message shown when the purpose has nothing to work on: caption and
// text.
std::pair<std::string, std::string> NothingAvailableMessage(int purpose, const std::string& sheetCaption);

// "SELECT ModelNumber,DashCode" + fields + " FROM " + the quoted table +
// " ORDER BY ModelNumber, DashCode".  The table name comes from a
// downloaded sheet file: anything but a plain identifier is refused with
// ERVClientError before any text is built.
std::string BuildCostQuery(const std::vector<std::string>& fields, const std::string& mainTable);
// The cost and decimal fields of the list that the sheet links, in order.
std::vector<std::string> LinkedCostFields(const TSelectSheetFacts& sheet, bool master);

// The purposes whose chosen products the side bar reviews before output
// (print, Excel, PDF, XML, review, text files).
bool IsReviewedOutputPurpose(int purpose);

// Steps 1 to 8 of the set-up; a purpose the selection does not know raises
// ERVClientError.  When nothing is available the warning has been shown
// and Available is false.  outputForBuyer is the output commands' answer
// whether the output is the buyer's.
void PrepareSelectProducts(TSelectSetupHost& host, int purpose, bool outputForBuyer, bool fromBatch,
                           TSelectSetup& setup);
// The set-up of every command that is no output to the buyer.
inline void PrepareSelectProducts(TSelectSetupHost& host, int purpose, bool fromBatch, TSelectSetup& setup) {
  PrepareSelectProducts(host, purpose, false, fromBatch, setup);
}

}  // namespace rv
