// TDlgFindProduct: "Find Product".  Model number, dash code and name
// patterns, and behind "Show Advanced Options" category, user, status,
// brand and a date range.  The search itself is FindProducts; an empty
// answer keeps the dialog open with "NO PRODUCTS FOUND".
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <vector>

#include "client/ProductFind.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rv {

class TDlgFindProduct : public QDialog {
  Q_OBJECT
public:
  explicit TDlgFindProduct(QWidget* parent = nullptr);

  // The list searched; with resetCriteria the fields start afresh from it
  // (today's date for an empty list).
  void Prepare(const TRVProductList& products, bool resetCriteria, TDateTime today, bool advancedAllowed = true);
  // Runs the search; true (and the dialog accepted) when something was found.
  bool Find();
  TFindCriteria Criteria() const;
  const std::vector<TRVProduct>& FoundProducts() const { return found_; }

  QLineEdit* EditModelNum() const { return editModel_; }
  QLineEdit* EditDashcode() const { return editDash_; }
  QLineEdit* EditProductName() const { return editName_; }
  QCheckBox* ChkAdvancedOptions() const { return chkAdvanced_; }
  QComboBox* ComboCategory() const { return comboCategory_; }
  QComboBox* ComboStatus() const { return comboStatus_; }
  QLabel* LblComments() const { return lblComments_; }
  // The texts chosen through a combo's "Selected ..." item, per combo.
  std::vector<std::string>& Selected(QComboBox* combo);
  // Asks which items the combo's "Selected ..." stands for: the check list
  // in the mode, items from index 2 on; another answer than OK puts the
  // combo back on item 0.  Tests replace the dialog.
  std::function<bool(int mode, const std::vector<std::string>& items, std::vector<std::string>& selected)>
      ChooseItems;

private:
  void ApplyAdvanced();
  void ComboChosen(QComboBox* combo, int mode);
  std::map<const QComboBox*, std::vector<std::string>> selected_;

  const TRVProductList* products_ = nullptr;
  std::vector<TRVProduct> found_;
  QLabel* lblComments_;
  QLineEdit *editModel_, *editDash_, *editName_;
  QGroupBox* grpAdvanced_;
  QComboBox *comboCategory_, *comboUser_, *comboStatus_, *comboBrand_;
  QDateEdit *dateFrom_, *dateTo_;
  QCheckBox* chkAdvanced_;
  QPushButton *btnFind_, *btnCancel_;
};

}  // namespace rv
