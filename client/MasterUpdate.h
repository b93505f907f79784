// Update from Master: a retailer product's data taken again from its master
// row through the sheet's Translations, overwriting manual changes, for the
// product on screen or for chosen products.  Both refuse Locked and Quoted
// products: the current-product command with a warning, the chosen-products
// command by listing them among the products not updated.  Chosen products
// are paired with their master rows by key, so one product's master data
// never lands on another.  The window answers through TMasterUpdateHost.
#pragma once

#include <functional>
#include <string>

#include "client/BulkProductFrame.h"
#include "client/SessionCommands.h"
#include "core/data/ProductDataGrid.h"

namespace rv {

class TRVForm;

class TMasterUpdateHost {
public:
  virtual ~TMasterUpdateHost() = default;
  virtual void LogEvent(const std::string& line) = 0;
  // The retailer sheet on screen; nullptr on the master sheet.
  virtual TRVForm* RetailerSheet() = 0;
  // The product tree's selected node text, escaped for the mark-up.
  virtual std::string NodeText() = 0;
  // The index of the button pressed, -1 when closed.
  virtual int ShowMessage(const TClientMessage& message) = 0;
  virtual void PostCurrentProduct() = 0;
  virtual void SetBusy(bool busy) = 0;
  // The product's master row with its pictures and the master sheet's
  // defaults in empty cells (GetProductGrid).
  virtual TRVProductDataGrid& MasterRow(const std::string& modelNumber, const std::string& dashCode,
                                        bool potentialAssortments) = 0;
  // The product tree's select event with ForceReload: the changed product
  // is saved and loaded again.
  virtual void ReloadCurrentProduct() = 0;
};

// "Update from Master" for the product on screen; true when the sheet took
// the master data.  Errors of the fetch reach the caller after the sheet's
// notification and the product on screen are put back; the sheet's
// half-made changes are then dropped, not saved.
bool UpdateCurrentFromMaster(TMasterUpdateHost& host);

// The confirmation asked before chosen products are updated.
TClientMessage UpdateSelectedQuestion();

// The bulk command over chosen products on the retailer sheet.  fetch
// fills the master grid and the retail grid (holding the same key rows) in
// one request; each product's master row is found by its key.
struct TMasterUpdateSetup {
  TRVForm* Sheet = nullptr;  // the retailer sheet the frame loads rows into
  std::function<void(TRVProductDataGrid& master, TRVProductDataGrid& retail)> Fetch;
};
TBulkCommand MasterUpdateBulkCommand(const TMasterUpdateSetup& setup);

}  // namespace rv
