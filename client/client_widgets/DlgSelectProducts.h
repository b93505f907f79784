// TDlgSelectProducts: the check-list dialog with which the user picks the
// products of a bulk command.  One tree view shows the selection model:
// group headers with tri-state check boxes over their products, or one flat
// list; in the create/modify purpose three cost columns, two of them
// editable.  Every rule lives in TSelectionModel; this only shows it.
#pragma once

#include <QDialog>
#include <memory>

#include "client/ProductSelection.h"

class QLabel;
class QPushButton;
class QTreeView;

namespace rv {

class TSelectProductsItemModel;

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

  QTreeView* View() const { return view_; }
  QLabel* Instructions() const { return lblInstructions_; }
  QPushButton* BtnOK() const { return btnOK_; }

  void accept() override;
  void reject() override;

private:
  void ShowRangeButtons(bool range);
  void Refresh();

  TSelectionModel model_;
  std::unique_ptr<TSelectProductsItemModel> items_;
  QLabel* lblInstructions_;
  QTreeView* view_;
  QPushButton *btnAll_, *btnNone_, *btnRange_, *btnUnrange_, *btnOK_, *btnCancel_;
};

}  // namespace rv
