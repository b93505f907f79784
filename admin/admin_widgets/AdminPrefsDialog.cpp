/*
 * Builds the preferences dialog: one check box stacked above the OK and Cancel buttons, with the
 * box reached afterwards through the dialog's accessor.
 */
#include "admin/admin_widgets/AdminPrefsDialog.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace rv {

TdlgAdminPrefs::TdlgAdminPrefs(QWidget* parent)
    : TAdminDialog(parent), administrators_(new QCheckBox("New Users have Administrative Rights", this)) {
  setWindowTitle("Preferences");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(administrators_);
  QPushButton *ok = nullptr, *cancel = nullptr;
  AddOkCancel(*layout, ok, cancel);
}

}  // namespace rv
