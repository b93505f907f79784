// The main window's product selection for a bulk command or an output: the
// set-up of the candidates (PrepareSelectProducts) answered from the
// window's trees, sheets, side bar and batch, then the selection dialog.
// Answer replaces the dialog (tests): it gets the prepared list and marks
// its Checked flags.
#pragma once

#include <functional>

#include "client/SelectProductsSetup.h"

namespace rv {

class TClientMainWindow;
class TSheetProductBinding;
class TRVForm;

class TWindowProductSelection : public TSelectSetupHost {
public:
  TWindowProductSelection(TClientMainWindow& window, TSheetProductBinding& products,
                          std::function<TRVForm*()> master);

  // The set-up alone; false when the purpose has nothing to offer (the
  // warning was shown).  outputForBuyer: the output commands' answer, which
  // the set-up hands on to the side bar's review.
  bool Prepare(int purpose, TSelectSetup& setup, bool outputForBuyer = false);
  // False when nothing was offered or the dialog was cancelled; otherwise
  // list holds the candidates with their Checked flags.
  bool Run(int purpose, TRVProductList& list);
  std::function<bool(int purpose, TRVProductList& list)> Answer;
  // After the dialog of an output or a review (whatever its answer): its
  // checked products become the side bar's review list for that purpose,
  // checked against the current product list; the review tree's handler
  // marks those that need attention.
  void FillReview(int purpose, const TRVProductList& dialogProducts);
  // The product lists changed: a review list on show is checked against
  // them again, so that products changed since their review are reviewed
  // anew by the tree's handler.
  void RefreshReview();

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
  void SetReviewForBuyer(bool forBuyer) override;
  TRVProduct SelectedProduct() override;
  void ShowWarning(const std::string& caption, const std::string& text) override;

private:
  TSelectSheetFacts FactsOf(TRVForm* sheet) const;

  TClientMainWindow& window_;
  TSheetProductBinding& products_;
  std::function<TRVForm*()> master_;
  bool refreshingReview_ = false;  // the review's own reloads list products too
};

}  // namespace rv
