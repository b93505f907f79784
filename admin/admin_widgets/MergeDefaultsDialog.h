// TdlgMergeDefaults: the user whose defaults are merged into another's.  A
// sizeable tool window: the information line at the top, the users' list
// filling the middle, "Cancel" and "Merge" (mrOk) either side of the
// bottom panel's middle however wide it is.  The caller fills the list
// before and reads its selection after.
#pragma once

#include <string>

#include "admin/admin_widgets/AdminDialog.h"

class QLabel;
class QListWidget;

namespace rv {

class TdlgMergeDefaults : public TAdminDialog {
  Q_OBJECT
public:
  explicit TdlgMergeDefaults(QWidget* parent = nullptr);

  // Sets the information line for target and shows the dialog modally.
  int Execute(const std::string& target);
  void Prepare(const std::string& target);

  QLabel* Information() const { return information_; }
  QListWidget* Users() const { return users_; }
  QWidget* BottomPanel() const { return panel_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* MergeButton() const { return merge_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void PlaceButtons();

  QLabel* information_;
  QListWidget* users_;
  QWidget* panel_;
  QPushButton* cancel_;
  QPushButton* merge_;
};

}  // namespace rv
