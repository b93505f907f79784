/*
 * Lists databases with a check box each and returns the names that are checked. The list widget
 * itself holds the state between SetDatabases and CheckedDatabases.
 */
#include "admin/admin_widgets/SelectDatabasesDialog.h"

#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/widgets/QtText.h"

namespace rv {

TdlgSelectDBs::TdlgSelectDBs(QWidget* parent) : TAdminDialog(parent), list_(new QListWidget(this)) {
  setWindowTitle("Select Databases");
  auto* layout = new QVBoxLayout(this);
  list_->setMinimumSize(220, 160);
  layout->addWidget(list_);
  QPushButton *ok = nullptr, *cancel = nullptr;
  AddOkCancel(*layout, ok, cancel);
}

void TdlgSelectDBs::SetDatabases(const std::vector<std::string>& databases, const std::vector<std::string>& checked) {
  list_->clear();
  for (const std::string& name : databases) {
    // Passing list_ as parent appends the item and hands it to the list, whose clear deletes it.
    auto* item = new QListWidgetItem(ToQString(name), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Names must match exactly, including case; a checked name that is not among databases has no
    // effect.
    const bool on = std::find(checked.begin(), checked.end(), name) != checked.end();
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

std::vector<std::string> TdlgSelectDBs::CheckedDatabases() const {
  std::vector<std::string> names;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->checkState() == Qt::Checked) names.push_back(FromQString(list_->item(i)->text()));
  return names;
}

}  // namespace rv
