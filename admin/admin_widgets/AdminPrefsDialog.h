// TdlgAdminPrefs: the administration program's preferences.
#pragma once

#include "admin/admin_widgets/AdminDialog.h"

class QCheckBox;

namespace rv {

class TdlgAdminPrefs : public TAdminDialog {
  Q_OBJECT
public:
  explicit TdlgAdminPrefs(QWidget* parent = nullptr);

  // "New Users have Administrative Rights".
  QCheckBox* NewUsersAdministrators() const { return administrators_; }

private:
  QCheckBox* administrators_;
};

}  // namespace rv
