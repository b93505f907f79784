// TdlgNewPassword: a new password typed twice.  OK is enabled while the
// first edit holds text and closes only when both texts are equal.  The
// texts are never traced, logged or written anywhere.
#pragma once

#include <string>

#include "admin/admin_widgets/AdminDialog.h"

class QCheckBox;
class QLineEdit;

namespace rv {

class TdlgNewPassword : public TAdminDialog {
  Q_OBJECT
public:
  explicit TdlgNewPassword(QWidget* parent = nullptr);

  std::string Password() const;

  QLineEdit* PasswordEdit() const { return password_; }
  QLineEdit* ConfirmEdit() const { return confirm_; }
  QCheckBox* ShowPassword() const { return show_; }
  QPushButton* OkButton() const { return ok_; }

  void accept() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void SetMasked(bool masked);

  QLineEdit* password_;
  QLineEdit* confirm_;
  QCheckBox* show_;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace rv
