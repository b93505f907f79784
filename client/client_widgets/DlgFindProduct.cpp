/*
 * Collects search criteria, runs FindProducts over the caller's list and closes with OK only when
 * something matched. Prepare must come first: it stores the list and, on a reset, fills the combos
 * and dates from it. In the combos, item 0 means no restriction and item 1 a set picked in a check
 * list, which selected_ keeps per combo; the real values start at index 2. Find turns the fields
 * into criteria through Criteria and leaves the matches in found_.
 */
#include "client/client_widgets/DlgFindProduct.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/client_widgets/DlgChecklist.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

// A TDateTime counts days from 30 December 1899, with the time of day as the fraction. The cast
// drops that fraction: 45292.75 becomes 45292 days, which is 1 January 2024, and FromQDate turns
// it back into 45292.0.
QDate ToQDate(TDateTime day) { return QDate(1899, 12, 30).addDays(static_cast<qint64>(day)); }
TDateTime FromQDate(const QDate& date) { return static_cast<double>(QDate(1899, 12, 30).daysTo(date)); }

void FillCombo(QComboBox* combo, const char* any, const char* selected, const std::vector<std::string>& items) {
  combo->clear();
  combo->addItem(QString::fromLatin1(any));
  combo->addItem(QString::fromLatin1(selected));
  for (const std::string& item : items) combo->addItem(ToQString(item));
  combo->setCurrentIndex(0);
}

// A combo without a current item reports -1, which is treated as item 0. Text is filled only for a
// single real value and Selected only for item 1, so a list left from an earlier choice has no
// effect here.
TFindChoice ChoiceOf(const QComboBox* combo, const std::vector<std::string>& selected) {
  TFindChoice choice;
  choice.Item = std::max(combo->currentIndex(), 0);
  if (choice.Item >= 2) choice.Text = FromQString(combo->currentText());
  if (choice.Item == 1) choice.Selected = selected;
  return choice;
}

// Earlier choices are matched by text. With items A, B, C and C, X selected, C starts ticked, and
// OK without changes leaves only C, as X is no longer offered. Cancelling leaves selected
// untouched.
bool RunChecklist(int mode, const std::vector<std::string>& items, std::vector<std::string>& selected) {
  TDlgChecklist dialog;
  dialog.Mode = mode;
  dialog.SetItems(items);
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    dialog.SetChecked(i, std::find(selected.begin(), selected.end(), items[i]) != selected.end());
  if (dialog.exec() != QDialog::Accepted) return false;
  const std::vector<bool> checked = dialog.Checked();
  selected.clear();
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    if (checked[i]) selected.push_back(items[i]);
  return true;
}

}  // namespace

TDlgFindProduct::TDlgFindProduct(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Find Product"));
  lblComments_ = new QLabel(this);
  lblComments_->setAlignment(Qt::AlignCenter);
  lblComments_->setWordWrap(true);
  auto* standard = new QGroupBox(this);
  auto* form = new QFormLayout(standard);
  editModel_ = new QLineEdit(standard);
  editModel_->setMaxLength(20);
  editDash_ = new QLineEdit(standard);
  editDash_->setMaxLength(20);
  editName_ = new QLineEdit(standard);
  form->addRow(QStringLiteral("Model Number"), editModel_);
  form->addRow(QStringLiteral("Dash Code"), editDash_);
  form->addRow(QStringLiteral("Product Name"), editName_);
  grpAdvanced_ = new QGroupBox(QStringLiteral("Advanced Options"), this);
  auto* advanced = new QFormLayout(grpAdvanced_);
  comboCategory_ = new QComboBox(grpAdvanced_);
  comboUser_ = new QComboBox(grpAdvanced_);
  comboStatus_ = new QComboBox(grpAdvanced_);
  comboBrand_ = new QComboBox(grpAdvanced_);
  dateFrom_ = new QDateEdit(grpAdvanced_);
  dateTo_ = new QDateEdit(grpAdvanced_);
  for (QDateEdit* d : {dateFrom_, dateTo_}) d->setCalendarPopup(true);
  advanced->addRow(QStringLiteral("Category"), comboCategory_);
  advanced->addRow(QStringLiteral("User"), comboUser_);
  advanced->addRow(QStringLiteral("Status"), comboStatus_);
  advanced->addRow(QStringLiteral("Brand"), comboBrand_);
  advanced->addRow(QStringLiteral("Earliest Date"), dateFrom_);
  advanced->addRow(QStringLiteral("Latest Date"), dateTo_);
  chkAdvanced_ = new QCheckBox(QStringLiteral("Show Advanced Options"), this);
  btnFind_ = new QPushButton(QStringLiteral("Find Product"), this);
  QFont bold = btnFind_->font();
  bold.setBold(true);
  btnFind_->setFont(bold);
  btnFind_->setDefault(true);
  btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(chkAdvanced_);
  buttons->addStretch();
  buttons->addWidget(btnFind_);
  buttons->addWidget(btnCancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblComments_);
  layout->addWidget(standard);
  layout->addWidget(grpAdvanced_);
  layout->addLayout(buttons);
  connect(btnFind_, &QPushButton::clicked, this, [this] { Find(); });
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  for (QLineEdit* e : {editModel_, editDash_, editName_})
    connect(e, &QLineEdit::returnPressed, this, [this] { Find(); });
  connect(chkAdvanced_, &QCheckBox::toggled, this, [this] { ApplyAdvanced(); });
  const std::pair<QComboBox*, int> combos[] = {
      {comboCategory_, cmCategories}, {comboUser_, cmUsers}, {comboStatus_, cmStatus}, {comboBrand_, cmBrands}};
  // activated fires only on a user's choice, also when the current item is picked again, so the
  // check list can be reopened and setCurrentIndex does not open it. The init-captures are there
  // because structured bindings could not be captured directly before C++20.
  for (auto [combo, mode] : combos)
    connect(combo, QOverload<int>::of(&QComboBox::activated), this,
            [this, combo = combo, mode = mode](int item) {
              if (item == 1) ComboChosen(combo, mode);
            });
  ChooseItems = RunChecklist;
  ApplyAdvanced();
}

std::vector<std::string>& TDlgFindProduct::Selected(QComboBox* combo) { return selected_[combo]; }

void TDlgFindProduct::ComboChosen(QComboBox* combo, int mode) {
  // Only the two fixed items are present, so there is nothing to choose from.
  if (combo->count() <= 2) return;
  std::vector<std::string> items;
  for (int i = 2; i < combo->count(); ++i) items.push_back(FromQString(combo->itemText(i)));
  if (!ChooseItems || !ChooseItems(mode, items, selected_[combo])) combo->setCurrentIndex(0);
}

void TDlgFindProduct::Prepare(const TRVProductList& products, bool resetCriteria, TDateTime today,
                              bool advancedAllowed) {
  // Only the address is kept, so the list must outlive every later Find. Without a reset the
  // fields, combos and message stay as they were, which means the first call has to ask for one.
  products_ = &products;
  found_.clear();
  if (!resetCriteria) return;
  lblComments_->setText(QString::fromLatin1(kFindCommentsText));
  const TFindChoices choices = GatherFindChoices(products, today);
  selected_.clear();
  FillCombo(comboCategory_, "Any Category", "Selected Categories...", choices.Categories);
  FillCombo(comboUser_, "Any User", "Selected Users...", choices.Users);
  FillCombo(comboBrand_, "Any Brand", "Selected Brands...", choices.Brands);
  comboStatus_->clear();
  // These counts include the two fixed items, so the combo offers three real statuses, or five
  // when some product is uncreated.
  const int statuses = choices.AnyUncreated ? 7 : 5;
  for (int i = 0; i < statuses; ++i) comboStatus_->addItem(QString::fromLatin1(kFindStatusNames[i]));
  dateFrom_->setDate(ToQDate(choices.EarliestDate));
  dateTo_->setDate(ToQDate(choices.LatestDate));
  for (QLineEdit* e : {editModel_, editDash_, editName_}) e->clear();
  // Must precede ApplyAdvanced, which reads whether this box is hidden.
  chkAdvanced_->setVisible(advancedAllowed);
  ApplyAdvanced();
  editModel_->setFocus();
}

void TDlgFindProduct::ApplyAdvanced() {
  // isHidden tells whether the box itself was hidden, whereas isVisible would also be false as
  // long as the dialog is not on screen. A tick on a hidden box therefore does not count.
  grpAdvanced_->setVisible(chkAdvanced_->isChecked() && !chkAdvanced_->isHidden());
  adjustSize();
}

TFindCriteria TDlgFindProduct::Criteria() const {
  TFindCriteria c;
  c.ModelNumber = FromQString(editModel_->text());
  c.DashCode = FromQString(editDash_->text());
  c.ProductName = FromQString(editName_->text());
  c.Advanced = chkAdvanced_->isChecked() && !chkAdvanced_->isHidden();
  auto selectedOf = [this](QComboBox* combo) {
    // find is used because operator[] would insert an entry and cannot be called in a const
    // method.
    auto it = selected_.find(combo);
    return it == selected_.end() ? std::vector<std::string>{} : it->second;
  };
  c.Category = ChoiceOf(comboCategory_, selectedOf(comboCategory_));
  c.User = ChoiceOf(comboUser_, selectedOf(comboUser_));
  c.Brand = ChoiceOf(comboBrand_, selectedOf(comboBrand_));
  c.StatusItem = std::max(comboStatus_->currentIndex(), 0);
  // Translates the ticked status names back into their indexes in kFindStatusNames.
  for (const std::string& name : selectedOf(comboStatus_))
    for (int item = fsWorkInProgress; item <= fsUncreated; ++item)
      if (name == kFindStatusNames[item]) c.SelectedStatuses.push_back(item);
  c.EarliestDate = FromQDate(dateFrom_->date());
  c.LatestDate = FromQDate(dateTo_->date());
  return c;
}

// Without a prepared list the result is simply empty. A failed search also empties found_, so
// matches from an earlier search do not linger.
bool TDlgFindProduct::Find() {
  found_ = products_ ? FindProducts(*products_, Criteria()) : std::vector<TRVProduct>{};
  if (found_.empty()) {
    lblComments_->setText(QString::fromLatin1(kFindNothingText).replace('\r', '\n'));
    return false;
  }
  accept();
  return true;
}

}  // namespace rv
