// TdlgNewUser: the name of a new user or group.  The edit takes only the
// characters of a name (a blank not first) and OK closes only with a name
// that is not blank.
#pragma once

#include <string>

#include "admin/admin_widgets/AdminDialog.h"

class QLabel;
class QLineEdit;

namespace rv {

class TdlgNewUser : public TAdminDialog {
  Q_OBJECT
public:
  explicit TdlgNewUser(QWidget* parent = nullptr);

  // "User" or "Group": the caption and the label follow it.
  void SetKind(const std::string& kind);
  const std::string& Kind() const { return kind_; }
  std::string Name() const;

  QLineEdit* NameEdit() const { return edit_; }
  QLabel* NameLabel() const { return label_; }
  QPushButton* OkButton() const { return ok_; }

  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  std::string kind_;
  QLabel* label_;
  QLineEdit* edit_;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace rv
