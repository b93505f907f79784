// TNorvCheckListDialog: a modal question over a list of check boxes with a
// row of buttons made at run time.  Scripts, the database dialog and the
// administration program ask through ShowCheckListDialog.
#pragma once

#include <string>
#include <vector>

#include "core/widgets/DialogButtons.h"

class QLabel;
class QListWidget;

namespace rv {

struct TCheckListRequest {
  std::string Caption;
  std::string Question;
  std::vector<std::string> Items;
  int ItemIndex = -1;                  // the item selected at the start
  int MinWidth = 0;                    // of the client area; 0 for none
  int MinHeight = 0;
  TDialogButtonRow Buttons;
  // The check marks on entry (entries beyond the items are ignored).  After
  // the dialog, and only when Selected is given, Checked gets one entry per
  // item and Selected the checked items' texts in list order.
  std::vector<bool>* Checked = nullptr;
  std::vector<std::string>* Selected = nullptr;
};

class TNorvCheckListDialog : public TRunTimeDialog {
  Q_OBJECT
public:
  static constexpr int kItemHeight = 18;

  explicit TNorvCheckListDialog(QWidget* parent = nullptr);

  // Sizes and fills the dialog for the request and adds its buttons.
  void Prepare(const TCheckListRequest& request);
  // Hands the check marks back as the request asks (see TCheckListRequest).
  void Collect(const TCheckListRequest& request) const;
  // Prepare, show modally, Collect; answers the modal result.
  int Execute(const TCheckListRequest& request);

  QLabel* Question() const { return question_; }
  QListWidget* List() const { return list_; }
  const std::vector<class QPushButton*>& Buttons() const { return buttons_; }

private:
  QLabel* question_;
  QListWidget* list_;
  std::vector<QPushButton*> buttons_;
};

// Shows a TNorvCheckListDialog centred on the active window; answers the
// modal result of the button used (Cancel, 2, when closed otherwise).
int ShowCheckListDialog(const TCheckListRequest& request);

}  // namespace rv
