// TDlgSelectProducts: the check-list dialog with which the user picks the
// products of a bulk command.  One tree view shows the selection model:
// group headers with tri-state check boxes over their products, or one flat
// list; in the create/modify purpose three cost columns, two of them
// editable.  Every rule lives in TSelectionModel; this only shows it.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "client/ProductSelection.h"

class QLabel;
class QPushButton;
class QTreeView;

namespace rv {

class TDialogPrompts;
class TSelectProductsItemModel;

// The warning shown when a key is typed into a cost cell of a product whose
// quote status forbids editing; rowText is the row's product text.
std::string CostEditingProhibitedText(const TRVProduct& product, const std::string& rowText);

class TDlgSelectProducts : public QDialog {
  Q_OBJECT
public:
  explicit TDlgSelectProducts(QWidget* parent = nullptr);
  ~TDlgSelectProducts() override;

  // Builds the view for the purpose over the caller's list (ERVClientError
  // for a purpose no command uses); the Checked flags and typed costs land
  // in the list.
  void Prepare(TRVProductList& products, int purpose, bool plainOrder, const TRVProduct* current,
               const std::string& defaultText = {});
  TSelectionModel& Model() { return model_; }

  void SelectAll(bool checked);
  void ApplyRange(bool checked);
  // A click on a row of the view as the mouse gives it.
  void ClickIndex(const QModelIndex& index, bool shift);
  // Brings the row into view, opening its group.
  void ShowRow(int row);
  // "Find a Product in List": the find dialog over this dialog's products
  // with fresh criteria; the first product found comes into view.  False
  // when nothing was found.
  bool FindProductInList();
  // The search itself; by default the modal find dialog.  True with the
  // found products.
  std::function<bool(const TRVProductList& products, std::vector<TRVProduct>& found)> FindProducts;
  // A key typed into the view's current cell; true when it was dropped
  // (a cost of a product that is not selectable: warned and beeped).
  bool RefuseCostKey(int key);
  // nullptr: the prompts that ask the user.
  void SetPrompts(TDialogPrompts* prompts) { prompts_ = prompts; }

  QTreeView* View() const { return view_; }
  QLabel* Instructions() const { return lblInstructions_; }
  QPushButton* BtnOK() const { return btnOK_; }

  void accept() override;
  void reject() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowRangeButtons(bool range);
  void Refresh();

  TSelectionModel model_;
  TRVProductList* products_ = nullptr;
  TDialogPrompts* prompts_ = nullptr;
  std::unique_ptr<TSelectProductsItemModel> items_;
  QLabel* lblInstructions_;
  QTreeView* view_;
  QPushButton *btnAll_, *btnNone_, *btnRange_, *btnUnrange_, *btnOK_, *btnCancel_;
};

}  // namespace rv
