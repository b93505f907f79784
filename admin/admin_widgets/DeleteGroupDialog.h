// TdlgDeleteGroupConfirmation: what becomes of a group's users when the
// group is deleted: kept (mrYes), deleted with it (mrNo), or nothing at
// all (mrCancel).
#pragma once

#include <string>

#include "admin/admin_widgets/AdminDialog.h"

class QLabel;

namespace rv {

class TdlgDeleteGroupConfirmation : public TAdminDialog {
  Q_OBJECT
public:
  explicit TdlgDeleteGroupConfirmation(QWidget* parent = nullptr);

  // Sets the question for group and shows the dialog modally.
  int Execute(const std::string& group);
  // The question for group, as Execute shows it.
  void Prepare(const std::string& group);

  QLabel* Question() const { return question_; }
  QPushButton* KeepButton() const { return keep_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* CancelButton() const { return cancel_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  QLabel* question_;
  QPushButton* keep_;
  QPushButton* delete_;
  QPushButton* cancel_;
};

}  // namespace rv
