/*
 * Shows one account's rights on one database and saves them after editing. ShowRights has to run
 * first: it fetches the definition and the sheets, keeps a copy in def_ and fills the box and the
 * grid. Edit only switches the mode, Save puts the box and the grid into def_ and sends that
 * definition, and Cancel fetches everything again.
 */
#include "admin/admin_widgets/RightsPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/admin_core/RightsGridModel.h"
#include "admin/admin_core/UserAccounts.h"
#include "admin/admin_core/UserAccountsPort.h"
#include "admin/admin_widgets/PageParts.h"
#include "admin/admin_widgets/RightsGrid.h"
#include "core/base/NorvError.h"
#include "core/data/SheetList.h"
#include "core/widgets/GradientLabel.h"

namespace rv {

TRightsPage::TRightsPage(IUserAccountsPort& port, QWidget* parent) : QWidget(parent), port_(port) {
  QVBoxLayout* body = MakePageFrame(*this, title_);
  enabled_ = new QCheckBox("Enabled", this);
  body->addWidget(enabled_);
  grid_ = new TRightsGrid(this);
  body->addWidget(grid_, 1);
  AddEditCancel(*body, this, edit_, cancel_);
  connect(edit_, &QPushButton::clicked, this, [this] { EditClicked(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelClicked(); });
  SetEditing(false);
}

// The fetches and the lookup come before the first member changes, so a throw for an unknown
// database leaves the page as it was. The index found in def is then used on def_, which relies on
// the copy keeping the order of the databases.
void TRightsPage::ShowRights(const std::string& account, const std::string& database) {
  std::unique_ptr<TRVUserDef> def = LoadDefinition(port_, account);
  const int index = def->Rights.IndexOfDatabase(database);
  if (index < 0) throw ENorvError("Cannot find " + database);
  TRVQuoteInfoList sheets;
  port_.GetSheets(sheets);
  def_.Assign(*def, true);
  account_ = account;
  database_ = database;
  const TRVUserDatabaseRights& rights = def_.Rights.GetItem(index);
  enabled_->setChecked(rights.Access != 0);
  grid_->SetRows(BuildRightsRows(rights, sheets));
  title_->SetCaption(account + ": " + database);
  SetEditing(false);
}

void TRightsPage::SetEditing(bool editing) {
  editing_ = editing;
  edit_->setText(editing ? "Save" : "Edit");
  cancel_->setEnabled(editing);
  enabled_->setEnabled(editing);
  grid_->SetEditable(editing);
}

void TRightsPage::EditClicked() {
  if (!editing_) return SetEditing(true);
  Save();
}

void TRightsPage::Save() {
  // Leaving edit mode clears the grid's selection but not its marks, so Rows below still returns
  // what the user set.
  SetEditing(false);
  const int index = def_.Rights.IndexOfDatabase(database_);
  if (index < 0) throw ENorvError("Cannot find " + database_);
  TRVUserDatabaseRights& rights = def_.Rights.GetItem(index);
  rights.Access = enabled_->isChecked() ? 1 : 0;
  SaveRightsRows(grid_->Rows(), rights);
  port_.UpdateUser(def_.Name, def_, {});
  if (OnSaved) OnSaved(rights.Access != 0);
}

void TRightsPage::CancelClicked() {
  SetEditing(false);
  ShowRights(account_, database_);
}

}  // namespace rv
