/*
 * Gives small dialogs their shared closing and placement: the two buttons call the virtual accept
 * and reject, so a subclass can check its fields before it closes, while a cancel ends with
 * mrCancel.
 */
#include "admin/admin_widgets/AdminDialog.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QScreen>

namespace rv {

TAdminDialog::TAdminDialog(QWidget* parent) : QDialog(parent) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void TAdminDialog::reject() { done(mrCancel); }

void TAdminDialog::CloseOk() { done(mrOk); }

void TAdminDialog::AddOkCancel(QBoxLayout& layout, QPushButton*& ok, QPushButton*& cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  ok = new QPushButton("OK", this);
  cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  row->addWidget(ok);
  row->addWidget(cancel);
  layout.addLayout(row);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TAdminDialog::showEvent(QShowEvent* event) {
  // sizeHint is read at each show, so a fixed dialog follows its current contents; sizing comes
  // first because the centring uses rect().
  if (!Sizeable) setFixedSize(sizeHint());
  if (const QScreen* where = screen()) move(where->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

}  // namespace rv
