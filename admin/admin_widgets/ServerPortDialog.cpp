/*
 * Shows one spin edit in a form above the OK and Cancel buttons that AddOkCancel makes.
 */
#include "admin/admin_widgets/ServerPortDialog.h"

#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

namespace rv {

TdlgServerPort::TdlgServerPort(QWidget* parent) : TAdminDialog(parent), port_(new QSpinBox(this)) {
  setWindowTitle("Change Server Port");
  // QSpinBox starts with the range 0 to 99 and setValue clamps to it, so 8080 would become 99
  // without this line.
  port_->setRange(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow("Set Server Port to:", port_);
  layout->addLayout(form);
  QPushButton *ok = nullptr, *cancel = nullptr;
  AddOkCancel(*layout, ok, cancel);
}

std::int32_t TdlgServerPort::Value() const { return port_->value(); }

void TdlgServerPort::SetValue(std::int32_t value) { port_->setValue(value); }

}  // namespace rv
