// The main window's product selection for its bulk commands: the set-up
// (TSelectSetupHost, answered from the product tree, the sheets, the active
// batch and the side bar's review) and the selection dialog.  What the
// user checked comes back as the selection the bulk frame runs over.
#pragma once

#include <functional>
#include <vector>

#include "client/SelectProductsSetup.h"

namespace rv {

class TClientMainWindow;
class TSheetProductBinding;
class TRVForm;

class TWindowProductSelection : public TSelectSetupHost {
public:
  TWindowProductSelection(TClientMainWindow& window, TSheetProductBinding& products);

  // Prepares and shows the dialog; false when nothing was available or
  // the user cancelled.  chosen: the dialog's products, Checked marking
  // the chosen ones.
  bool Select(int purpose, bool fromBatch, std::vector<TRVProduct>& chosen);
  // The dialog; the modal one when unset (tests check the products here).
  std::function<bool(TSelectSetup& setup)> AskProducts;

  // TSelectSetupHost
  void LogProcess(const std::string& line) override;
  void RefreshProductLists() override;
  const TRVProductList& CurrentProducts() override;
  std::vector<TRVModelDash> BatchProducts() override;
  std::string BatchOverrideValue(const TRVProduct& product, const std::string& field,
                                 const std::string& defaultValue) override;
  TSelectSheetFacts MasterSheet() override;
  TSelectSheetFacts ActiveSheet() override;
  TSelectSheetFacts RetailerSheet() override;
  bool TreeIsMaster() override;
  int RunQuery(const std::string& sql, TRVDataGrid& grid) override;
  bool ReviewShowing() override;
  std::vector<TRVProduct> ReviewProducts() override;
  void CancelReview() override;
  TRVProduct SelectedProduct() override;
  void ShowWarning(const std::string& caption, const std::string& text) override;

private:
  bool AskWithDialog(TSelectSetup& setup);

  TClientMainWindow& window_;
  TSheetProductBinding& products_;
};

// What the set-up reads of a sheet: its caption, main table and linked
// fields; an empty record without a sheet.
TSelectSheetFacts SheetFacts(TRVForm* sheet);

}  // namespace rv
