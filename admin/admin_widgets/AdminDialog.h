// The base of the administration program's small dialogs: centred on the
// screen whenever shown, fixed in size unless a dialog says otherwise, and
// answering the modal result of the button used (mrOk, mrCancel, ...; the
// close box and Escape answer mrCancel).  Errors go through Prompts, which
// a test may answer in the user's place.
#pragma once

#include <QDialog>

#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageKinds.h"

class QBoxLayout;
class QPushButton;

namespace rv {

class TAdminDialog : public QDialog {
  Q_OBJECT
public:
  explicit TAdminDialog(QWidget* parent = nullptr);

  TDialogPrompts* Prompts = &UserPrompts();

  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  // An OK and a Cancel button; OK is the default and closes through
  // accept(), which a dialog overrides to check its fields.
  void AddOkCancel(QBoxLayout& layout, QPushButton*& ok, QPushButton*& cancel);
  // Closes with mrOk.
  void CloseOk();

  bool Sizeable = false;
};

}  // namespace rv
