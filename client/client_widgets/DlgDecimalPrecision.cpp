/*
 * Offers two spin boxes for extra decimal places and applies nothing itself. Both start at 0, and
 * the dialog does not reset them when shown or cancelled, so an instance shown again still holds
 * the last positions.
 */
#include "client/client_widgets/DlgDecimalPrecision.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace rv {
namespace {

// An up-down whose text only the arrows change.
class TUpDown : public QSpinBox {
public:
  TUpDown(QWidget* parent, const char* name) : QSpinBox(parent) {
    setObjectName(name);
    // The range also bounds values set by the program: setValue(9) gives 6.
    setRange(0, 6);
    // Only the inner edit is read-only, since setReadOnly on the spin box would stop the arrows
    // too. lineEdit() is protected, which is why this needs a subclass.
    lineEdit()->setReadOnly(true);
    setFixedWidth(60);
  }
};

QSpinBox* NewUpDown(QWidget* parent, const char* name) { return new TUpDown(parent, name); }

}  // namespace

TDlgDecimalPrecision::TDlgDecimalPrecision(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgDecimalPrecision");
  setWindowTitle("Add Decimal Places");
  auto* instruction = new QLabel(
      "Click on the arrows below to increase the number of decimal places used for numeric and currency fields",
      this);
  instruction->setWordWrap(true);
  decimals_ = NewUpDown(this, "UpDownDecimals");
  currency_ = NewUpDown(this, "UpDownDecimalsCurrency");
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* grid = new QGridLayout(this);
  grid->addWidget(instruction, 0, 0, 1, 2);
  grid->addWidget(decimals_, 1, 0);
  grid->addWidget(new QLabel("decimal places to numbers", this), 1, 1);
  grid->addWidget(currency_, 2, 0);
  grid->addWidget(new QLabel("decimal places to currency", this), 2, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  grid->addLayout(row, 3, 0, 1, 2);
  setFixedWidth(320);
}

}  // namespace rv
