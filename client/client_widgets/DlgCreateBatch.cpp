/*
 * Takes a batch name from the user and keeps the create button in step with the text through
 * textChanged. The dialog stores nothing itself: after it is accepted the name is still in the
 * edit, and the next showing clears it.
 */
#include "client/client_widgets/DlgCreateBatch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rv {

TDlgCreateBatch::TDlgCreateBatch(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgCreateBatch");
  setWindowTitle("Create Batch");
  auto* explanation = new QLabel(
      "A batch allows you to define a group of products. By sorting the product list to \"Group by Batch\", you can "
      "easily work with the collection of products.",
      this);
  explanation->setWordWrap(true);
  name_ = new QLineEdit(this);
  name_->setObjectName("EditBatchName");
  create_ = new QPushButton("Create Batch", this);
  create_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  connect(create_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The text is not trimmed, so a single blank already enables the button.
  connect(name_, &QLineEdit::textChanged, this, [this] { create_->setEnabled(!name_->text().isEmpty()); });
  // Enter goes through the button, so it follows the same enabled rule as a click.
  connect(name_, &QLineEdit::returnPressed, this, [this] {
    if (create_->isEnabled()) create_->click();
  });
  auto* column = new QVBoxLayout(this);
  column->addWidget(explanation);
  column->addWidget(new QLabel("Enter a name for the batch:", this));
  column->addWidget(name_);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(create_);
  row->addWidget(cancel);
  column->addLayout(row);
  setFixedWidth(340);
}

void TDlgCreateBatch::showEvent(QShowEvent* event) {
  name_->clear();
  // Needed beside clear(): textChanged is not raised when the edit was empty already, as on the
  // first showing, and the button would stay enabled.
  create_->setEnabled(false);
  name_->setFocus();
  QDialog::showEvent(event);
}

}  // namespace rv
