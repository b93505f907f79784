#include "client/client_widgets/DlgCreateProduct.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "client/ProductDialogRules.h"
#include "core/widgets/QtText.h"

namespace rv {
namespace {

// The key filter as a validator, so that a paste or a programmatic change
// is held to the same rule as a typed character.
class TModelNumberValidator : public QValidator {
public:
  TModelNumberValidator(QObject* parent, std::function<void()>& beep) : QValidator(parent), beep_(beep) {}
  State validate(QString& input, int& pos) const override {
    bool dropped = false;
    const QString kept = ToQString(FilterModelNumberText(FromQString(input), &dropped));
    if (dropped) {
      pos = std::max(0, static_cast<int>(pos - (input.size() - kept.size())));
      input = kept;
      if (beep_) beep_();
    }
    return Acceptable;
  }

private:
  std::function<void()>& beep_;
};

}  // namespace

TDlgCreateProduct::TDlgCreateProduct(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgCreateProduct");
  setWindowTitle("Create New Product");
  OnBeep = [] { QApplication::beep(); };
  auto* explanation = new QLabel(
      "Every product is identified by a model number and optional dash code. As a result, each product must have "
      "a unique model number/dash code combination. Once the product is created, this information can never "
      "change.",
      this);
  explanation->setWordWrap(true);
  modelNum_ = NewEdit();
  modelNum_->setObjectName("EditModelNum");
  dashcode_ = NewEdit();
  dashcode_->setObjectName("EditDashcode");
  create_ = new QPushButton("Create Product", this);
  create_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  connect(create_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(explanation, 0, 0, 1, 2);
  grid->addWidget(new QLabel("Model Number  (required)", this), 1, 0);
  grid->addWidget(new QLabel("Dash code  (optional)", this), 1, 1);
  grid->addWidget(modelNum_, 2, 0);
  grid->addWidget(dashcode_, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(create_);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 3, 0, 1, 2);
  setFixedWidth(380);
}

QLineEdit* TDlgCreateProduct::NewEdit() {
  auto* edit = new QLineEdit(this);
  edit->setMaxLength(kModelNumberMaxLength);
  edit->setValidator(new TModelNumberValidator(edit, OnBeep));
  connect(edit, &QLineEdit::textChanged, this, [this, edit] { TextChanged(edit); });
  // Enter clicks "Create Product" only while it is enabled.
  connect(edit, &QLineEdit::returnPressed, this, [this] {
    if (create_->isEnabled()) create_->click();
  });
  return edit;
}

void TDlgCreateProduct::TextChanged(QLineEdit* edit) {
  // A text set by the program skips the validator: the same rule here.
  bool dropped = false;
  const QString cleaned =
      ToQString(CleanModelNumberStart(FilterModelNumberText(FromQString(edit->text()), &dropped)));
  if (dropped && OnBeep) OnBeep();
  if (cleaned != edit->text()) {
    edit->setText(cleaned);
    return;  // the change of setText comes back here
  }
  if (edit == modelNum_) create_->setEnabled(!modelNum_->text().isEmpty());
}

void TDlgCreateProduct::showEvent(QShowEvent* event) {
  create_->setEnabled(!modelNum_->text().isEmpty());
  modelNum_->setFocus();
  QDialog::showEvent(event);
}

void TDlgCreateProduct::accept() {
  // The whole text once more: what a caller set passes the same rule.
  for (QLineEdit* edit : {modelNum_, dashcode_})
    edit->setText(ToQString(CleanModelNumberStart(FilterModelNumberText(FromQString(edit->text())))));
  if (modelNum_->text().isEmpty()) return;
  QDialog::accept();
}

}  // namespace rv
