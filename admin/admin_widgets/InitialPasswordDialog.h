// TdlgInitialPassword: a new user's initial password, shown once with a
// Copy button so the administrator can hand it on.  The password is not
// kept anywhere once the dialog closes, nor traced.
#pragma once

#include <string>

#include "admin/admin_widgets/AdminDialog.h"

class QLabel;
class QLineEdit;

namespace rv {

class TdlgInitialPassword : public TAdminDialog {
  Q_OBJECT
public:
  explicit TdlgInitialPassword(QWidget* parent = nullptr);
  ~TdlgInitialPassword() override;

  void Prepare(const std::string& user, const std::string& password);

  QLabel* Message() const { return message_; }
  QLineEdit* PasswordEdit() const { return password_; }
  QPushButton* CopyButton() const { return copy_; }
  QPushButton* OkButton() const { return ok_; }

private:
  QLabel* message_;
  QLineEdit* password_;
  QPushButton* copy_;
  QPushButton* ok_;
};

}  // namespace rv
