/*
 * Asks for the name of an item to find. The caller may preset the name, runs the dialog and reads
 * ItemName afterwards; the search itself is not done here, and the text is returned just as typed,
 * blanks included.
 */
#include "admin/admin_widgets/FindUserDialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/QtText.h"

namespace rv {

TdlgFindUser::TdlgFindUser(QWidget* parent)
    : TAdminDialog(parent), edit_(new QLineEdit(this)), find_(new QPushButton("Find Now", this)) {
  setWindowTitle("Find Item");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow("Item Name:", edit_);
  edit_->setMinimumWidth(200);
  layout->addLayout(form);
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* cancel = new QPushButton("Cancel", this);
  row->addWidget(cancel);
  row->addWidget(find_);
  layout->addLayout(row);
  find_->setDefault(true);
  connect(find_, &QPushButton::clicked, this, [this] { CloseOk(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TdlgFindUser::ItemName() const { return FromQString(edit_->text()); }

void TdlgFindUser::SetItemName(const std::string& name) { edit_->setText(ToQString(name)); }

void TdlgFindUser::showEvent(QShowEvent* event) {
  TAdminDialog::showEvent(event);
  edit_->setFocus();
  // Selecting the text lets typing replace a name left from an earlier search, while Enter repeats
  // it.
  edit_->selectAll();
}

}  // namespace rv
