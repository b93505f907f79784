// TdlgFindUser: the name of an item to find; Enter in the edit presses
// "Find Now" (mrOk).
#pragma once

#include <string>

#include "admin/admin_widgets/AdminDialog.h"

class QLineEdit;

namespace rv {

class TdlgFindUser : public TAdminDialog {
  Q_OBJECT
public:
  explicit TdlgFindUser(QWidget* parent = nullptr);

  std::string ItemName() const;
  void SetItemName(const std::string& name);

  QLineEdit* NameEdit() const { return edit_; }
  QPushButton* FindButton() const { return find_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  QLineEdit* edit_;
  QPushButton* find_;
};

}  // namespace rv
