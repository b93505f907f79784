// TdlgLogin: the log-on dialog ("Login"): user name, password (masked),
// host name and host port (digits only), OK and Cancel.  The password has
// the focus when the dialog shows, and Enter in it presses OK (the default
// button).
#pragma once

#include "admin/admin_core/AdminLogon.h"
#include "admin/admin_widgets/AdminDialog.h"

class QLineEdit;

namespace rv {

class TdlgLogin : public TAdminDialog {
  Q_OBJECT
public:
  explicit TdlgLogin(QWidget* parent = nullptr);

  // The fields to show (the password field keeps what was typed last) and
  // the fields as typed.
  void SetFields(const TAdminLoginFields& fields);
  TAdminLoginFields Fields() const;

  QLineEdit* UserNameEdit() const { return user_; }
  QLineEdit* PasswordEdit() const { return password_; }
  QLineEdit* HostNameEdit() const { return host_; }
  QLineEdit* HostPortEdit() const { return port_; }
  QPushButton* OkButton() const { return ok_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  QLineEdit *user_, *password_, *host_, *port_;
  QPushButton *ok_ = nullptr, *cancel_ = nullptr;
};

}  // namespace rv
