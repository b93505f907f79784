// Picks another user whose sheet defaults the client takes in place of the
// user's own: the users whose defaults files the server holds, listed
// when they exist, are enabled and are not the caller (AlternateDefaults.h).
#pragma once

#include <string>
#include <vector>

#include "output/output_widgets/ModalForm.h"
#include "output/dialogs/AlternateDefaults.h"

class QPushButton;
class QTableWidget;

namespace rv {

class TRVClientPort;

class TdlgSelectAltDefaults : public TModalForm {
  Q_OBJECT
public:
  explicit TdlgSelectAltDefaults(QWidget* parent = nullptr);

  // 0 when no other user's defaults file qualifies (nothing shown), 1
  // after Cancel, 2 after OK with a row.  A failed request raises
  // ERVServerError.
  int Execute(TRVClientPort& port);
  // What Execute does before it shows the dialog: the number of rows.
  int Prepare(TRVClientPort& port);
  // OK's work: the selected row into SelectedUser and SelectedFullName.
  void TakeSelection();

  std::string SelectedUser, SelectedFullName;
  QTableWidget* sgUsers;
  QPushButton *btnOK, *btnCancel;

protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace rv
